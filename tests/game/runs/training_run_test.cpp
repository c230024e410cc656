// The training played whole, headless, by scripted runs: each order on screen in turn, the
// coins and the unlocked level in the stored settings, the vehicle selection after it, and a
// training lost by the warship's sinking that pays nothing.
#include "engine/core/world.h"
#include "engine/services/stored_settings.h"
#include "engine/ui/text.h"
#include "game/hud/radar.h"
#include "game/player/character.h"
#include "game/session/game_manager.h"
#include "game/session/health.h"
#include "game/tutorials/tutorial.h"
#include "tests/support/gameplay_run.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace iw {
namespace {

constexpr const char* kOrderText = "Levels/Level1/Hud/Training/Text";
constexpr const char* kScript = "training_complete.txt";

class TrainingRun : public test::GameplayRun {
protected:
    TrainingRun() { unlockLevel = false; }

    void start(World& world, int unlocked, int coins) {
        GameplayRun::start(world, 1, kScript, [&] {
            world.service<StoredSettings>()->setInt("level", unlocked);
            world.service<StoredSettings>()->setInt("coins", coins);
        });
    }
    // Runs to `seconds` of unscaled time, noting each order shown on the way and when the
    // congratulation first showed.
    void runTo(World& world, float seconds) {
        GameplayRun::runTo(world, seconds, [&](World& w) {
            SceneObject* o = w.scene().findPath(kOrderText);
            Text* t = o ? o->getComponent<Text>() : nullptr;
            if (!t || !o->activeInHierarchy() || (!orders.empty() && orders.back() == t->text)) return;
            orders.push_back(t->text);
            if (t->text == TutorialManager::kCompletedText) completedAt = w.time().unscaledTime;
        });
    }
    static std::string scene(World& world) { return world.service<SceneManager>()->sceneName(); }
    static int stored(World& world, const char* key, int absent) {
        return world.service<StoredSettings>()->getInt(key, absent);
    }
    static bool startsWith(const std::string& text, const std::string& prefix) {
        return text.compare(0, prefix.size(), prefix) == 0;
    }

    std::vector<std::string> orders;
    float completedAt = -1;
};

TEST_F(TrainingRun, PlayedThroughItPaysFiftyCoinsUnlocksLevelTwoAndOpensTheShop) {
    {
        World world;
        start(world, 1, 30);
        runTo(world, 2);
        // The crate is on the radar as a goal, the two ships as enemies.
        auto icon = [&](const char* path) -> std::string {
            SceneObject* o = world.scene().findPath(path);
            RadarObject* r = o ? o->getComponent<RadarObject>() : nullptr;
            return r && r->radarPrefab ? r->radarPrefab->name : "";
        };
        EXPECT_EQ(icon("Levels/Level1/AmmoCrate"), "GoalIcon");
        EXPECT_EQ(icon("Levels/Level1/Target1"), "FoeIcon");
        EXPECT_EQ(icon("Levels/Level1/Target2"), "FoeIcon");
        runTo(world, 20);
        EXPECT_EQ(world.log().count("ShipToRobot"), 1);
        EXPECT_EQ(world.log().count("RobotToShip"), 1);
        EXPECT_EQ(world.log().count("Ammo Picked"), 1);
        EXPECT_FALSE(shown(world, "Levels/Level1/AmmoCrate"));
        runTo(world, 36);
        ASSERT_GT(completedAt, 0) << "the training was not completed";
        EXPECT_EQ(world.log().count("Quest target destroyed - Target1"), 1);
        EXPECT_EQ(world.log().count("Quest target destroyed - Target2"), 1);
        ASSERT_EQ(orders.size(), 6u);
        for (int step = 0; step < 5; ++step)
            EXPECT_TRUE(startsWith(orders[step], "Training " + std::to_string(step + 1) + "/5")) << orders[step];
        EXPECT_EQ(orders.back(), TutorialManager::kCompletedText);
        EXPECT_TRUE(shown(world, "Levels/Level1/Hud/Reward"));
        EXPECT_EQ(stored(world, "coins", 0), 80);
        EXPECT_EQ(stored(world, "level", 1), 2);
        // The level flow shows no result of its own over the training's ending.
        EXPECT_FALSE(shown(world, "Canvas/LevelComplete"));
        EXPECT_FALSE(shown(world, "Canvas/LevelFailed"));
        runTo(world, completedAt + 4.9f);
        EXPECT_EQ(scene(world), "Gameplay");
        runTo(world, completedAt + 5.2f);
        EXPECT_EQ(scene(world), "VehicleSelection");
        EXPECT_EQ(stored(world, "coins", 0), 80);
        EXPECT_EQ(stored(world, "level", 1), 2);
    }
    World restarted;
    StoredSettings settings(restarted.log(), folder);
    EXPECT_EQ(settings.getInt("coins", 0), 80);
    EXPECT_EQ(settings.getInt("level", 0), 2);
}

TEST_F(TrainingRun, PlayedAgainItPaysNothingAndStillOpensTheShop) {
    World world;
    start(world, 3, 10);
    runTo(world, 36);
    ASSERT_GT(completedAt, 0);
    EXPECT_FALSE(shown(world, "Levels/Level1/Hud/Reward"));
    runTo(world, completedAt + 5.2f);
    EXPECT_EQ(scene(world), "VehicleSelection");
    EXPECT_EQ(stored(world, "coins", 0), 10);
    EXPECT_EQ(stored(world, "level", 1), 3);
}

// Nothing in the training attacks the player, but the warship can still sink (its own shells
// falling on it): then the training is lost like any level, and pays nothing for the ships
// sunk after it.
TEST_F(TrainingRun, SunkDuringTheLastLessonItIsLostAndPaysNothing) {
    World world;
    start(world, 1, 0);
    runTo(world, 24);
    ASSERT_EQ(world.log().count("Quest target destroyed - Target1"), 1);
    Character* player = Character::Instance();
    ASSERT_TRUE(player && player->myHealth);
    player->myHealth->TakeDamage(10000);
    runTo(world, 40);
    EXPECT_TRUE(shown(world, "Canvas/LevelFailed"));
    EXPECT_TRUE(GameManager::Instance().isLost());
    EXPECT_LT(completedAt, 0);
    EXPECT_TRUE(startsWith(orders.back(), "Training 5/5"));
    EXPECT_EQ(scene(world), "Gameplay");
    EXPECT_EQ(stored(world, "coins", 0), 0);
    EXPECT_EQ(stored(world, "level", 1), 1);
}

}  // namespace
}  // namespace iw
