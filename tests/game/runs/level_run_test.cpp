// Whole headless runs of the gameplay scene, wired as the game wires itself, driven by a
// scripted input file.
#include "app/wiring.h"
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/stored_settings.h"
#include "game/session/game_manager.h"
#include "game/session/level_manager.h"
#include "tests/support/game_world.h"

#include <gtest/gtest.h>

namespace iw {
namespace {

class LevelRun : public ::testing::Test {
protected:
    LevelRun() : folder(test::freshFolder()) {}
    ~LevelRun() override { std::filesystem::remove_all(folder); }

    // Plays `level` for `seconds` of unscaled time.
    void play(World& world, int level, float seconds) {
        world.log().setEcho(false);
        world.log().setCapture(true);
        Options opt;
        opt.headless = true;
        opt.dataDir = folder.string();
        opt.seed = 7;
        opt.inputScript = std::string(IW_TEST_FIXTURES) + "/input/dismiss_instruction.txt";
        const char* assets = std::getenv("IW_ASSETS");
        ASSERT_NE(assets, nullptr) << "run through ctest, which sets IW_ASSETS";
        registerAllTypes(world.types());
        ASSERT_EQ(addEngineServices(world, opt, assets), "");
        GameManager::Instance().CurrentLevel = level;
        ASSERT_TRUE(world.service<SceneManager>()->loadSceneNow("Gameplay"));
        while (world.time().unscaledTime < seconds) world.frame(1.0f / 60);
    }
    static bool shown(World& world, const char* path) {
        SceneObject* o = world.scene().findPath(path);
        return o && o->activeInHierarchy();
    }

    std::filesystem::path folder;
};

TEST_F(LevelRun, TheSeaTrialIsWonAndUnlocksTheNextLevel) {
    {
        World world;
        play(world, 1, 6);
        EXPECT_TRUE(shown(world, "Canvas/LevelComplete"));
        EXPECT_FALSE(shown(world, "Canvas/InstructionPanel"));
        EXPECT_EQ(world.service<StoredSettings>()->getInt("level", 0), 2);
    }
    World restarted;
    StoredSettings settings(restarted.log(), folder);
    EXPECT_EQ(settings.getInt("level", 0), 2);
}

TEST_F(LevelRun, TheTimedLevelIsLostWhenTheCountdownEnds) {
    World world;
    play(world, 2, 25);
    EXPECT_TRUE(shown(world, "Canvas/LevelFailed"));
    auto* timer = world.scene().findPath("Canvas/Timer/Text");
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(GameManager::Instance().isLost());
    EXPECT_EQ(world.service<StoredSettings>()->getInt("level", 1), 1);
}

}  // namespace
}  // namespace iw
