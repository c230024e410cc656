/*
 * Checks what the game remembers and how its events travel. Preferences keeps progress in
 * StoredSettings, an SQLite file in the data folder, while GameManager holds values for the
 * running session alone. A restart is played by opening a second world or a second store on the
 * same folder, and Instance() then answers for the newer world. The Bus tests cover EventManager,
 * which calls component methods by name for a named event and needs an instance in the scene
 * before anyone subscribes.
 */
#include "game/session/event_manager.h"
#include "game/session/game_manager.h"
#include "game/session/preferences.h"
#include "tests/support/game_world.h"

#include <sqlite3.h>

namespace {

using Records = iw::test::GameWorld;

TEST_F(Records, FirstLaunchStartsFromTheDefaults) {
    Preferences& p = Preferences::Instance();
    EXPECT_EQ(p.Level(), 1);
    EXPECT_EQ(p.Coins(), 0);
    EXPECT_EQ(p.RateUs(), 1);
    EXPECT_EQ(p.isRate(), 0);
    GameManager& g = GameManager::Instance();
    EXPECT_EQ(g.CurrentLevel, 1);
    EXPECT_EQ(g.vehicleSelected, 0);
    EXPECT_FALSE(g.GameStatus.has_value());
}

TEST_F(Records, ChangingOneValueWritesAllFourKeys) {
    // This value goes straight into the store. SetCoins() writes the other keys back too, so
    // Preferences must have read the 3 first, or the save would replace it with the default 1.
    settings->setInt("level", 3);
    Preferences::Instance().SetCoins(120);
    EXPECT_EQ(settings->getInt("coins", -1), 120);
    EXPECT_EQ(settings->getInt("level", -1), 3);
    // The fallback of -1 would reveal a missing key; the default values themselves must have been
    // written.
    EXPECT_EQ(settings->getInt("rateUs", -1), 1);
    EXPECT_EQ(settings->getInt("israte", -1), 0);
}

// The disk refuses the last of the four keys: the record on disk stays the previous one whole.
TEST_F(Records, ARefusedSaveLeavesThePreviousRecordWhole) {
    Preferences::Instance().SetLevel(2);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(settings->file().c_str(), &db), SQLITE_OK);
    // A second connection plants a trigger that refuses one key. ABORT undoes just the statement
    // it stops, so the level written before it stays at 2 only if the store saves the keys as one
    // unit.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse BEFORE INSERT ON settings"
                           " WHEN NEW.key = 'rateUs' BEGIN SELECT RAISE(ABORT, 'full'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    Preferences::Instance().SetLevel(3);
    // A fresh store reads the file itself, so the check does not rest on values that the first
    // store holds in memory.
    iw::StoredSettings reopened(world.log(), folder);
    EXPECT_EQ(reopened.getInt("level", -1), 2);
    EXPECT_EQ(settings->getInt("level", -1), 2) << "memory and disk must agree";
}

// The key and stored value are the input; the rest is what Preferences must then report and
// whether the log mentions a correction.
struct StoredRange {
    const char* key;
    int stored;
    int level, coins;
    bool logged;
};

TEST_F(Records, ALevelBelowOneAndDebtReadAsTheirLowestValues) {
    // The smallest int is written as a subtraction because 2147483648 does not fit an int, and the
    // minus sign would apply only afterwards.
    const StoredRange cases[] = {
        {"level", 0, 1, 0, true},      {"level", -5, 1, 0, true},
        {"level", 1, 1, 0, false},     {"level", 7, 7, 0, false},
        {"coins", -1, 1, 0, true},     {"coins", -2147483647 - 1, 1, 0, true},
        {"coins", 0, 1, 0, false},     {"coins", 30, 1, 30, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(iw::str(c.key, " = ", c.stored));
        // Without this, the 7 from the last level row would still be there for the coins rows,
        // which expect level 1.
        settings->deleteAll();
        settings->setInt(c.key, c.stored);
        // A new world makes Preferences load again from the file, where the value is checked.
        iw::World next;
        next.log().setEcho(false);
        next.log().setCapture(true);
        next.addService(std::make_unique<iw::StoredSettings>(next.log(), folder, storedKeys()));
        EXPECT_EQ(Preferences::Instance().Level(), c.level);
        EXPECT_EQ(Preferences::Instance().Coins(), c.coins);
        int lowest = std::string_view(c.key) == "level" ? 1 : 0;
        // Comparing with the flag also checks the other direction: a value in range must not be
        // logged.
        EXPECT_EQ(next.log().contains(iw::str("stored ", c.key, " ", c.stored, " is below ",
                                              lowest, "; reading it as ", lowest)),
                  c.logged);
    }
}

// Every key the game writes must load again without the file counting as damaged.
TEST_F(Records, EveryKeyTheGameWritesLoadsAgain) {
    iw::SettingsBatch all;
    for (const char* key : {"level", "coins", "rateUs", "israte", "Vehicle1", "Vehicle9",
                            "isFirstTime", "olddateyear", "olddatemonth", "olddateday",
                            "olddatehour", "olddateminit", "olddatesec", "continuesDaysPlaying",
                            "NO_OF_TIMES_PLAYED", "RATING_RESPONSE", "graphicsQuality", "muted",
                            "leftHanded", "musicVolume", "effectsVolume", "lookSensitivity"})
        all.setInt(key, 1);
    // musicVolume is already in the batch as the number 1. The later text replaces it, so 0.8 is
    // what must come back.
    all.setString("Ratetime", "12/25/2026 10:00:00 AM").setString("musicVolume", "0.8");
    ASSERT_TRUE(settings->commit(all));
    // Passing the key list makes the store report any key that is not on it, so a key missing from
    // storedKeys() fails the last check.
    iw::StoredSettings reopened(world.log(), folder, storedKeys());
    EXPECT_EQ(reopened.getInt("Vehicle9", 0), 1);
    EXPECT_EQ(reopened.getString("musicVolume", ""), "0.8");
    EXPECT_FALSE(world.log().contains("is not one the game stores"));
}

TEST_F(Records, ProgressSurvivesARestartAndTheSessionDoesNot) {
    Preferences::Instance().SetLevel(4);
    GameManager::Instance().CurrentLevel = 4;
    {
        iw::World next;  // a new process on the same data folder
        next.addService(std::make_unique<iw::StoredSettings>(next.log(), folder));
        EXPECT_EQ(Preferences::Instance().Level(), 4);
        EXPECT_EQ(GameManager::Instance().CurrentLevel, 1);
    }
}

// The reset reaches beyond the values of Preferences: keys that other parts of the game keep, such
// as Vehicle2, must go as well.
TEST_F(Records, ResetClearsEveryKeyAndReturnsToDefaults) {
    settings->setInt("Vehicle2", 1);
    settings->setString("Ratetime", "12/25/2026 10:00:00 AM");
    Preferences::Instance().SetLevel(5);
    Preferences::Instance().Reset();
    EXPECT_EQ(Preferences::Instance().Level(), 1);
    EXPECT_FALSE(settings->hasKey("Vehicle2"));
    EXPECT_FALSE(settings->hasKey("Ratetime"));
}

// Subscribes while enabled, as every listener of the game does.
struct Listener : iw::Component {
    static constexpr const char* typeName = "Listener";
    // EventManager finds the handler by this text, so a method left out here cannot be subscribed.
    static void describe(iw::TypeBuilder& t) { t.method("OnEnemyKilled", &Listener::OnEnemyKilled); }
    std::string name;
    // Must be set before an event arrives, because the handler writes through it unchecked.
    std::vector<std::string>* log = nullptr;
    void onEnable() override { EventManager::StartListening("EnemyKilled", *this, "OnEnemyKilled"); }
    void onDisable() override { EventManager::StopListening("EnemyKilled", *this, "OnEnemyKilled"); }
    void OnEnemyKilled() { log->push_back(name); }
};

class Bus : public iw::test::TestWorld {
protected:
    Listener& listener(const std::string& name) {
        auto& o = make(name);
        // Activation runs onEnable, which subscribes, so the name and journal are filled in first.
        // The order of calls to this helper is therefore the order of subscription.
        o.setActive(false);
        auto& l = o.addComponent<Listener>();
        l.name = name;
        l.log = &journal;
        o.setActive(true);
        return l;
    }
};

TEST_F(Bus, HandlersRunInSubscriptionOrderAndStopWhenUnsubscribed) {
    make<EventManager>("bus");
    auto& a = listener("A");
    listener("B");
    EventManager::TriggerEvent("EnemyKilled");
    EXPECT_EQ(journal, (std::vector<std::string>{"A", "B"}));
    // Disabling runs onDisable, which unsubscribes A. The next kill reaches B alone, and
    // AllyKilled has no handler at all.
    a.setEnabled(false);
    EventManager::StopListening("EnemyKilled", a, "OnEnemyKilled");  // never there: no change
    EventManager::TriggerEvent("EnemyKilled");
    EventManager::TriggerEvent("AllyKilled");
    EXPECT_EQ(journal, (std::vector<std::string>{"A", "B", "B"}));
}

TEST_F(Bus, TheSameHandlerTwiceRunsTwiceAndDestroyedHandlersNever) {
    make<EventManager>("bus");
    auto& a = listener("A");
    // onEnable has already subscribed this method once; the bus keeps both entries and calls both.
    EventManager::StartListening("EnemyKilled", a, "OnEnemyKilled");
    EventManager::TriggerEvent("EnemyKilled");
    EXPECT_EQ(journal.size(), 2u);
    // Destroyed without unsubscribing: the bus must not call it.
    EventManager::StartListening("EnemyKilled", a, "OnEnemyKilled");
    // Deactivating unsubscribes through onDisable. Subscribing again while inactive leaves an
    // entry that no later onDisable removes, so the bus still holds it when the object is
    // destroyed.
    a.object().setActive(false);
    EventManager::StartListening("EnemyKilled", a, "OnEnemyKilled");
    iw::destroy(a.object());
    step();
    EventManager::TriggerEvent("EnemyKilled");
    EXPECT_EQ(journal.size(), 2u);
}

// Both the subscription in onEnable and the trigger run without a bus, and neither may crash.
TEST_F(Bus, WithoutABusNothingHappensButTheLogLine) {
    listener("A");
    EventManager::TriggerEvent("EnemyKilled");
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(world.log().contains("No EventManager In The Scene"));
}

TEST_F(Bus, SubscribingAMethodTheListenerLacksIsAProgrammingError) {
    make<EventManager>("bus");
    auto& a = listener("A");
    // The name lacks an l, so it matches no exposed method. EXPECT_DEATH runs the call in a child
    // process and compares its error output with the text.
    EXPECT_DEATH(EventManager::StartListening("EnemyKilled", a, "OnEnemyKiled"),
                 "a method its type exposes");
}

}  // namespace
