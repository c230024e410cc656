// The world fixture for game tests: a test world with stored settings in a fresh folder, held
// to the game's stored keys.
#pragma once

#include "engine/services/stored_settings.h"
#include "game/session/stored_keys.h"
#include "tests/support/test_world.h"

#include <filesystem>
#include <unistd.h>

namespace iw::test {

// A new empty folder under the temporary directory, unique to this process and call.
inline std::filesystem::path freshFolder() {
    auto dir = uniqueTempPath("ironwake-test");
    std::filesystem::remove_all(dir);
    return dir;
}

class GameWorld : public TestWorld {
protected:
    GameWorld() : folder(freshFolder()) {
        settings = &world.addService(std::make_unique<StoredSettings>(world.log(), folder, storedKeys()));
    }
    ~GameWorld() override {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    std::filesystem::path folder;
    StoredSettings* settings = nullptr;
};

}  // namespace iw::test
