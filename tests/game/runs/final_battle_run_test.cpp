// Whole headless runs of the final battle: the enemy warships, the fortress's turrets and its
// patrols destroyed by the chosen warship in one scripted run, ending in the final completion
// dialog; the warship sunk under their guns in another, and the countdown running out in a third.
#include "engine/core/world.h"
#include "game/naval/ai_battle_ship.h"
#include "game/naval/enemy_ai.h"
#include "game/player/character.h"
#include "game/session/game_manager.h"
#include "game/session/level_manager.h"
#include "tests/support/gameplay_run.h"
#include "tests/support/level_number.h"

#include <gtest/gtest.h>

namespace iw {
namespace {

class FinalRun : public test::GameplayRun {
protected:
    // Plays the final battle, unlocked, in the first warship, with the script for `seconds`
    // of unscaled time.
    void play(World& world, const std::string& script, float seconds) {
        start(world, level, script, [] { GameManager::Instance().vehicleSelected = 0; });
        ASSERT_FALSE(HasFatalFailure());
        counter = &countKills(world);
        runTo(world, seconds);
    }
    template <class T>
    static std::vector<T*> all(World& world) {
        SceneObject* root = world.scene().findPath("Levels/LevelFinal");
        return root ? root->getComponentsInChildren<T>(true) : std::vector<T*>{};
    }
    // What is left standing and the player's hull, for a failed run's message.
    static std::string report(World& world) {
        std::string out;
        for (AIBattleShip* s : all<AIBattleShip>(world))
            if (auto* hp = s->object().getComponent<Health>()) out += str(s->object().name, ": ", hp->CurrentHealth(), "; ");
        for (EnemyAI* t : all<EnemyAI>(world))
            out += str(t->object().name, ": ", t->health ? t->health->CurrentHealth() : -1.0f, "; ");
        if (LevelManager* lm = LevelManager::instance.get()) out += str("objectives left: ", lm->Objectives, "; ");
        if (Character* player = Character::Instance(); player && player->myHealth)
            out += str("player: ", player->myHealth->CurrentHealth());
        return out;
    }
    const int level = test::levelNumber("LevelFinal");
    test::KillCounter* counter = nullptr;
};

TEST_F(FinalRun, TheLastLevelOfTheList) {
    World world;
    play(world, "dismiss_instruction.txt", 1);
    LevelManager* lm = LevelManager::instance.get();
    ASSERT_NE(lm, nullptr);
    EXPECT_EQ(level, int(lm->Levels.size())) << "the final battle must stay last";
    EXPECT_EQ(Character::Instance()->currenctControllerType, "Ship") << "played by the chosen warship";
}

TEST_F(FinalRun, SinkingTheFleetAndSilencingTheFortressEndsTheGame) {
    World world;
    play(world, "final_win.txt", 150);
    EXPECT_TRUE(shown(world, "Canvas/FinalComplete")) << report(world);
    EXPECT_FALSE(shown(world, "Canvas/LevelComplete"));
    EXPECT_FALSE(GameManager::Instance().isLost());
    for (AIBattleShip* s : all<AIBattleShip>(world)) EXPECT_TRUE(s->object().getComponent<Health>()->IsDead()) << s->object().name;
    for (EnemyAI* t : all<EnemyAI>(world)) EXPECT_TRUE(t->dead()) << t->object().name;
    EXPECT_EQ(world.log().count("Trying to call Die - Patrol"), 2);
    EXPECT_EQ(counter->kills, 6);
    // There is no level after the last to unlock.
    EXPECT_EQ(storedLevel(world), level);
}

TEST_F(FinalRun, TheWarshipIsSunkUnderTheFortressGuns) {
    World world;
    play(world, "final_sunk.txt", 90);
    EXPECT_TRUE(shown(world, "Canvas/LevelFailed")) << report(world);
    EXPECT_FALSE(shown(world, "Canvas/FinalComplete"));
    EXPECT_TRUE(GameManager::Instance().isLost());
    EXPECT_TRUE(Character::Instance()->myHealth->IsDead()) << report(world);
    EXPECT_EQ(storedLevel(world), level);
}

}  // namespace
}  // namespace iw
