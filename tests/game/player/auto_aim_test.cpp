#include "game/player/auto_aim.h"

#include "game/naval/ai_battle_ship.h"
#include "game/naval/battle_ship.h"
#include "game/player/character.h"
#include "game/player/weapons.h"
#include "game/session/health.h"
#include "engine/ui/slider.h"
#include "tests/support/naval_world.h"

namespace iw {
namespace {

TEST(AutoAimWindow, LocksOnlyInsideTheWindowInFrontWithinAngleAndRange) {
    struct Case { Vec3 viewport; float angle, distance; bool locked; const char* what; };
    for (const Case& c : {
             Case{{0.5f, 0.5f, 20}, 10, 40, true, "centre"},
             Case{{0.1f, 0.2f, 20}, 50, 90, true, "every limit exactly"},
             Case{{0.9f, 0.8f, 20}, 0, 0, true, "the far corner"},
             Case{{0.95f, 0.5f, 20}, 10, 40, false, "right of the window"},
             Case{{0.05f, 0.5f, 20}, 10, 40, false, "left of the window"},
             Case{{0.5f, 0.85f, 20}, 10, 40, false, "above"},
             Case{{0.5f, 0.15f, 20}, 10, 40, false, "below"},
             Case{{0.5f, 0.5f, 20}, 51, 40, false, "51 degrees off"},
             Case{{0.5f, 0.5f, 20}, 10, 95, false, "95 units away"},
             Case{{0.5f, 0.5f, -20}, 10, 40, false, "behind the camera"},
             Case{{0.5f, 0.5f, 0}, 10, 40, false, "on the camera plane"}})
        EXPECT_EQ(auto_aim::locks(c.viewport, c.angle, c.distance), c.locked) << c.what;
}

TEST(TracerLifetime, EndsTheBurstWhereTheRayHit) {
    struct Case { float distance, speed; std::optional<float> life; };
    for (const Case& c : {Case{30, 60, 0.5f}, Case{0, 60, 0.0f}, Case{30, 0, std::nullopt}, Case{0, 0, std::nullopt}}) {
        const auto life = Weapons::tracerLifetime(c.distance, c.speed);
        ASSERT_EQ(life.has_value(), c.life.has_value()) << c.distance << " " << c.speed;
        if (life) EXPECT_FLOAT_EQ(*life, *c.life);
    }
}

class EnemyBarTest : public test::NavalWorld {
protected:
    AIBattleShip& makeShip(const char* name, BattleShip::ShipType type, float health, float left) {
        SceneObject& o = make(name);
        o.setActive(false);
        auto& h = o.addComponent<Health>();
        h.startingHealth = health;
        o.addComponent<BattleShip>().Type = type;
        auto& ai = o.addComponent<AIBattleShip>();
        o.setActive(true);
        h.currentHealth = left;
        if (left <= 0) h.isDead = true;
        return ai;
    }
};

TEST_F(EnemyBarTest, TheBarSumsTheLivingEnemiesOnly) {
    SceneObject& bar = make("Bar");
    auto& slider = bar.addComponent<Slider>();
    SceneObject& root = make("Player");
    auto& player = root.addComponent<Character>();
    player.enemyHealthSlider = &slider;
    for (AIBattleShip* ai : {&makeShip("A", BattleShip::ShipType::Enemy, 60, 30),
                             &makeShip("B", BattleShip::ShipType::Enemy, 40, 40),
                             &makeShip("Dead", BattleShip::ShipType::Enemy, 50, 0),
                             &makeShip("Ally", BattleShip::ShipType::Ally, 100, 100)})
        player.enemies.emplace_back(ai);
    player.EnemyHealthTrack();
    EXPECT_FLOAT_EQ(slider.maxValue(), 100);
    EXPECT_FLOAT_EQ(slider.value(), 70);
    player.enemies[0]->myHealth->isDead = true;
    player.enemies[1]->myHealth->isDead = true;
    player.EnemyHealthTrack();
    EXPECT_FLOAT_EQ(slider.maxValue(), 0);
    EXPECT_FLOAT_EQ(slider.normalizedValue(), 0);  // empty, not a division by zero
}

}  // namespace
}  // namespace iw
