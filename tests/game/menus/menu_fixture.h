// The world fixture of the menu tests: stored settings in a fresh folder, input, adverts, a
// clock set to a fixed moment, random numbers, logged web addresses and, for screens that
// load scenes, the game's scene list.
#pragma once

#include "engine/input/input.h"
#include "engine/services/adverts.h"
#include "engine/services/clock.h"
#include "engine/services/random.h"
#include "engine/services/web_address.h"
#include "tests/support/game_scenes.h"
#include "tests/support/game_world.h"

#include <sqlite3.h>

namespace iw::test {

class MenuWorld : public GameWorld {
protected:
    MenuWorld() {
        input = &world.addService(std::make_unique<Input>());
        adverts = &world.addService(std::make_unique<Adverts>());
        clock = &world.addService(std::make_unique<Clock>());
        clock->set(*DateTime::fromParts(2026, 3, 10, 10, 0, 0));
        world.addService(std::make_unique<Random>(3));
        web = &world.addService(std::make_unique<WebAddress>(WebAddress::Mode::Log));
    }

    SceneManager& withScenes() { return addGameScenes(world); }

    // From now on the settings file refuses to store `key`, as a full disk would.
    void refuseWritesOf(const std::string& key) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(settings->file().c_str(), &db), SQLITE_OK);
        std::string sql = "CREATE TRIGGER refuse BEFORE INSERT ON settings WHEN NEW.key = '" + key +
                          "' BEGIN SELECT RAISE(ABORT, 'full'); END;";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    bool logged(const std::string& line) { return countLogged(line) > 0; }
    int countLogged(const std::string& line) {
        int n = 0;
        for (const auto& l : world.log().lines()) n += l.text == line;
        return n;
    }

    Input* input = nullptr;
    Adverts* adverts = nullptr;
    Clock* clock = nullptr;
    WebAddress* web = nullptr;
};

}  // namespace iw::test
