// The game's persistent integers and strings by key (progress, coins, owned vehicles, reward
// dates), kept in an SQLite database in the player's data folder.
#pragma once

#include "engine/core/service.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;

namespace iw {

class Log;

// Several changes to the stored settings that land together or not at all
// (StoredSettings::commit). Later changes to a key win over earlier ones in the same batch.
class SettingsBatch {
public:
    using Value = std::variant<int, std::string>;

    SettingsBatch& setInt(std::string_view key, int v);
    SettingsBatch& setString(std::string_view key, std::string_view v);
    SettingsBatch& deleteKey(std::string_view key);
    bool empty() const { return changes.empty(); }

private:
    friend class StoredSettings;
    // A change without a value deletes its key.
    struct Change {
        std::string key;
        std::optional<Value> value;
    };
    std::vector<Change> changes;
};

// The keys a game stores and the kind of value each holds. A store opened with them treats a
// file holding any other key, or a key of the wrong kind, as damaged, and refuses to write one.
class SettingsKeys {
public:
    enum class Kind { Int, String, IntOrString };

    SettingsKeys& key(std::string_view name, Kind kind);
    // The prefix followed by a number from 1 in decimal without leading zeros ("Vehicle1").
    SettingsKeys& numbered(std::string_view prefix, Kind kind);
    bool allows(std::string_view key, const SettingsBatch::Value& value) const;

private:
    std::map<std::string, Kind, std::less<>> names;
    std::map<std::string, Kind, std::less<>> prefixes;
};

// Rules of the store:
// - A key holds one value, an int or a string; setting either kind replaces what the key held.
//   getInt of a key that holds a string returns the fallback, and so does getString of an int
//   key; hasKey is true for both. Keys are any text, stored as given.
// - The database is read once, when the store opens; afterwards reads come from memory. Writes
//   of another process on the same folder are seen at the next open.
// - Each set and delete is committed to disk (write-ahead log, synchronous FULL) before it
//   returns true: a process killed at any moment keeps every write that returned.
// - A write the disk refuses (disk full, read-only folder, the database locked by another
//   process past the busy timeout) is logged as an error and returns false. The change is still
//   kept in memory, so the game sees it for the rest of this run; it is not retried.
// - A batch (commit) is one transaction: all of its changes are on disk or none. A batch the
//   disk refuses is logged and changes nothing in memory either, so memory and disk agree.
// - A file that is not a readable settings database (not a database, corrupt, another schema)
//   is renamed to a new unique "settings.db.damaged-<time>" name, reported with an error line
//   naming both paths, and a fresh database starts with defaults. A database that cannot be
//   opened for any other reason (no permission, a folder in its place) is left untouched; the
//   store then runs from memory only, from what it could read (defaults when nothing), and
//   says so in the log. So does a disk that is full or fails to read: the file is not to blame.
// - With the game's keys given, a stored key that is not one of them or holds the wrong kind of
//   value means damage too (a file cut short reads "israte" as "israt\0"), and a write of such
//   a key is refused with an error line.
// Used on the main thread only. The log must outlive the store.
class StoredSettings : public Service {
public:
    static constexpr std::string_view fileName = "settings.db";

    // Opens or creates `folder`/settings.db; never throws. An empty folder means memory only.
    StoredSettings(Log& log, std::filesystem::path folder,
                   std::chrono::milliseconds busyTimeout = std::chrono::seconds(5));
    StoredSettings(Log& log, std::filesystem::path folder, SettingsKeys keys,
                   std::chrono::milliseconds busyTimeout = std::chrono::seconds(5));
    ~StoredSettings();
    StoredSettings(const StoredSettings&) = delete;
    StoredSettings& operator=(const StoredSettings&) = delete;

    // $XDG_DATA_HOME/ironwake when that is an absolute path, else $HOME/.local/share/ironwake;
    // no value when neither variable gives an absolute path.
    static std::optional<std::filesystem::path> defaultFolder();
    static std::optional<std::filesystem::path> defaultFolder(const char* xdgDataHome,
                                                              const char* home);

    int getInt(std::string_view key, int fallback) const;
    std::string getString(std::string_view key, std::string_view fallback) const;
    bool hasKey(std::string_view key) const;

    // Each returns true when the change is on disk, false when it is kept in memory only.
    bool setInt(std::string_view key, int value);
    bool setString(std::string_view key, std::string_view value);
    bool deleteKey(std::string_view key);
    bool deleteAll();
    // True when every change of the batch is on disk. Without a database file the changes are
    // kept in memory and the answer is false; an empty batch changes nothing.
    bool commit(const SettingsBatch& batch);
    // Every write is already durable; flush folds the write-ahead log into the database file.
    bool flush();

    // False when the store runs from memory only.
    bool persistent() const { return db != nullptr; }
    const std::filesystem::path& file() const { return path; }

private:
    using Value = SettingsBatch::Value;
    enum class OpenResult { Ready, Damaged, Failed };

    void open(const std::filesystem::path& folder);
    OpenResult tryOpen(std::string& reason);
    OpenResult checkHeader(std::string& reason) const;
    OpenResult useWriteAheadLog(std::string& reason);
    OpenResult prepareSchema(std::string& reason);
    OpenResult loadValues(std::string& reason);
    OpenResult failure(int sqliteResult, std::string& reason) const;
    bool moveAside(std::filesystem::path& movedTo);
    void close();
    bool write(std::string_view key, Value value);
    int store(std::string_view key, const std::optional<Value>& value);
    void remember(std::string_view key, std::optional<Value> value);
    bool execute(std::string_view what, const char* sql);
    bool reportWriteError(std::string_view what);
    bool allowed(std::string_view key, const std::optional<Value>& value) const;
    const Value* find(std::string_view key) const;

    Log& log;
    std::filesystem::path path;
    std::chrono::milliseconds busyTimeout;
    std::optional<SettingsKeys> keys;
    sqlite3* db = nullptr;
    std::map<std::string, Value, std::less<>> values;
};

}  // namespace iw
