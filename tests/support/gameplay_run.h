// The fixture for headless runs of the game, wired as it wires itself, with its stored settings
// in a fresh folder of the test's own that goes at the end. A level run test plays a level by
// its number with an input script under tests/fixtures/input to a time, and reads what the run
// left on screen and in the stored settings.
#pragma once

#include "app/wiring.h"
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/stored_settings.h"
#include "game/session/game_manager.h"
#include "tests/support/assets_dir.h"
#include "tests/support/game_world.h"
#include "tests/support/kill_counter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace iw::test {

class GameplayRun : public ::testing::Test {
protected:
    GameplayRun() : folder(freshFolder()) {}
    ~GameplayRun() override {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // Wires `world` as the game wires itself for a headless run, its settings in `folder`;
    // `opt` brings the rest (seed, input script).
    void wire(World& world, Options opt) {
        world.log().setEcho(false);
        world.log().setCapture(true);
        opt.headless = true;
        opt.dataDir = folder.string();
        registerAllTypes(world.types());
        ASSERT_EQ(addEngineServices(world, opt, assetsDir()), "");
    }

    // Loads the gameplay scene on level `level`, stored as the level reached unless
    // `unlockLevel` is off. `beforeLoad` runs once the services are in place, before the scene
    // loads (to seed other settings, pick a vehicle or set a service up).
    template <class BeforeLoad>
    void start(World& world, int level, const std::string& script, BeforeLoad beforeLoad) {
        Options opt;
        opt.seed = 7;
        opt.inputScript = std::string(IW_TEST_FIXTURES) + "/input/" + script;
        wire(world, opt);
        ASSERT_FALSE(HasFatalFailure());
        if (unlockLevel) world.service<StoredSettings>()->setInt("level", level);
        beforeLoad();
        GameManager::Instance().CurrentLevel = level;
        ASSERT_TRUE(world.service<SceneManager>()->loadSceneNow("Gameplay"));
    }
    void start(World& world, int level, const std::string& script) {
        start(world, level, script, [] {});
    }

    // Runs to `seconds` of unscaled time; `watch` sees the world after every frame.
    template <class Watch>
    static void runTo(World& world, double seconds, Watch watch) {
        while (world.time().unscaledTime < seconds) {
            world.frame(1.0f / 60);
            watch(world);
        }
    }
    static void runTo(World& world, double seconds) { runTo(world, seconds, [](World&) {}); }

    // Starts the level and runs it to `seconds`; no frame runs when it did not load.
    template <class Watch>
    void play(World& world, int level, const std::string& script, double seconds, Watch watch) {
        start(world, level, script);
        if (!HasFatalFailure()) runTo(world, seconds, watch);
    }
    void play(World& world, int level, const std::string& script, double seconds) {
        play(world, level, script, seconds, [](World&) {});
    }

    // A counter of "EnemyKilled", made between the load and the first frame so it hears every kill.
    static KillCounter& countKills(World& world) {
        return world.scene().createObject("Kills").addComponent<KillCounter>();
    }

    static bool shown(World& world, std::string_view path) {
        SceneObject* o = world.scene().findPath(path);
        return o && o->activeInHierarchy();
    }
    static int storedLevel(World& world) { return world.service<StoredSettings>()->getInt("level", 1); }

    std::filesystem::path folder;
    // Off for runs of a new player's settings, or of settings the test seeds itself.
    bool unlockLevel = true;
};

}  // namespace iw::test
