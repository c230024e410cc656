// Whole headless runs of the shore assault: the island's turrets and patrols destroyed by the
// ship's cannons in one scripted run, the ship sunk under their guns in another.
#include "engine/core/world.h"
#include "game/naval/enemy_ai.h"
#include "game/player/character.h"
#include "game/session/game_manager.h"
#include "tests/support/gameplay_run.h"
#include "tests/support/level_number.h"

#include <gtest/gtest.h>

namespace iw {
namespace {

using test::levelNumber;

class ShoreRun : public test::GameplayRun {
protected:
    static std::vector<EnemyAI*> turrets(World& world) {
        SceneObject* level = world.scene().findPath("Levels/LevelShore");
        return level ? level->getComponentsInChildren<EnemyAI>(true) : std::vector<EnemyAI*>{};
    }
    // The turrets' and the player's hit points, for a failed run's message.
    static std::string report(World& world) {
        std::string out;
        for (EnemyAI* t : turrets(world))
            out += str(t->object().name, ": ", t->health ? t->health->CurrentHealth() : -1.0f, " hit points, ",
                       t->object().getComponentInChildren<EnemyCannons>()->shotsFired(), " shots; ");
        if (Character* player = Character::Instance(); player && player->myHealth)
            out += str("player: ", player->myHealth->CurrentHealth());
        return out;
    }
};

TEST_F(ShoreRun, TheTurretsAreToppledByCannonFire) {
    World world;
    play(world, levelNumber("LevelShore"), "shore_shell_turrets.txt", 60);
    const bool won = shown(world, "Canvas/LevelComplete") || shown(world, "Canvas/FinalComplete");
    EXPECT_TRUE(won) << report(world);
    EXPECT_FALSE(GameManager::Instance().isLost());
    const auto all = turrets(world);
    ASSERT_EQ(all.size(), 3u);
    for (EnemyAI* t : all) {
        EXPECT_TRUE(t->dead()) << t->object().name;
        // The game stops 2 s after the last kill, and a turret takes about 6 s to fall, so
        // the last ones are seen tipping.
        EXPECT_LT(t->transform().up().y, 0.99f) << t->object().name << " should topple";
    }
    // The two patrols on the shore fall to the same shelling.
    EXPECT_EQ(world.log().count("Trying to call Die - Patrol"), 2);
    EXPECT_EQ(storedLevel(world), test::levelAfterWin(levelNumber("LevelShore")));
}

TEST_F(ShoreRun, TheShipIsSunkUnderTheTurretsGuns) {
    World world;
    play(world, levelNumber("LevelShore"), "shore_sit_under_guns.txt", 70);
    EXPECT_TRUE(shown(world, "Canvas/LevelFailed")) << report(world);
    EXPECT_TRUE(GameManager::Instance().isLost());
    Character* player = Character::Instance();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->myHealth->IsDead()) << report(world);
    EXPECT_EQ(storedLevel(world), levelNumber("LevelShore"));
    for (EnemyAI* t : turrets(world)) EXPECT_FALSE(t->dead()) << t->object().name;
    // The patrols ran to the shore and opened fire on the ship.
    EXPECT_EQ(world.log().count("Heyyyyyaaaahhhhhhh Fire In the HOLE"), 2);
}

}  // namespace
}  // namespace iw
