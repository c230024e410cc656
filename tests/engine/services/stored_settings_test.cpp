/*
 * Runs the settings store against real SQLite files in a temporary folder and checks what it
 * answers, what it leaves on disk and what it logs. Most tests follow one path: open a store,
 * write, let it close or die, change the file by raw SQL or raw bytes where needed, then open the
 * folder again and compare. Tables of rows drive the plain round trips, the damaged files and the
 * damaged keys. Crashes and concurrent use are tested with a separate writer program that prints
 * an index after each write that returned, so its output is the list of keys the file must hold.
 */
#include "engine/services/stored_settings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the writer
// child gets the same environment as the test.
extern char** environ;

namespace iw {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// A file that cannot be opened gives an empty string, not a failure. Binary mode keeps the bytes
// exact, which the comparison of moved files relies on.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the whole content. The stream is a temporary, so it is flushed and closed before the
// function returns and a store opened next sees the bytes.
void writeFile(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Changes a database behind the store's back, the way another program or a crash would.
void rawSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    // A failed ASSERT in a helper returns from the helper only; the calling test is marked failed
    // but goes on.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Gives each test its own new folder and a capturing log. It opens no store itself, because the
// tests need to prepare the folder first and to decide when a store closes.
class StoredSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "iw_settings_XXXXXX";
        // mkdtemp replaces the six X characters in place, so the string must be writable and holds
        // the real folder name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        file = folder / StoredSettings::fileName;
        log.setEcho(false);
        // errors() reads the captured lines back, so capture has to be on before the first store
        // opens.
        log.setCapture(true);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Nothing clears the log during a test, so the result covers every store opened so far. A
    // count that stays at 1 after a reopen means that the reopen added no error.
    std::vector<std::string> errors() const {
        std::vector<std::string> found;
        for (const auto& line : log.lines())
            if (line.level == LogLevel::Error) found.push_back(line.text);
        return found;
    }
    // Lists the files moved aside. SQLite's side files can carry the same prefix and would raise
    // the count, so names ending in -wal or -shm are skipped. The order is that of the directory
    // and is not specified.
    std::vector<fs::path> damagedFiles() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            std::string name = entry.path().filename().string();
            bool companion = name.ends_with("-wal") || name.ends_with("-shm");
            if (name.starts_with("settings.db.damaged-") && !companion)
                found.push_back(entry.path());
        }
        return found;
    }

    fs::path folder;
    fs::path file;
    Log log;
};

// One write to perform. The trailing defaults keep rows short: {Step::SetInt, "level", 3} needs no
// text, while a string step has to fill the number first, as in {Step::SetString, "k", 0, "5"}.
struct Step {
    enum Kind { SetInt, SetString, Delete, DeleteAll } kind;
    std::string key;
    int number = 0;
    std::string text{};
};

// What the store must answer for one key, read with the fallbacks -7 and "none".
struct Expect {
    std::string key;
    // Separate from the two reads, since a key can exist and still give a fallback: an int key is
    // present but reads as "none" when asked for a string.
    bool has;
    int asInt;
    std::string asString;
};

struct StoreCase {
    // Becomes part of the test's name, so it must be unique in the table and made of characters
    // that GoogleTest accepts there.
    const char* name;
    std::vector<Step> steps;
    std::vector<Expect> expect;
};

// Must stay above storeCases: objects in one source file are initialised in order, and the table
// copies this string while it is being built.
const std::string longText(100'000, 'w');

// No row stores -7 or "none", so reading one of them back proves that the fallback was used. The
// kinds are never converted: the string "42" reads as -7 when asked for an int. Literals with an
// embedded NUL need the s suffix, because without it "a\0b" would end at the NUL and become the
// same key as "a".
const StoreCase storeCases[] = {
    {"AbsentKeyReadsFallback", {}, {{"level", false, -7, "none"}}},
    {"IntRoundTrip", {{Step::SetInt, "level", 3}}, {{"level", true, 3, "none"}}},
    {"StringRoundTrip",
     {{Step::SetString, "Ratetime", 0, "12/22/2026 10:38:58 PM"}},
     {{"Ratetime", true, -7, "12/22/2026 10:38:58 PM"}}},
    {"ExtremeInts",
     {{Step::SetInt, "low", INT_MIN}, {Step::SetInt, "high", INT_MAX}, {Step::SetInt, "zero", 0}},
     {{"low", true, INT_MIN, "none"}, {"high", true, INT_MAX, "none"}, {"zero", true, 0, "none"}}},
    {"EmptyStringIsAValue", {{Step::SetString, "x", 0, ""}}, {{"x", true, -7, ""}}},
    {"IntReplacesString",
     {{Step::SetString, "k", 0, "5"}, {Step::SetInt, "k", 6}},
     {{"k", true, 6, "none"}}},
    {"StringReplacesInt",
     {{Step::SetInt, "k", 6}, {Step::SetString, "k", 0, "6"}},
     {{"k", true, -7, "6"}}},
    {"LastWriteWins",
     {{Step::SetInt, "coins", 10}, {Step::SetInt, "coins", 20}, {Step::SetInt, "coins", 30}},
     {{"coins", true, 30, "none"}}},
    {"DeleteRemovesOnlyThatKey",
     {{Step::SetInt, "a", 1}, {Step::SetInt, "b", 2}, {Step::Delete, "a"}},
     {{"a", false, -7, "none"}, {"b", true, 2, "none"}}},
    {"DeleteOfAbsentKeyIsHarmless",
     {{Step::Delete, "nothing"}, {Step::SetInt, "a", 1}},
     {{"nothing", false, -7, "none"}, {"a", true, 1, "none"}}},
    {"DeleteAllClearsEveryKey",
     {{Step::SetInt, "a", 1}, {Step::SetString, "b", 0, "x"}, {Step::DeleteAll, ""},
      {Step::SetInt, "c", 3}},
     {{"a", false, -7, "none"}, {"b", false, -7, "none"}, {"c", true, 3, "none"}}},
    {"KeysAreStoredAsGiven",
     {{Step::SetInt, "", 1}, {Step::SetInt, "it's", 2},
      {Step::SetInt, "x'); DROP TABLE settings;--", 3}, {Step::SetInt, "Schiff \u2693", 4},
      {Step::SetInt, "a\0b"s, 5}, {Step::SetInt, "a", 6}, {Step::SetInt, "  spaced  ", 7},
      {Step::SetInt, "LEVEL", 8}, {Step::SetInt, "level", 9}},
     {{"", true, 1, "none"}, {"it's", true, 2, "none"},
      {"x'); DROP TABLE settings;--", true, 3, "none"}, {"Schiff \u2693", true, 4, "none"},
      {"a\0b"s, true, 5, "none"}, {"a", true, 6, "none"}, {"spaced", false, -7, "none"},
      {"  spaced  ", true, 7, "none"}, {"LEVEL", true, 8, "none"}, {"level", true, 9, "none"}}},
    {"StringsAreStoredAsGiven",
     {{Step::SetString, "quote", 0, "it's \"fine\""}, {Step::SetString, "nul", 0, "x\0y"s},
      {Step::SetString, "unicode", 0, "\u00e4\u00f6\u00fc \u2693"},
      {Step::SetString, "long", 0, longText}, {Step::SetString, "number", 0, "42"}},
     {{"quote", true, -7, "it's \"fine\""}, {"nul", true, -7, "x\0y"s},
      {"unicode", true, -7, "\u00e4\u00f6\u00fc \u2693"}, {"long", true, -7, longText},
      {"number", true, -7, "42"}}},
};

// WithParamInterface is added to the fixture instead of deriving from TestWithParam, which would
// bring in a second testing::Test base.
class StoredSettingsCase : public StoredSettingsTest,
                           public testing::WithParamInterface<StoreCase> {};

// Expects true from every step, deletion of an absent key included. This holds for a persistent
// store only; one that runs from memory returns false although it takes the change.
void apply(StoredSettings& settings, const Step& step) {
    bool stored = false;
    switch (step.kind) {
        case Step::SetInt: stored = settings.setInt(step.key, step.number); break;
        case Step::SetString: stored = settings.setString(step.key, step.text); break;
        case Step::Delete: stored = settings.deleteKey(step.key); break;
        case Step::DeleteAll: stored = settings.deleteAll(); break;
    }
    EXPECT_TRUE(stored) << "step on key \"" << step.key << "\"";
}

// Takes the store as const and asks for each key in three ways, so a key of the wrong kind shows
// up as well as a missing one. The trace tells whether the open or the reopened store gave the
// answer.
void check(const StoredSettings& settings, const std::vector<Expect>& expect,
           const char* when) {
    for (const auto& e : expect) {
        SCOPED_TRACE(str(when, ", key \"", e.key, "\""));
        EXPECT_EQ(settings.hasKey(e.key), e.has);
        EXPECT_EQ(settings.getInt(e.key, -7), e.asInt);
        EXPECT_EQ(settings.getString(e.key, "none"), e.asString);
    }
}

TEST_P(StoredSettingsCase, AnswersAndSurvivesReopen) {
    {
        // Lives in its own block so that it is destroyed, and its database closed, before the
        // second store opens the folder.
        StoredSettings settings(log, folder);
        ASSERT_TRUE(settings.persistent());
        for (const auto& step : GetParam().steps) apply(settings, step);
        check(settings, GetParam().expect, "while open");
        EXPECT_TRUE(settings.flush());
    }
    // Has nothing but the file to go by, so the same expectations now prove what reached the disk
    // and not what the first store remembered.
    StoredSettings reopened(log, folder);
    check(reopened, GetParam().expect, "after reopening");
    EXPECT_TRUE(errors().empty());
}

// The lambda puts the row's name in the test name in place of its index, so a failure points at
// its row.
INSTANTIATE_TEST_SUITE_P(Table, StoredSettingsCase, testing::ValuesIn(storeCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct FolderCase {
    // Null stands for a variable that is not set, "" for one that is set but empty; both lead to
    // the next choice.
    const char* xdgDataHome;
    const char* home;
    std::optional<fs::path> expected;
};

// The values are passed as arguments, so the test leaves its own environment alone. A data home
// counts only when it is an absolute path: "relative/data" with home "/home/ann" gives
// "/home/ann/.local/share/ironwake". When home is no absolute path either, there is no folder at
// all.
TEST(StoredSettingsFolder, ResolvesFromEnvironmentValues) {
    const FolderCase cases[] = {
        {"/data", "/home/ann", fs::path("/data/ironwake")},
        {nullptr, "/home/ann", fs::path("/home/ann/.local/share/ironwake")},
        {"", "/home/ann", fs::path("/home/ann/.local/share/ironwake")},
        {"relative/data", "/home/ann", fs::path("/home/ann/.local/share/ironwake")},
        {"/data", nullptr, fs::path("/data/ironwake")},
        {nullptr, nullptr, std::nullopt},
        {"", "relative/home", std::nullopt},
    };
    for (const auto& c : cases) {
        // Null pointers are replaced by a word before they are joined into the trace text.
        SCOPED_TRACE(str(c.xdgDataHome ? c.xdgDataHome : "(unset)", " / ",
                         c.home ? c.home : "(unset)"));
        EXPECT_EQ(StoredSettings::defaultFolder(c.xdgDataHome, c.home), c.expected);
    }
}

TEST_F(StoredSettingsTest, CreatesMissingFolders) {
    fs::path nested = folder / "a" / "b";
    StoredSettings settings(log, nested);
    EXPECT_TRUE(settings.persistent());
    // The name is spelled out here instead of taken from StoredSettings::fileName, so a change of
    // the constant, which would orphan existing files, fails this test.
    EXPECT_EQ(settings.file(), nested / "settings.db");
    EXPECT_TRUE(settings.setInt("level", 2));
    EXPECT_TRUE(fs::exists(nested / "settings.db"));
}

struct DamageCase {
    const char* name;
    // Called with the path of a filled database after its store has closed, and free to edit,
    // replace or remove that file.
    void (*damage)(const fs::path& file);
};

void notADatabase(const fs::path& file) {
    std::string text{};
    // 200 lines of 18 bytes make 3600 bytes of plain text, without the header by which SQLite
    // recognises a database.
    for (int i = 0; i < 200; ++i) text += "level=5 coins=120\n";
    writeFile(file, text);
}

// Overwrites the pages after the header with a pattern, as a failing disk might.
void corruptPages(const fs::path& file) {
    std::string bytes = readFile(file);
    // The fill below covers bytes 4096 to 12287, so the file has to be longer than 12288 bytes.
    // The test stores enough keys for that.
    ASSERT_GT(bytes.size(), 3u * 4096u);
    // The first 4096 bytes stay as they were. The header still looks right, and the damage has to
    // be found further in.
    for (size_t i = 4096; i < 3 * 4096; ++i) bytes[i] = char(0x5a);
    writeFile(file, bytes);
}

void otherApplication(const fs::path& file) {
    // Without the removal rawSql would open the existing database and add the table next to the
    // settings.
    fs::remove(file);
    rawSql(file, "CREATE TABLE scores (name TEXT, points INTEGER);"
                 "INSERT INTO scores VALUES ('ann', 3);");
}

// Changes the version number alone; the table and its rows stay intact, so the number must be the
// reason for refusing the file.
void newerVersion(const fs::path& file) { rawSql(file, "PRAGMA user_version = 2"); }

// Leaves a sound SQLite file with just the table gone, so a check of the file's structure alone
// would not notice.
void tableMissing(const fs::path& file) { rawSql(file, "DROP TABLE settings"); }

// SQLite takes a file of zero length for a new, empty database. One byte makes it neither empty
// nor long enough to hold a header.
void oneByte(const fs::path& file) { writeFile(file, "x"); }

// A constraint naming a function this build of SQLite does not have fails the check at open.
void unknownFunction(const fs::path& file) {
    // The table is created in a plain form first and its stored definition is rewritten
    // afterwards; SQLite allows edits of sqlite_master only while writable_schema is on.
    rawSql(file, "CREATE TABLE extra (x);"
                 "PRAGMA writable_schema = ON;"
                 "UPDATE sqlite_master SET sql = 'CREATE TABLE extra (x CHECK (nosuch(x)))'"
                 " WHERE name = 'extra';");
}

class StoredSettingsDamage : public StoredSettingsTest,
                             public testing::WithParamInterface<DamageCase> {};

// Runs the same sequence for each kind of damage: fill a store and close it, damage the file, open
// it again. The new store must be on disk, empty and usable, with the old bytes kept under another
// name.
TEST_P(StoredSettingsDamage, MovesFileAsideReportsAndStartsWithDefaults) {
    {
        StoredSettings settings(log, folder);
        // 300 values of 200 characters are 60,000 bytes of text, well past the 12288 bytes that
        // corruptPages needs.
        for (int i = 0; i < 300; ++i) settings.setString(str("key", i), std::string(200, 'k'));
        settings.setInt("level", 5);
    }
    GetParam().damage(file);
    // Has to be read before the next store opens, since opening moves this file away and puts a
    // new one in its place.
    std::string damagedBytes = readFile(file);

    StoredSettings settings(log, folder);
    EXPECT_TRUE(settings.persistent());
    EXPECT_EQ(settings.getInt("level", 1), 1);
    EXPECT_FALSE(settings.hasKey("key0"));

    auto moved = damagedFiles();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(readFile(moved[0]), damagedBytes) << "the damaged file must not be changed";
    // One damaged file gives one error line, and that line has to name both the original path and
    // the new one so that the user can find the old data.
    auto lines = errors();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(file.string()), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(moved[0].string()), std::string::npos) << lines[0];

    EXPECT_TRUE(settings.setInt("level", 2));
    // The replacement must be a valid settings file itself: it opens with the new value, and the
    // error count stays at 1.
    StoredSettings reopened(log, folder);
    EXPECT_EQ(reopened.getInt("level", 1), 2);
    EXPECT_EQ(errors().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, StoredSettingsDamage,
                         testing::Values(DamageCase{"NotADatabase", notADatabase},
                                         DamageCase{"CorruptPages", corruptPages},
                                         DamageCase{"OtherApplication", otherApplication},
                                         DamageCase{"NewerVersion", newerVersion},
                                         DamageCase{"TableMissing", tableMissing},
                                         DamageCase{"OneByte", oneByte},
                                         DamageCase{"UnknownFunction", unknownFunction}),
                         [](const auto& info) { return std::string(info.param.name); });

// The list of keys allowed in the key tests. The numbered entry accepts Vehicle3 and Vehicle12 but
// not Vehicle, Vehicle0 or Vehicle01, and volume takes both "0.5" and 80.
SettingsKeys someGameKeys() {
    using Kind = SettingsKeys::Kind;
    return SettingsKeys()
        .key("level", Kind::Int)
        .key("israte", Kind::Int)
        .key("Ratetime", Kind::String)
        .key("volume", Kind::IntOrString)
        .numbered("Vehicle", Kind::Int);
}

struct KeyDamageCase {
    const char* name;
    // Runs on a file that already holds level, Vehicle12, volume and Ratetime; the two UPDATE rows
    // depend on level and Ratetime being there.
    const char* sql;
    const char* shown;  // how the error line shows the key
};

// Rows are (key, int_value, text_value) with one of the two values NULL. CutShort appends a NUL
// byte to the key, and the log must show it as \x00 instead of printing it raw. The UPDATE rows
// keep an allowed key but move its value to the column of the other kind.
const KeyDamageCase keyDamageCases[] = {
    {"CutShort", "INSERT INTO settings VALUES ('israt' || char(0), 1, NULL)", "\"israt\\x00\""},
    {"Unknown", "INSERT INTO settings VALUES ('levle', 1, NULL)", "\"levle\""},
    {"WrongKind", "UPDATE settings SET int_value = NULL, text_value = '3' WHERE key = 'level'",
     "\"level\""},
    {"NumberWhereText",
     "UPDATE settings SET int_value = 5, text_value = NULL WHERE key = 'Ratetime'",
     "\"Ratetime\""},
    {"NumberZero", "INSERT INTO settings VALUES ('Vehicle0', 1, NULL)", "\"Vehicle0\""},
    {"LeadingZero", "INSERT INTO settings VALUES ('Vehicle01', 1, NULL)", "\"Vehicle01\""},
    {"NoNumber", "INSERT INTO settings VALUES ('Vehicle', 1, NULL)", "\"Vehicle\""},
};

class StoredSettingsKeyDamage : public StoredSettingsTest,
                                public testing::WithParamInterface<KeyDamageCase> {};

TEST_P(StoredSettingsKeyDamage, AKeyTheGameDoesNotStoreMeansDamage) {
    {
        StoredSettings settings(log, folder, someGameKeys());
        // One commit puts in both kinds, a numbered key and the key that may be either, so the
        // check of a sound file below covers each sort of entry.
        ASSERT_TRUE(settings.commit(SettingsBatch()
                                        .setInt("level", 4)
                                        .setInt("Vehicle12", 1)
                                        .setString("volume", "0.5")
                                        .setString("Ratetime", "1/2/2027 3:04:05 PM")));
    }
    { StoredSettings sound(log, folder, someGameKeys()); }
    // Shows that the key list accepts the file before the SQL runs, so the error counted later
    // comes from that one statement.
    ASSERT_TRUE(errors().empty()) << "a file of allowed keys must open clean";

    rawSql(file, GetParam().sql);
    StoredSettings settings(log, folder, someGameKeys());
    EXPECT_TRUE(settings.persistent());
    // One bad key condemns the whole file: level is gone from the store even in rows that never
    // touched it, because the file was moved aside and not repaired.
    EXPECT_FALSE(settings.hasKey("level"));
    EXPECT_EQ(damagedFiles().size(), 1u);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find(GetParam().shown), std::string::npos) << errors()[0];
}

INSTANTIATE_TEST_SUITE_P(Table, StoredSettingsKeyDamage, testing::ValuesIn(keyDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A key outside the list, or of the wrong kind, is refused before it is stored anywhere. That
// differs from a write the disk refuses, whose value stays readable in memory.
TEST_F(StoredSettingsTest, AKeyTheGameDoesNotStoreIsNotWritten) {
    StoredSettings settings(log, folder, someGameKeys());
    EXPECT_FALSE(settings.setInt("levle", 2));
    EXPECT_FALSE(settings.setString("level", "2"));
    // level = 3 would be allowed by itself, but Vehicle0 is not, and a batch is taken as a whole
    // or not at all.
    EXPECT_FALSE(settings.commit(SettingsBatch().setInt("level", 3).setInt("Vehicle0", 1)));
    EXPECT_FALSE(settings.hasKey("levle"));
    EXPECT_FALSE(settings.hasKey("level"));
    // One error line for each of the three refused calls; the batch counts once.
    EXPECT_EQ(errors().size(), 3u);
    EXPECT_TRUE(settings.setInt("Vehicle3", 1));
    EXPECT_TRUE(settings.setInt("volume", 80));
    // Deleting is not held to the key list.
    EXPECT_TRUE(settings.deleteKey("anything"));

    // A disallowed key on disk would make this opening report damage, so the unchanged count of 3
    // shows that none was written.
    StoredSettings reopened(log, folder, someGameKeys());
    EXPECT_FALSE(reopened.hasKey("level"));
    EXPECT_EQ(reopened.getInt("Vehicle3", 0), 1);
    EXPECT_EQ(errors().size(), 3u);
}

TEST_F(StoredSettingsTest, EachDamagedFileGetsItsOwnName) {
    const std::string first = "first damaged file, not a database at all.........";
    const std::string second = "second damaged file, not a database either........";
    writeFile(file, first);
    { StoredSettings settings(log, folder); }
    // The first store left a new database at this path; it makes way for the second damaged file.
    fs::remove(file);
    writeFile(file, second);
    { StoredSettings settings(log, folder); }

    auto moved = damagedFiles();
    ASSERT_EQ(moved.size(), 2u);
    // A set is compared because the directory gives the two names in no fixed order.
    std::set<std::string> contents{readFile(moved[0]), readFile(moved[1])};
    EXPECT_EQ(contents, (std::set<std::string>{first, second}));
    EXPECT_EQ(errors().size(), 2u);
}

TEST_F(StoredSettingsTest, UnopenableFileIsLeftAloneAndStoreRunsFromMemory) {
    fs::create_directories(file);  // a folder where the database should be
    StoredSettings settings(log, folder);
    EXPECT_FALSE(settings.persistent());
    EXPECT_TRUE(fs::is_directory(file));
    // A file that cannot be opened is not the same as a damaged one: nothing is moved aside.
    EXPECT_TRUE(damagedFiles().empty());
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("memory only"), std::string::npos);

    // False means "not on disk" here, not "not taken": the next line reads the value back from
    // memory. The deletion below works the same way.
    EXPECT_FALSE(settings.setInt("coins", 50));
    EXPECT_EQ(settings.getInt("coins", 0), 50);
    EXPECT_FALSE(settings.deleteKey("coins"));
    EXPECT_FALSE(settings.hasKey("coins"));
}

TEST_F(StoredSettingsTest, FolderThatCannotBeCreatedRunsFromMemory) {
    writeFile(folder / "plain", "a file, not a folder");
    // The parent is a plain file, so no folder can be created under it.
    StoredSettings settings(log, folder / "plain" / "ironwake");
    EXPECT_FALSE(settings.persistent());
    EXPECT_EQ(errors().size(), 1u);
    EXPECT_FALSE(settings.setString("Ratetime", "1/1/2026 12:00:00 AM"));
    EXPECT_EQ(settings.getString("Ratetime", ""), "1/1/2026 12:00:00 AM");
}

// Another process holding the write lock past the busy timeout makes writes fail: they are
// reported, kept for this run, and not on disk afterwards.
TEST_F(StoredSettingsTest, RefusedWriteIsReportedAndKeptInMemory) {
    { StoredSettings(log, folder).setInt("coins", 10); }
    // The lock is held through both writes, so each one waits out the full timeout; 20 ms keeps
    // the test short.
    StoredSettings settings(log, folder, std::chrono::milliseconds(20));
    ASSERT_EQ(settings.getInt("coins", 0), 10);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without changing anything.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(settings.setInt("coins", 60));
    // Even the deletion of an absent key needs the write lock, so it fails too and adds the second
    // error line.
    EXPECT_FALSE(settings.deleteKey("missing"));
    EXPECT_EQ(settings.getInt("coins", 0), 60);
    ASSERT_EQ(errors().size(), 2u);
    EXPECT_NE(errors()[0].find("\"coins\""), std::string::npos) << errors()[0];
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // Writing works again once the lock is gone, but the refused value is not written after the
    // fact: coins is still 10 on disk although this store answers 60.
    EXPECT_TRUE(settings.setInt("level", 3));
    StoredSettings reopened(log, folder);
    EXPECT_EQ(reopened.getInt("coins", 0), 10);
    EXPECT_EQ(reopened.getInt("level", 1), 3);
}

// Another process holds the write lock while this one creates the file: the reason given is
// the lock, not the failed rollback that follows it.
TEST_F(StoredSettingsTest, AFailedCreationGivesItsReason) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // The file is new and empty, so the store has to write its table at opening and runs into this
    // lock.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    StoredSettings settings(log, folder, std::chrono::milliseconds(20));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_FALSE(settings.persistent());
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("locked"), std::string::npos) << errors()[0];
    EXPECT_EQ(errors()[0].find("rollback"), std::string::npos) << errors()[0];
    // A lock says nothing about the file's content, so it must not be taken for damage.
    EXPECT_TRUE(damagedFiles().empty());
}

TEST_F(StoredSettingsTest, TwoInstancesOnOneFolderKeepBothWrites) {
    StoredSettings first(log, folder);
    EXPECT_TRUE(first.setInt("level", 4));
    StoredSettings second(log, folder);
    EXPECT_EQ(second.getInt("level", 1), 4);
    EXPECT_TRUE(second.setInt("coins", 70));
    // The first store writes again after the second one has added coins, which the first never
    // read. Had it written out everything it knows, coins would be lost; the third store shows
    // that a write touches just its own key.
    EXPECT_TRUE(first.setString("Ratetime", "2/3/2027 4:05:06 PM"));
    EXPECT_TRUE(first.flush());
    EXPECT_TRUE(second.flush());

    StoredSettings third(log, folder);
    EXPECT_EQ(third.getInt("level", 1), 4);
    EXPECT_EQ(third.getInt("coins", 0), 70);
    EXPECT_EQ(third.getString("Ratetime", ""), "2/3/2027 4:05:06 PM");
    EXPECT_TRUE(errors().empty());
}

// The writer helper as a child process whose standard output the test reads line by line.
class Writer {
public:
    // Starts the helper with its output on a pipe. A constructor cannot fail an ASSERT, so errors
    // leave pid at -1 or out at null, and callers check started() before reading.
    Writer(const fs::path& folder, const std::string& prefix, int count, bool batch = false) {
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output becomes the write end of the pipe; both original descriptors
        // are then closed in the child.
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        // posix_spawn wants arguments as char*, so they are kept in local, writable strings that
        // live until the call has returned.
        std::string program = IW_STORED_SETTINGS_WRITER, where = folder.string(),
                    name = prefix, total = std::to_string(count), mode = "batch";
        char* argv[] = {program.data(), where.data(), name.data(), total.data(),
                        batch ? mode.data() : nullptr, nullptr};
        // The value of pid is not defined after a failed spawn, and the destructor must not signal
        // it.
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent has to give up its copy of the write end. Otherwise getline would wait
        // forever after the child's end instead of seeing the end of the output.
        close(fds[1]);
        out = fdopen(fds[0], "r");
    }
    ~Writer() {
        // Reached with a live child when a failed ASSERT leaves the test early.
        if (pid > 0) stop(SIGKILL);
        if (out) fclose(out);
    }
    bool started() const { return pid > 0 && out; }

    // The next index the writer printed in full, or no value at the end of its output.
    std::optional<int> next() {
        char* line = nullptr;
        size_t capacity = 0;
        ssize_t length = getline(&line, &capacity, out);
        std::optional<int> index;
        // A line without its newline was cut by the kill: "12" could be the start of "123", so it
        // is dropped and not taken as an index.
        if (length > 0 && line[length - 1] == '\n') index = std::atoi(line);
        free(line);
        return index;
    }
    // Every index printed from here to the end of the output.
    std::vector<int> rest() {
        // Blocks until the child's output ends, so a writer with no useful end has to be killed
        // first.
        std::vector<int> indices;
        while (auto index = next()) indices.push_back(*index);
        return indices;
    }
    // Sends `how` (0: none) and waits for the end; returns the wait status.
    int stop(int how) {
        if (how) kill(pid, how);
        int status = 0;
        waitpid(pid, &status, 0);
        // The process id may be reused after waitpid; -1 keeps the destructor from signalling it
        // again.
        pid = -1;
        return status;
    }

private:
    pid_t pid = -1;
    FILE* out = nullptr;
};

TEST_F(StoredSettingsTest, KillingTheWriterLosesNoReturnedWrite) {
    // A count of 0 lets the writer run on for up to a million keys, so it is still writing when
    // the kill comes.
    Writer writer(folder, "k", 0);
    ASSERT_TRUE(writer.started());
    std::vector<int> printed;
    while (printed.size() < 500) {
        auto index = writer.next();
        ASSERT_TRUE(index) << "the writer stopped after " << printed.size() << " keys";
        printed.push_back(*index);
    }
    int status = writer.stop(SIGKILL);
    // Confirms that the signal ended it, and not an early exit after a failed write.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // Lines left in the pipe at the kill belong to writes that had returned, so they have to be
    // found on disk too.
    for (int index : writer.rest()) printed.push_back(index);

    StoredSettings settings(log, folder);
    EXPECT_TRUE(errors().empty());
    for (size_t i = 0; i < printed.size(); ++i) {
        ASSERT_EQ(printed[i], int(i));
        ASSERT_EQ(settings.getInt(str("k", i), -1), int(i)) << "key k" << i << " was lost";
    }
}

// Each batch of the writer sets three keys of its index and deletes the previous index's
// ".last": after a kill, every index has all of its keys or none, and exactly one ".last"
// remains, that of the last batch on disk. The kill waits a little after a printed line, a
// different time each round, so that it lands inside a batch rather than just after one.
TEST_F(StoredSettingsTest, KillingTheWriterLeavesEveryBatchWholeOrAbsent) {
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(str("round ", round));
        // Each round has its own prefix, since all six use the same folder and their keys stay in
        // one database.
        std::string prefix = str("r", round, "k");
        Writer writer(folder, prefix, 0, true);
        ASSERT_TRUE(writer.started());
        int printed = 0;
        while (printed < 40) {
            auto index = writer.next();
            ASSERT_TRUE(index) << "the writer stopped after " << printed << " batches";
            ASSERT_EQ(*index, printed);
            ++printed;
        }
        // Waits 300, 1000, 1700 and so on up to 3800 microseconds.
        std::this_thread::sleep_for(std::chrono::microseconds(300 + 700 * round));
        writer.stop(SIGKILL);
        printed += int(writer.rest().size());

        StoredSettings settings(log, folder);
        EXPECT_TRUE(errors().empty());
        int lastOnDisk = -1, lastKeys = 0;
        // The writer commits before it prints, so the kill can leave a batch on disk whose index
        // never appeared. With 45 printed, 0 to 44 must be whole, while 45 and 46 may be whole or
        // absent.
        for (int i = 0; i < printed + 2; ++i) {
            std::string key = str(prefix, i);
            bool whole = settings.getInt(key + ".int", -1) == i &&
                         settings.getString(key + ".text", "") == std::to_string(i);
            bool absent = !settings.hasKey(key + ".int") && !settings.hasKey(key + ".text");
            ASSERT_TRUE(whole || absent) << "batch " << i << " landed in part";
            if (i < printed) {
                ASSERT_TRUE(whole) << "batch " << i << " returned but was lost";
            }
            if (whole) lastOnDisk = i;
            // Each batch adds its own ".last" and deletes the one before it in the same commit.
            // Two of them, or none, would mean that half of a batch took effect.
            if (settings.hasKey(key + ".last")) ++lastKeys;
        }
        ASSERT_EQ(lastKeys, 1) << "a batch landed in part";
        EXPECT_EQ(settings.getInt(str(prefix, lastOnDisk, ".last"), -1), lastOnDisk);
    }
}

// A trigger refuses one key of the batch: nothing of it reaches the disk or the memory.
TEST_F(StoredSettingsTest, RefusedBatchChangesNothingAndIsReported) {
    {
        StoredSettings settings(log, folder);
        ASSERT_TRUE(settings.commit(SettingsBatch().setInt("level", 2).setInt("coins", 5)));
    }
    // The trigger is stored in the file, so it also fires for the store's own connection. The
    // store must still accept a file that contains it.
    rawSql(file, "CREATE TRIGGER refuse BEFORE INSERT ON settings WHEN NEW.key = 'coins'"
                 " BEGIN SELECT RAISE(ABORT, 'coins refused'); END;");
    StoredSettings settings(log, folder);
    ASSERT_TRUE(settings.persistent());
    SettingsBatch batch;
    // coins comes last, so three changes precede the refused one and have to be undone: level must
    // read 2 again, not 7.
    batch.setInt("level", 7).deleteKey("israte").setString("Ratetime", "x").setInt("coins", 9);
    EXPECT_FALSE(settings.commit(batch));
    EXPECT_EQ(settings.getInt("level", 0), 2);
    EXPECT_EQ(settings.getInt("coins", 0), 5);
    EXPECT_FALSE(settings.hasKey("Ratetime"));
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("coins refused"), std::string::npos) << errors()[0];

    // The changes apply in the order they were added, so setting and then deleting level leaves it
    // absent. Without coins in the batch the trigger stays quiet.
    EXPECT_TRUE(settings.commit(SettingsBatch().setInt("level", 3).deleteKey("level")));
    EXPECT_FALSE(settings.hasKey("level"));
    StoredSettings reopened(log, folder);
    EXPECT_FALSE(reopened.hasKey("level"));
    EXPECT_EQ(reopened.getInt("coins", 0), 5);
    EXPECT_FALSE(reopened.hasKey("Ratetime"));
}

TEST_F(StoredSettingsTest, BatchWithoutADatabaseIsKeptInMemory) {
    // An empty folder path leaves the store without a file. The commit then returns false but both
    // values can be read, unlike the batch refused by a database above.
    StoredSettings settings(log, "");
    EXPECT_FALSE(settings.commit(SettingsBatch().setInt("level", 4).setString("name", "ann")));
    EXPECT_EQ(settings.getInt("level", 1), 4);
    EXPECT_EQ(settings.getString("name", ""), "ann");
    EXPECT_TRUE(SettingsBatch().empty());
    // A deletion counts as a change, so a batch that holds nothing else is not empty.
    EXPECT_FALSE(SettingsBatch().deleteKey("x").empty());
}

// Several processes open one new data folder at the same moment; each must get the file, none
// may fall back to memory only.
TEST_F(StoredSettingsTest, ProcessesOpeningANewFolderAtOnceAllGetTheFile) {
    for (int round = 0; round < 8; ++round) {
        fs::path fresh = folder / str("fresh", round);
        std::vector<std::unique_ptr<Writer>> writers;
        // All six are started before the first is read, so that they compete to create the folder
        // and the database in it.
        for (int i = 0; i < 6; ++i)
            writers.push_back(std::make_unique<Writer>(fresh, str("w", i, "_"), 1));
        for (auto& writer : writers) {
            ASSERT_TRUE(writer->started());
            EXPECT_EQ(writer->rest().size(), 1u);
            // A wait status of 0 is a normal exit with code 0. The writer exits with 1 when its
            // store is not persistent or its write fails.
            EXPECT_EQ(writer->stop(0), 0) << "round " << round;
        }
    }
}

TEST_F(StoredSettingsTest, TwoProcessesWritingAtOnceKeepEveryKey) {
    constexpr int count = 400;
    Writer a(folder, "a", count), b(folder, "b", count);
    ASSERT_TRUE(a.started() && b.started());
    // Reading a to its end does not hold up b: 400 indices take 1490 bytes with their newlines,
    // which fit in b's pipe until it is read.
    std::vector<int> fromA = a.rest(), fromB = b.rest();
    EXPECT_EQ(a.stop(0), 0);
    EXPECT_EQ(b.stop(0), 0);
    EXPECT_EQ(fromA.size(), size_t(count));
    EXPECT_EQ(fromB.size(), size_t(count));

    StoredSettings settings(log, folder);
    EXPECT_TRUE(errors().empty());
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(settings.getInt(str("a", i), -1), i);
        EXPECT_EQ(settings.getInt(str("b", i), -1), i);
    }
}

}  // namespace
}  // namespace iw
