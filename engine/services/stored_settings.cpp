/*
 * Keeps the game's settings in memory and mirrors each change to a SQLite file. Reads come from
 * the values map alone; writes go to the database first and then to the map. Opening checks the
 * file step by step, and a file judged damaged is moved aside and replaced by a new one, once.
 * When no database can be used, db stays null: settings then last for this run only, and the
 * writing calls return false. Constructors take an optional list of permitted keys, which is
 * enforced both on loading and on writing.
 */
#include "engine/services/stored_settings.h"

#include <sqlite3.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <system_error>
#include <thread>

#include "engine/core/log.h"

namespace iw {

namespace {

constexpr int applicationId = 0x49574b53;  // "IWKS": marks the file as ours
// prepareSchema accepts this exact number, so raising it alone makes existing files count as
// damaged and get moved aside.
constexpr int schemaVersion = 1;

// One prepared statement; finalized when it leaves scope.
class Statement {
public:
    // A failed prepare leaves stmt null, which sqlite3_finalize accepts. Callers look at
    // prepared() before they step.
    Statement(sqlite3* db, const char* sql) {
        rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int prepared() const { return rc; }
    // An empty view may carry no pointer, which SQLite would bind as NULL.
    void bind(int index, std::string_view text) {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the view need not outlive the call.
        sqlite3_bind_text(stmt, index, text.empty() ? "" : text.data(), int(text.size()),
                          SQLITE_TRANSIENT);
    }
    void bind(int index, int value) { sqlite3_bind_int(stmt, index, value); }
    void bindNull(int index) { sqlite3_bind_null(stmt, index); }
    int step() { return sqlite3_step(stmt); }
    bool isNull(int column) { return sqlite3_column_type(stmt, column) == SQLITE_NULL; }
    int integer(int column) { return sqlite3_column_int(stmt, column); }
    std::string text(int column) {
        // The text is fetched before its byte count, because the fetch may convert the column and
        // change its length. Building the string from the count keeps any zero bytes inside it.
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return bytes ? std::string(bytes, size_t(sqlite3_column_bytes(stmt, column))) : "";
    }

private:
    sqlite3_stmt* stmt = nullptr;
    int rc = SQLITE_OK;
};

// Runs one statement to its end; returns the SQLite result and, when asked, the first
// column of the first row.
int run(sqlite3* db, const char* sql, std::string* firstText = nullptr) {
    Statement statement(db, sql);
    if (statement.prepared() != SQLITE_OK) return statement.prepared();
    int rc = statement.step();
    // Only the first row is looked at; the remaining ones are stepped through so that the
    // statement finishes.
    if (rc == SQLITE_ROW && firstText) *firstText = statement.text(0);
    while (rc == SQLITE_ROW) rc = statement.step();
    // Turns "done" into SQLITE_OK, so callers can compare with a single success value.
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// A failure is the file's fault unless another process holds it, the folder or file may not
// be used, or the disk or memory gives out: then the file may be sound and is left alone.
bool damages(int rc) {
    // The low byte is the primary code. tryOpen turns extended codes on, so a failed read arrives
    // as 266, SQLITE_IOERR_READ, and 266 & 0xff is 10, SQLITE_IOERR.
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_AUTH:
    case SQLITE_FULL:
    case SQLITE_NOMEM:
    case SQLITE_IOERR:
    case SQLITE_INTERRUPT: return false;
    default: return true;
    }
}

bool busy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

// A key as a log line shows it: control characters as \xNN.
std::string visible(std::string_view key) {
    std::string out;
    // unsigned char matters: as a signed char, a UTF-8 byte above 0x7f would be negative, pass the
    // test below 0x20 and give a negative index. A newline comes out as \x0a.
    for (unsigned char c : key) {
        if (c < 0x20 || c == 0x7f) {
            static constexpr char digits[] = "0123456789abcdef";
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 0xf];
        } else {
            out += char(c);
        }
    }
    return out;
}

// What tells a file of ours: its application id and schema version. A new, empty file has
// no tables and neither mark.
struct SchemaMarks {
    int tables = 0;
    int id = 0;
    int version = 0;
    // All three must be zero. A database that has tables but no marks belongs to another program,
    // and prepareSchema turns it down instead of adding to it.
    bool fresh() const { return tables == 0 && id == 0 && version == 0; }
};

int readMarks(sqlite3* db, SchemaMarks& marks) {
    // One statement reads all three marks, so they come from the same state of the file even while
    // another process is creating the schema.
    Statement read(db,
                   "SELECT (SELECT count(*) FROM sqlite_master),"
                   " (SELECT application_id FROM pragma_application_id),"
                   " (SELECT user_version FROM pragma_user_version)");
    if (read.prepared() != SQLITE_OK) return read.prepared();
    int rc = read.step();
    if (rc != SQLITE_ROW) return rc;
    marks = {read.integer(0), read.integer(1), read.integer(2)};
    return SQLITE_OK;
}

// Runs in a write transaction that checks again, so two processes creating the file at once
// create it once. On failure `message` is the reason, read before the rollback replaces it.
int createSchema(sqlite3* db, std::string& message) {
    // IMMEDIATE takes the write lock at the start. A second process waits here, then finds the
    // marks set and commits without creating anything.
    int rc = run(db, "BEGIN IMMEDIATE");
    SchemaMarks marks;
    if (rc == SQLITE_OK) rc = readMarks(db, marks);
    if (rc == SQLITE_OK && marks.fresh()) {
        // The last CHECK demands exactly one of the two value columns, which is how loadValues
        // tells a number from a text.
        rc = run(db,
                 "CREATE TABLE settings ("
                 " key TEXT PRIMARY KEY NOT NULL,"
                 " int_value INTEGER CHECK (int_value BETWEEN -2147483648 AND 2147483647),"
                 " text_value TEXT,"
                 " CHECK ((int_value IS NULL) <> (text_value IS NULL))"
                 ") WITHOUT ROWID");
        std::string mark = str("PRAGMA application_id = ", applicationId);
        std::string stamp = str("PRAGMA user_version = ", schemaVersion);
        if (rc == SQLITE_OK) rc = run(db, mark.c_str());
        if (rc == SQLITE_OK) rc = run(db, stamp.c_str());
    }
    if (rc == SQLITE_OK) rc = run(db, "COMMIT");
    if (rc != SQLITE_OK) {
        message = sqlite3_errmsg(db);
        run(db, "ROLLBACK");
    }
    return rc;
}

std::string localStamp() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%Y%m%d-%H%M%S", &parts);
    return text.data();
}

// Files SQLite may keep beside a database: the write-ahead log, its shared-memory index and the
// rollback journal.
constexpr std::array<const char*, 3> companionSuffixes = {"-wal", "-shm", "-journal"};

std::filesystem::path withSuffix(const std::filesystem::path& file, std::string_view suffix) {
    return std::filesystem::path(file.string() + std::string(suffix));
}

// A name that neither the file nor any of its companions uses yet.
std::filesystem::path freeDamagedName(const std::filesystem::path& file) {
    std::string base = file.string() + ".damaged-" + localStamp();
    // The first try has no number; later ones end in -2, -3 and so on, for files moved aside
    // within the same second.
    for (int n = 1;; ++n) {
        std::filesystem::path candidate = n == 1 ? base : base + "-" + std::to_string(n);
        std::error_code ec;
        bool used = std::filesystem::exists(candidate, ec);
        // Companions are checked as well, because moveAside renames onto these names and a rename
        // replaces an existing file.
        for (const char* suffix : companionSuffixes)
            used = used || std::filesystem::exists(withSuffix(candidate, suffix), ec);
        if (!used) return candidate;
    }
}

}  // namespace

// Changes are only collected here, in order. commit() applies them in that order, so the last
// change to a key wins.
SettingsBatch& SettingsBatch::setInt(std::string_view key, int v) {
    changes.push_back({std::string(key), Value(v)});
    return *this;
}

SettingsBatch& SettingsBatch::setString(std::string_view key, std::string_view v) {
    changes.push_back({std::string(key), Value(std::string(v))});
    return *this;
}

SettingsBatch& SettingsBatch::deleteKey(std::string_view key) {
    // A change without a value stands for a deletion.
    changes.push_back({std::string(key), std::nullopt});
    return *this;
}

SettingsKeys& SettingsKeys::key(std::string_view name, Kind kind) {
    // Declaring a name again replaces its kind.
    names.insert_or_assign(std::string(name), kind);
    return *this;
}

SettingsKeys& SettingsKeys::numbered(std::string_view prefix, Kind kind) {
    prefixes.insert_or_assign(std::string(prefix), kind);
    return *this;
}

namespace {

bool positiveNumber(std::string_view text) {
    // Nine digits always fit an int. "7" and "12" pass; "", "0" and "07" do not, so each number
    // has one spelling.
    if (text.empty() || text.size() > 9 || text[0] == '0') return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

bool fits(SettingsKeys::Kind kind, const SettingsBatch::Value& value) {
    switch (kind) {
    case SettingsKeys::Kind::Int: return std::holds_alternative<int>(value);
    case SettingsKeys::Kind::String: return std::holds_alternative<std::string>(value);
    case SettingsKeys::Kind::IntOrString: return true;
    }
    return false;
}

}  // namespace

bool SettingsKeys::allows(std::string_view key, const SettingsBatch::Value& value) const {
    // An exact name decides alone: if its kind does not fit, the prefixes are not tried.
    if (auto it = names.find(key); it != names.end()) return fits(it->second, value);
    // The rest of the key after the prefix must be a number: with the prefix "level", "level12" is
    // allowed, while "level" and "level012" are not.
    for (const auto& [prefix, kind] : prefixes)
        if (key.starts_with(prefix) && positiveNumber(key.substr(prefix.size())))
            return fits(kind, value);
    return false;
}

// Leaves keys empty, so keys of any name and kind are loaded and written.
StoredSettings::StoredSettings(Log& log, std::filesystem::path folder,
                               std::chrono::milliseconds busyTimeout)
    : log(log), busyTimeout(busyTimeout) {
    open(folder);
}

StoredSettings::StoredSettings(Log& log, std::filesystem::path folder, SettingsKeys keys,
                               std::chrono::milliseconds busyTimeout)
    : log(log), busyTimeout(busyTimeout), keys(std::move(keys)) {
    // keys is already in place here, as loadValues checks each row against it during opening.
    open(folder);
}

StoredSettings::~StoredSettings() { close(); }

std::optional<std::filesystem::path> StoredSettings::defaultFolder() {
    return defaultFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

std::optional<std::filesystem::path> StoredSettings::defaultFolder(const char* xdgDataHome,
                                                                   const char* home) {
    // An empty or relative value counts as unset and falls through to the next choice; with
    // neither variable usable there is no folder. XDG_DATA_HOME=/data gives /data/ironwake.
    if (xdgDataHome && *xdgDataHome) {
        std::filesystem::path base(xdgDataHome);
        if (base.is_absolute()) return base / "ironwake";
    }
    if (home && *home) {
        std::filesystem::path base(home);
        if (base.is_absolute()) return base / ".local" / "share" / "ironwake";
    }
    return std::nullopt;
}

// Never fails outright: each early return leaves db null, which the rest of the class takes as
// memory only.
void StoredSettings::open(const std::filesystem::path& folder) {
    if (folder.empty()) {
        log.error("stored settings: no data folder; settings are kept in memory only");
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        log.error(str("stored settings: cannot create ", folder.string(), " (", ec.message(),
                      "); settings are kept in memory only"));
        return;
    }
    path = folder / fileName;
    std::string reason;
    OpenResult result = tryOpen(reason);
    if (result == OpenResult::Damaged) {
        // The connection is closed before the files are renamed, so SQLite does not go on using
        // them under their new names.
        close();
        std::filesystem::path movedTo;
        if (!moveAside(movedTo)) {
            log.error(str("stored settings: ", path.string(), " cannot be read (", reason,
                          ") nor moved aside; settings are kept in memory only"));
            return;
        }
        log.error(str("stored settings: ", path.string(), " cannot be read (", reason,
                      "); moved it to ", movedTo.string(), " and starting with defaults"));
        // The second try meets an empty place and is the last one; if it is Damaged again, the
        // store falls back to memory.
        result = tryOpen(reason);
    }
    if (result != OpenResult::Ready) {
        // A failed try may leave db open. Closing it sets db to null, so later writes do not go to
        // a database that was turned down.
        close();
        log.error(str("stored settings: cannot open ", path.string(), " (", reason,
                      "); settings are kept in memory only"));
    }
}

// Runs the checks from cheapest to deepest and leaves closing to open(). values is cleared first
// because a second try starts over.
StoredSettings::OpenResult StoredSettings::tryOpen(std::string& reason) {
    values.clear();
    if (OpenResult header = checkHeader(reason); header != OpenResult::Ready) return header;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        // Set before the first statement, so that even the checks wait for another process instead
        // of failing at once.
        sqlite3_busy_timeout(db, int(busyTimeout.count()));
        // With the write-ahead log, FULL syncs the log at each commit, so a change reported as
        // stored survives a power cut.
        rc = run(db, "PRAGMA synchronous = FULL");
    }
    std::string check = "ok";
    // quick_check reports problems as rows of text and not as an error code; a sound file gives
    // the single row "ok".
    if (rc == SQLITE_OK) rc = run(db, "PRAGMA quick_check", &check);
    if (rc != SQLITE_OK) return failure(rc, reason);
    if (check != "ok") {
        reason = "integrity check: " + check;
        return OpenResult::Damaged;
    }
    // Nothing is written to a file before it has proved to be ours.
    OpenResult result = prepareSchema(reason);
    if (result == OpenResult::Ready) result = loadValues(reason);
    if (result != OpenResult::Ready) return result;
    // The switch to the log comes last, since it changes the file itself and must not touch one
    // that is not ours.
    return useWriteAheadLog(reason);
}

// SQLite takes a file shorter than its header for a new, empty database and would write over
// it; such a file (a one-byte file, say) is somebody's, not ours to replace.
StoredSettings::OpenResult StoredSettings::checkHeader(std::string& reason) const {
    // The length is given because the header ends in a zero byte, where a view made from the plain
    // literal would stop at 15.
    static constexpr std::string_view magic{"SQLite format 3\0", 16};
    std::error_code ec;
    // A missing or empty file is no fault: SQLite makes a new database of it.
    if (!std::filesystem::is_regular_file(path, ec)) return OpenResult::Ready;
    auto size = std::filesystem::file_size(path, ec);
    if (ec || size == 0) return OpenResult::Ready;
    std::ifstream in(path, std::ios::binary);
    std::string head(magic.size(), '\0');
    in.read(head.data(), std::streamsize(head.size()));
    if (!in && !in.eof()) return OpenResult::Ready;  // unreadable: SQLite's open says why
    if (size >= magic.size() && head == magic) return OpenResult::Ready;
    reason = str("not a database: ", size, size == 1 ? " byte" : " bytes", " without its header");
    return OpenResult::Damaged;
}

// Switching to the write-ahead log answers "busy" at once while another process opens the
// same new file, without waiting for the busy timeout; so it waits here, within the timeout.
StoredSettings::OpenResult StoredSettings::useWriteAheadLog(std::string& reason) {
    // The steady clock keeps the limit right when the system's time is changed meanwhile.
    auto deadline = std::chrono::steady_clock::now() + busyTimeout;
    int rc = run(db, "PRAGMA journal_mode = WAL");
    while (busy(rc) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        rc = run(db, "PRAGMA journal_mode = WAL");
    }
    return rc == SQLITE_OK ? OpenResult::Ready : failure(rc, reason);
}

StoredSettings::OpenResult StoredSettings::failure(int rc, std::string& reason) const {
    // sqlite3_open_v2 can leave no handle when memory runs out; then the text comes from the code
    // alone.
    reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return damages(rc) ? OpenResult::Damaged : OpenResult::Failed;
}

// A new file gets the table; an existing one must be ours and of this version. Reading the
// marks needs no write lock, so a store opens while another process writes.
StoredSettings::OpenResult StoredSettings::prepareSchema(std::string& reason) {
    SchemaMarks marks;
    int rc = readMarks(db, marks);
    if (rc == SQLITE_OK && marks.fresh()) {
        std::string message;
        rc = createSchema(db, message);
        if (rc != SQLITE_OK) {
            // The message saved by createSchema is used, because its rollback has replaced the one
            // on the connection.
            reason = message;
            return damages(rc) ? OpenResult::Damaged : OpenResult::Failed;
        }
        // Read again because another process may have created the schema first; the checks below
        // then judge what it wrote.
        rc = readMarks(db, marks);
    }
    if (rc != SQLITE_OK) return failure(rc, reason);
    if (marks.id != applicationId) {
        reason = "not an Ironwake settings database";
        return OpenResult::Damaged;
    }
    if (marks.version != schemaVersion) {
        reason = str("settings version ", marks.version, " is not ", schemaVersion);
        return OpenResult::Damaged;
    }
    return OpenResult::Ready;
}

StoredSettings::OpenResult StoredSettings::loadValues(std::string& reason) {
    Statement rows(db, "SELECT key, int_value, text_value FROM settings");
    // A file of ours without the table, or with other columns, has a schema we cannot read.
    if (rows.prepared() != SQLITE_OK) {
        reason = sqlite3_errmsg(db);
        return (rows.prepared() & 0xff) == SQLITE_ERROR || damages(rows.prepared())
                   ? OpenResult::Damaged
                   : OpenResult::Failed;
    }
    int rc = rows.step();
    for (; rc == SQLITE_ROW; rc = rows.step()) {
        std::string key = rows.text(0);
        // The table allows exactly one of the two columns to be set, so a NULL int_value means the
        // value is a text.
        Value value = rows.isNull(1) ? Value(rows.text(2)) : Value(rows.integer(1));
        if (keys && !keys->allows(key, value)) {
            // The rows already read are dropped, so a rejected file leaves no part of its settings
            // behind.
            values.clear();
            reason = str("stored key \"", visible(key), "\" holding ",
                         std::holds_alternative<int>(value) ? "a number" : "a text",
                         " is not one the game stores");
            return OpenResult::Damaged;
        }
        values[std::move(key)] = std::move(value);
    }
    if (rc == SQLITE_DONE) return OpenResult::Ready;
    // An error partway through the rows must not leave half the settings in memory.
    values.clear();
    return failure(rc, reason);
}

bool StoredSettings::moveAside(std::filesystem::path& movedTo) {
    // The main file goes first, and its companions keep their suffixes, so the set can still be
    // opened together under the new name.
    movedTo = freeDamagedName(path);
    std::error_code ec;
    std::filesystem::rename(path, movedTo, ec);
    if (ec) return false;
    // A log or journal left beside the old file belongs to it and must not meet a new file.
    for (const char* suffix : companionSuffixes) {
        std::filesystem::path companion = withSuffix(path, suffix);
        if (!std::filesystem::exists(companion, ec)) continue;
        std::filesystem::rename(companion, withSuffix(movedTo, suffix), ec);
        // False here makes open() stay in memory, so no new database is created beside a companion
        // that could not be moved.
        if (ec) return false;
    }
    return true;
}

void StoredSettings::close() {
    // Also called on a store that never opened or is closed already, hence the test and the reset
    // to null.
    if (db) sqlite3_close_v2(db);
    db = nullptr;
}

// The pointer leads into values and holds only until that key is changed or removed.
const StoredSettings::Value* StoredSettings::find(std::string_view key) const {
    auto it = values.find(key);
    return it == values.end() ? nullptr : &it->second;
}

// A value of the other kind counts as absent: a key stored as the text "5" gives the fallback,
// with no conversion. getString does the same for numbers.
int StoredSettings::getInt(std::string_view key, int fallback) const {
    const Value* value = find(key);
    const int* number = value ? std::get_if<int>(value) : nullptr;
    return number ? *number : fallback;
}

std::string StoredSettings::getString(std::string_view key, std::string_view fallback) const {
    const Value* value = find(key);
    const std::string* text = value ? std::get_if<std::string>(value) : nullptr;
    return text ? *text : std::string(fallback);
}

bool StoredSettings::hasKey(std::string_view key) const { return find(key) != nullptr; }

bool StoredSettings::setInt(std::string_view key, int value) { return write(key, value); }

bool StoredSettings::setString(std::string_view key, std::string_view value) {
    return write(key, std::string(value));
}

// Writes one change to the database; returns the SQLite result.
int StoredSettings::store(std::string_view key, const std::optional<Value>& value) {
    if (!value) {
        Statement remove(db, "DELETE FROM settings WHERE key = ?1");
        remove.bind(1, key);
        if (remove.prepared() != SQLITE_OK) return remove.prepared();
        // Deleting a key that has no row also ends in SQLITE_DONE, so it counts as success.
        int rc = remove.step();
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    // REPLACE swaps the whole row, so a key can change from number to text without an old
    // int_value left to break the table's CHECK.
    Statement insert(db,
                     "INSERT OR REPLACE INTO settings (key, int_value, text_value)"
                     " VALUES (?1, ?2, ?3)");
    if (insert.prepared() != SQLITE_OK) return insert.prepared();
    insert.bind(1, key);
    if (const int* number = std::get_if<int>(&*value)) {
        insert.bind(2, *number);
        insert.bindNull(3);
    } else {
        insert.bindNull(2);
        insert.bind(3, std::get<std::string>(*value));
    }
    int rc = insert.step();
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The memory half of a change: a value sets the key, no value removes it. A missing key is left as
// it is.
void StoredSettings::remember(std::string_view key, std::optional<Value> value) {
    if (value) {
        values.insert_or_assign(std::string(key), std::move(*value));
        return;
    }
    auto it = values.find(key);
    if (it != values.end()) values.erase(it);
}

// A key outside the game's keys would make the whole file read as damaged at the next start.
bool StoredSettings::allowed(std::string_view key, const std::optional<Value>& value) const {
    // Deletions always pass, so a key can be removed whatever list is in force.
    if (!keys || !value || keys->allows(key, *value)) return true;
    log.error(str("stored settings: \"", visible(key), "\" with ",
                  std::holds_alternative<int>(*value) ? "a number" : "a text",
                  " is not one the game stores; not written"));
    return false;
}

// True only when the change reached the database. A disallowed key changes nothing, while a failed
// write still changes the value in memory for this run.
bool StoredSettings::write(std::string_view key, Value value) {
    if (!allowed(key, value)) return false;
    // The database comes first because the next line moves value away.
    bool stored = db && store(key, value) == SQLITE_OK;
    remember(key, std::move(value));
    // Without a database nothing is logged per write; open() has already reported the memory-only
    // state.
    return stored || (db && reportWriteError(str("store \"", key, "\"")));
}

// Follows the same order as write(): the key is gone from memory even when the database could not
// delete it.
bool StoredSettings::deleteKey(std::string_view key) {
    bool stored = db && store(key, std::nullopt) == SQLITE_OK;
    remember(key, std::nullopt);
    return stored || (db && reportWriteError(str("delete \"", key, "\"")));
}

// All or nothing, in memory as well as on disk: a refused or failed batch leaves both as they
// were, unlike a single write.
bool StoredSettings::commit(const SettingsBatch& batch) {
    if (batch.empty()) return db != nullptr;
    // The whole batch is checked before the transaction starts, so one refused key stops it
    // without any write.
    for (const auto& change : batch.changes)
        if (!allowed(change.key, change.value)) return false;
    if (db) {
        // Takes the write lock at once, so waiting for another process happens here and not
        // halfway through the changes.
        int rc = run(db, "BEGIN IMMEDIATE");
        for (size_t i = 0; rc == SQLITE_OK && i < batch.changes.size(); ++i)
            rc = store(batch.changes[i].key, batch.changes[i].value);
        if (rc == SQLITE_OK) rc = run(db, "COMMIT");
        if (rc != SQLITE_OK) {
            // Copied before the rollback, which replaces the connection's message.
            std::string reason = sqlite3_errmsg(db);
            run(db, "ROLLBACK");
            log.error(str("stored settings: cannot store ", batch.changes.size(),
                          " changes together in ", path.string(), " (", reason,
                          "); none of them is kept"));
            return false;
        }
    }
    // Reached after a successful commit or without a database. In the second case the changes are
    // kept for this run, and the result is still false.
    for (const auto& change : batch.changes) remember(change.key, change.value);
    return db != nullptr;
}

// Memory is emptied first and stays empty even when the database refuses, so the old values would
// return at the next start.
bool StoredSettings::deleteAll() {
    values.clear();
    return db && execute("delete every key", "DELETE FROM settings");
}

// The checkpoint call, not its pragma: after a quick_check on a new file the pragma reports
// a locked table where the call succeeds (SQLite 3.40).
bool StoredSettings::flush() {
    if (!db) return false;
    // PASSIVE copies what it can without waiting for other connections; what it leaves stays in
    // the log, still part of the database.
    int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc == SQLITE_OK) return true;
    log.error(str("stored settings: cannot fold the write-ahead log into ", path.string(), " (",
                  sqlite3_errmsg(db), "); every change is on disk already, and the log is "
                  "folded at a later flush"));
    return false;
}

// Needs an open db; deleteAll tests it first.
bool StoredSettings::execute(std::string_view what, const char* sql) {
    return run(db, sql) == SQLITE_OK || reportWriteError(what);
}

// Always returns false, so a caller can report and fail in one expression. It needs an open db and
// reads its latest message, so no other statement may run between the failure and this call.
bool StoredSettings::reportWriteError(std::string_view what) {
    log.error(str("stored settings: cannot ", what, " in ", path.string(), " (",
                  sqlite3_errmsg(db), "); the change is kept in memory for this run"));
    return false;
}

}  // namespace iw
