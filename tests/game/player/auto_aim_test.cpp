/*
 * Checks the player's aim help from its plain rules up to the shots fired. Two table tests cover
 * the pure functions for the lock window and the tracer's life. The fixtures then build on one
 * another: ships with set health, a robot with camera and crosshair, and finally a gun below the
 * robot. `AutoAiming` picks the nearest living enemy, from the character's ship list or ashore,
 * and leaves a `lockPoint` if it passes the window; the crosshair, the health bar and the gun all
 * follow from that choice.
 */
#include "game/player/auto_aim.h"

#include "game/naval/ai_battle_ship.h"
#include "game/naval/battle_ship.h"
#include "game/player/character.h"
#include "game/player/weapons.h"
#include "game/session/health.h"
#include "engine/render/particle_system.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_rect.h"
#include "tests/support/naval_world.h"

namespace iw {
namespace {

// The window runs from 0.1 to 0.9 across and from 0.2 to 0.8 up the view, with at most 50 degrees
// and 90 units, and the limits themselves still lock. The depth must be above zero: a point behind
// the camera can project to the middle of the view as well, so x and y alone are not enough.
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

// The life is distance divided by speed: 30 units at 60 a second take 0.5 seconds. A speed of zero
// gives no value, even for zero distance, and so avoids the division; a distance of zero is a real
// answer of 0.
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
    // `health` is the full amount and `left` what remains of it. The object is off while it is put
    // together, so its components start with everything in place.
    AIBattleShip& makeShip(const char* name, BattleShip::ShipType type, float health, float left) {
        SceneObject& o = make(name);
        o.setActive(false);
        auto& h = o.addComponent<Health>();
        h.startingHealth = health;
        o.addComponent<BattleShip>().Type = type;
        auto& ai = o.addComponent<AIBattleShip>();
        o.setActive(true);
        // Written after the ship is switched on, so that its start-up cannot replace the value.
        // Setting the number does not go through damage, hence the dead flag is set by hand.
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
    // The full amounts of the two living enemies are 60 + 40, and what they have left is 30 + 40.
    // The dead ship's 50 and the ally's 100 stay out of both sums.
    EXPECT_FLOAT_EQ(slider.maxValue(), 100);
    EXPECT_FLOAT_EQ(slider.value(), 70);
    // Both ships still have hit points here, so it is the flag that takes them out of the sums.
    player.enemies[0]->myHealth->isDead = true;
    player.enemies[1]->myHealth->isDead = true;
    player.EnemyHealthTrack();
    EXPECT_FLOAT_EQ(slider.maxValue(), 0);
    EXPECT_FLOAT_EQ(slider.normalizedValue(), 0);  // empty, not a division by zero
}


// A robot at the origin facing +z with the camera behind it, ships and shore targets ahead.
class AutoAimTest : public EnemyBarTest {
protected:
    AutoAimTest() {
        // Without gravity the ships and targets stay exactly where a test puts them, and positions
        // can be compared closely.
        physics->setGravity(Vec3(0));
        makeRig();
        root = &make("Player");
        // The player stays off until the character has its robot, crosshair and bar, so it does
        // not start half connected.
        root->setActive(false);
        root->addComponent<Health>().startingHealth = 100;
        robot = &make("Robot", root);
        character = &root->addComponent<Character>();
        character->submarineController = robot;
        crosshair = &make<UIRect>("Crosshair");
        character->crossHiar = &crosshair->transform();
        character->enemyHealthSlider = &make<Slider>("EnemyBar");
        root->setActive(true);
        step();
    }
    AIBattleShip& shipAt(const char* name, BattleShip::ShipType type, Vec3 at) {
        AIBattleShip& ai = makeShip(name, type, 60, 60);
        ai.transform().setPosition(at);
        // Ships are found through this list, whereas the shore targets below are never added to it
        // and are known by their tag.
        character->enemies.emplace_back(&ai);
        return ai;
    }
    Health& shoreTarget(const char* name, Vec3 at, float left = 30) {
        SceneObject& o = make(name);
        o.tag = "Enemy";
        o.transform().setPosition(at);
        auto& box = o.addComponent<BoxCollider>();
        // The box is centred two units above the object's origin, so a lock on the body can be
        // told from a lock on the origin.
        box.center = {0, 2, 0};
        auto& h = o.addComponent<Health>();
        h.startingHealth = 40;
        // The component starts in this frame; the remaining health is set only afterwards so that
        // it lasts.
        step();
        h.currentHealth = left;
        return h;
    }
    void aim() {
        // Aims directly, without running a frame, so nothing moves between placing the targets and
        // checking the lock.
        character->aiming = true;
        character->AutoAiming();
    }

    SceneObject* root = nullptr;
    SceneObject* robot = nullptr;
    Character* character = nullptr;
    UIRect* crosshair = nullptr;
};

TEST_F(AutoAimTest, LocksTheEnemyShipAheadAndAimsTheGunsAtIt) {
    shipAt("Enemy", BattleShip::ShipType::Enemy, {0, 0, 40});
    aim();
    ASSERT_TRUE(character->lockPoint.has_value());
    // The lock point lies one unit above the ship's origin.
    EXPECT_NEAR(glm::length(*character->lockPoint - Vec3(0, 1, 40)), 0, 1e-4f);
    // Only the direction is compared; both vectors are scaled to length one first.
    EXPECT_NEAR(glm::length(iw::normalizeSafe(character->direction) - iw::normalizeSafe(Vec3(0, 1, 40))), 0, 1e-4f);
    const Vec3 screen = camera->worldToScreenPoint({0, 1, 40});
    EXPECT_NEAR(crosshair->screenPivot().x, screen.x, 0.5f);
    EXPECT_NEAR(crosshair->screenPivot().y, screen.y, 0.5f);
}

TEST_F(AutoAimTest, NeverLocksAnAllyEvenWhenItIsNearest) {
    // The ally at 15 would win on distance alone, so the lock at 60 shows that allies are dropped
    // before the nearest is chosen.
    shipAt("Ally", BattleShip::ShipType::Ally, {0, 0, 15});
    shipAt("Enemy", BattleShip::ShipType::Enemy, {0, 0, 60});
    aim();
    ASSERT_TRUE(character->lockPoint.has_value());
    EXPECT_NEAR(character->lockPoint->z, 60, 1e-4f);
}

TEST_F(AutoAimTest, LocksTheNearestLivingTargetAshoreAndShowsItsHealth) {
    shipAt("Enemy", BattleShip::ShipType::Enemy, {0, 0, 60});
    // The wreck is nearest, about 12.4 units away, but dead. The battery follows at about 25.3,
    // ahead of the ship at 60.
    shoreTarget("Wreck", {3, 0, 12}, 0).isDead = true;
    shoreTarget("Battery", {-4, 0, 25}, 25);
    aim();
    ASSERT_TRUE(character->lockPoint.has_value());
    EXPECT_NEAR(glm::length(*character->lockPoint - Vec3(-4, 2, 25)), 0, 1e-4f);  // its body's centre
    EXPECT_FLOAT_EQ(character->enemyHealthSlider->maxValue(), 40);
    EXPECT_FLOAT_EQ(character->enemyHealthSlider->value(), 25);
}

TEST_F(AutoAimTest, ANearestTargetOutsideTheWindowLocksNothing) {
    struct Case { Vec3 at; const char* what; };
    for (const Case& c : {Case{{0, 0, -20}, "behind"}, Case{{40, 0, 10}, "far off to the side"},
                          Case{{0, 0, 95}, "beyond the range"}}) {
        // Ships from earlier rows remain in the scene; clearing the list leaves the new one as the
        // only candidate.
        character->enemies.clear();
        shipAt("Enemy", BattleShip::ShipType::Enemy, c.at);
        aim();
        EXPECT_FALSE(character->lockPoint.has_value()) << c.what;
        // Without a lock the crosshair returns to the middle of the screen, with the half width
        // taken as a whole number.
        EXPECT_NEAR(crosshair->screenPivot().x, float(int(camera->pixelRect().z) / 2), 0.5f) << c.what;
    }
}

TEST_F(AutoAimTest, TheShipInControlLeavesTheAimToItsCannons) {
    shipAt("Enemy", BattleShip::ShipType::Enemy, {0, 0, 40});
    // The same ship at the same place is locked in the first of these tests, so this reference
    // alone makes the difference.
    character->playerBattleship = &robot->addComponent<BattleShip>();
    aim();
    EXPECT_FALSE(character->lockPoint.has_value());
}

// A gun below the player, firing on "Fire1".
class GunTest : public AutoAimTest {
protected:
    GunTest() {
        SceneObject& g = make("Gun", robot);
        g.transform().setLocalPosition({0, 4, 0});
        gun = &g.addComponent<Weapons>();
        gun->power = 3;
        gun->fireRate = 0.1f;
        gun->bulletLife = 0.7f;
        gun->shootEffect = &make<ParticleSystem>("Tracer", &g);
        gun->shootEffect->startSpeed = 100;
        gun->impactEffect = &make<ParticleSystem>("Impact", &g);
        // Both effects are stopped here, so one that plays later was started by a shot.
        for (ParticleSystem* p : {gun->shootEffect.get(), gun->impactEffect.get()}) p->stop();
        step();
    }
    void fire(int frames, bool aiming = true) {
        character->aiming = aiming;
        // One second is well above the fire rate of 0.1, so the first frame with the button held
        // already shoots.
        gun->timer = 1;  // ready to fire
        input->setButton("Fire1", true);
        step(frames);
        input->setButton("Fire1", false);
    }
    Weapons* gun = nullptr;
};

TEST_F(GunTest, ALockedShotFiresFromTheGunAtTheTargetAndDamagesIt) {
    Health& battery = shoreTarget("Battery", {6, 0, 30}, 40);
    fire(1);
    // One shot with a power of 3 takes 40 down to 37.
    EXPECT_FLOAT_EQ(battery.currentHealth, 37);
    EXPECT_TRUE(gun->impactEffect->isPlaying());
    const Vec3 impact = gun->impactEffect->transform().position();
    EXPECT_NEAR(impact.z, 29.5f, 0.05f);  // the box's near face
    // The tracer is to die at the impact: from the gun at height 4 that is about 30.2 units, and
    // at a speed of 100 it lives about 0.3 seconds instead of the default 0.7.
    EXPECT_NEAR(gun->shootEffect->startLifetimeMultiplier(), glm::length(impact - Vec3(0, 4, 0)) / 100, 1e-3f);
}

TEST_F(GunTest, WithoutALockTheShotGoesAlongTheCameraAndMisses) {
    Health& battery = shoreTarget("Battery", {6, 0, 30}, 40);
    fire(1, false);
    EXPECT_FLOAT_EQ(battery.currentHealth, 40);
    // Nothing was hit, so the tracer keeps the full `bulletLife`.
    EXPECT_FLOAT_EQ(gun->shootEffect->startLifetimeMultiplier(), 0.7f);
    EXPECT_FALSE(gun->impactEffect->isPlaying());
}

TEST_F(GunTest, AHeldTriggerFiresAtItsRate) {
    Health& battery = shoreTarget("Battery", {6, 0, 30}, 400);
    fire(60);  // one second at 60 frames a second, a shot when more than 0.1 s gathered
    // Six frames make 0.1 seconds, which is not more than the rate, so shots come every seventh
    // frame: 1, 8, 15 and so on to 57, nine in all. The tolerance allows one shot more or less, as
    // rounding may let the sixth frame count.
    EXPECT_NEAR(battery.currentHealth, 400 - 3 * 9, 3 * 1.01f);
}

}  // namespace
}  // namespace iw
