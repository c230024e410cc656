/*
 * Covers a ship's throttle and rudder, its buoyancy, engine sound, guns and death. makeShip()
 * builds a hull whose lift comes from the FLoatObjectScript beside it, and tests without gravity
 * use it to look at one effect at a time. Tests either set AIShipController and write the input
 * record themselves, or leave it off and feed axes and buttons. They then step the world, or call
 * onPhysicsStep() directly when exactly one update is to be measured.
 */
#include "game/naval/battle_ship.h"

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"

#include "game/naval/cannon.h"
#include "game/naval/float_object_script.h"
#include "game/player/character.h"
#include "game/player/input_manager.h"
#include "tests/support/naval_world.h"

namespace iw {
namespace {

class ShipTest : public test::NavalWorld {
protected:
    // A one-tonne-free hull (mass 1) on a sea at height 0, with its balance 1 unit below deck.
    BattleShip& makeShip(Vec3 at = Vec3(0), bool gravity = true) {
        if (!gravity) physics->setGravity(Vec3(0));
        SceneObject& o = make("Ship");
        // Kept inactive until the tuning values are set, so that nothing starts with the defaults.
        o.setActive(false);
        o.transform().setPosition(at);
        auto& rb = o.addComponent<RigidBody>();
        rb.drag = 1;
        rb.angularDrag = 1;
        auto& box = o.addComponent<BoxCollider>();
        box.size = {2, 1, 6};
        o.addComponent<FLoatObjectScript>();
        auto& ship = o.addComponent<BattleShip>();
        ship.sailSpeed = 0.2f;
        ship.sailThreshold = 0.5f;
        ship.steerSpeed = 1;
        ship.steerThreshold = 0.2f;
        ship.COM = {0, -1, 0};
        o.setActive(true);
        return ship;
    }
    // Sixty steps make one second. The product is cut to a whole number, so anything shorter than
    // 1/60 s runs no step at all.
    void seconds(float s) { step(int(s * 60)); }
};

// The first update moves the factor by step time / threshold: (1/60) / 0.5 = 0.033. A threshold of
// 0.01 would give 1.67 and is capped at 1, and zero or negative thresholds give full throttle at
// once instead of a division by zero or a reversed sign.
TEST_F(ShipTest, ThrottleSmoothingFollowsItsThreshold) {
    struct Case { float threshold; float afterOneStep; };
    for (const Case& c : {Case{0, 1}, Case{-1, 1}, Case{0.5f, (1 / 60.0f) / 0.5f}, Case{0.01f, 1}}) {
        BattleShip& ship = makeShip({0, 0, 0}, false);
        ship.sailThreshold = c.threshold;
        step();
        ship.AIShipController = true;  // keep the record as the test writes it
        ship.input.vertical = 1;
        // Called directly so that exactly one update lies between the written throttle and the
        // check.
        ship.onPhysicsStep();
        EXPECT_NEAR(ship.movementFactor, c.afterOneStep, 1e-5f) << c.threshold;
        world.destroy(ship.object());
        step();
    }
}

TEST_F(ShipTest, TheRudderTurnsOnlyAShipUnderWay) {
    BattleShip& ship = makeShip({0, 0, 0}, false);
    ship.AIShipController = true;
    step();
    ship.input.horizontal = 1;
    seconds(2);
    // Two seconds of full rudder without throttle must leave the heading where it was.
    EXPECT_NEAR(angleBetween(ship.transform().forward(), axis::forward), 0, 0.01f);
    ship.input.vertical = 1;
    seconds(3);
    // Without smoothing the rudder acts in full within the single update measured below.
    ship.steerThreshold = 0;
    const Vec3 before = ship.transform().forward();
    // Sets a known speed along the present heading, so the turn does not depend on how far the
    // ship got in the three seconds before.
    ship.body()->setVelocity(ship.transform().forward() * 10.0f);
    ship.onPhysicsStep();
    EXPECT_NEAR(angleBetween(before, ship.transform().forward()), ship.steerSpeed, 0.05f);
    // For a heading of {0, 0, 1} that turns to {s, 0, c}, the y of the cross product is s, which
    // is positive exactly when the bow moves toward +x.
    EXPECT_GT(glm::cross(before, ship.transform().forward()).y, 0);  // positive turns right
}

// The hull is dropped from 2 units up with a 20 degree roll, so it must both lose its bobbing and
// come upright. Twenty seconds leave time for drag to damp the motion.
TEST_F(ShipTest, AHullFloatsAtItsWaterlineAndRightsATilt) {
    BattleShip& ship = makeShip({0, 2, 0});
    ship.transform().setRotation(angleAxis(20, axis::forward));
    seconds(20);
    // Gravity 9.81 against 9.81 * factor - 4 settles at a factor of 1.41: 0.08 below the level.
    EXPECT_NEAR(ship.transform().position().y, -0.2f * (4 / 9.81f), 0.03f);
    EXPECT_LT(angleBetween(ship.transform().up(), axis::up), 2.0f);
}

// This spot is 5000 units from the origin. If the balance point or the point of lift were mixed up
// between local and world space, the lever arm would be that long and the hull would capsize,
// which a ship at the origin cannot reveal.
TEST_F(ShipTest, AShipFarFromTheOriginStaysUpright) {
    BattleShip& ship = makeShip({4000, 0, -3000});
    seconds(10);
    EXPECT_LT(angleBetween(ship.transform().up(), axis::up), 2.0f);
    EXPECT_NEAR(ship.transform().position().y, -0.08f, 0.05f);
}

// With no depth there is no share of the band to work out, and the force must be exactly zero
// rather than infinite or not a number. Under gravity with a drag of 1 the ship falls about 9.81 x
// (1 - 0.632) = 3.6 units in the first second, hence the limit of -3.
TEST_F(ShipTest, ABandOfNoDepthLeavesTheObjectToGravity) {
    BattleShip& ship = makeShip({0, 0, 0});
    ship.floatObject->waterThreshold = 0;
    seconds(1);
    EXPECT_LT(ship.transform().position().y, -3);
    EXPECT_EQ(ship.floatObject->floatForce, Vec3(0));
}

// The band is 0.2 deep, so at this height the lift has just run out, and the down force is not
// applied either. Gravity is off so that the ship is still at 0.2 when the force is worked out
// again.
TEST_F(ShipTest, AnObjectAtTheTopOfTheBandGetsNoLift) {
    BattleShip& ship = makeShip({0, 0.2f, 0}, false);
    step();
    ship.floatObject->onPhysicsStep();
    EXPECT_FLOAT_EQ(ship.floatObject->forceFactor, 0);
    EXPECT_EQ(ship.floatObject->floatForce, Vec3(0));
}

TEST_F(ShipTest, EnginePitchFollowsTheThrottle) {
    BattleShip& ship = makeShip({0, 0, 0}, false);
    world.addService(std::make_unique<Audio>());
    auto& engine = ship.object().addComponent<AudioSource>();
    ship.shipAudio = &engine;
    // The pitch is throttle + 1, so full astern gives 0, idle gives 1 and full ahead gives 2.
    for (float throttle : {-1.0f, 0.0f, 0.5f, 1.0f}) {
        input->setAxis("Vertical", throttle);
        step(2);  // the pitch follows the throttle read in the frame before
        EXPECT_FLOAT_EQ(engine.pitch, throttle + 1);
    }
}

TEST_F(ShipTest, VolleysOnlyWhileAimingAndAfterTheInterval) {
    makeRig();
    make<InputManager>("Input");
    BattleShip& ship = makeShip({0, 0, 0}, false);
    auto& water = makeGround(0);
    water.object().layer = 4;
    SceneObject& gun = make("Gun", &ship.object());
    gun.transform().setLocalPosition({0, 2, 0});
    auto& cannon = gun.addComponent<Cannon>();
    SceneObject& shell = make("Shell");
    // The shell that serves as the model for shots stays inactive, so it does not fall or hit
    // anything itself.
    shell.setActive(false);
    cannon.cannonProjectile = &shell.addComponent<RigidBody>();
    ship.cannons = {&cannon};
    // One shell per volley makes shotsFired() count volleys.
    cannon.burstCount = 1;
    // More than three seconds pass first, so the interval is over and the refused shot below can
    // only be due to not aiming.
    step(200);
    tap("Fire1");
    EXPECT_EQ(cannon.shotsFired(), 0);
    tap("Fire2");
    step();
    EXPECT_TRUE(ship.input.aiming);
    EXPECT_EQ(InputManager::Instance()->currentInput, "Fire2");
    EXPECT_EQ(CameraManager::singelton->activeStateID, "ShipAiming");
    // Two taps follow each other within the interval and give one volley. The timer restarts with
    // that volley, which is why it is still close to zero afterwards.
    tap("Fire1");
    tap("Fire1");
    EXPECT_EQ(cannon.shotsFired(), 1);
    EXPECT_EQ(InputManager::Instance()->currentInput, "Fire1");
    EXPECT_LT(ship.timer, 0.1f);
    step(200);
    tap("Fire1");
    EXPECT_EQ(cannon.shotsFired(), 2);
}

TEST_F(ShipTest, DeathWritesItsLinesSinksAndLetsGo) {
    SceneObject& root = make("Player");
    root.setActive(false);
    auto& player = root.addComponent<Character>();
    player.currenctControllerType = "Ship";
    root.setActive(true);
    BattleShip& ship = makeShip({0, 0, 0});
    // The ship gets a parent only so that the test can see Die() detach it.
    ship.object().setParent(&root);
    step();
    // The list below is compared as a whole, so lines written during the start must be gone.
    world.log().clear();
    ship.Die();
    const auto& lines = world.log().lines();
    std::vector<std::string> texts;
    for (const auto& l : lines) texts.push_back(l.text);
    const std::vector<std::string> expected = {"Trying to call Die - BattleShip",
                                               "Die has run - BattleShip",
                                               "Die has run  Completed - BattleShip"};
    EXPECT_EQ(texts, expected);
    // Drag rises from 1 to 80, so with its buoyancy switched off the hull sinks slowly instead of
    // dropping.
    EXPECT_FLOAT_EQ(ship.body()->drag, 80);
    EXPECT_FALSE(ship.enabled());
    EXPECT_FALSE(ship.floatObject->enabled());
    EXPECT_EQ(ship.object().parent(), nullptr);
    // The object is switched off about ten seconds after the death; the extra tenth leaves a
    // margin of six steps.
    seconds(10.1f);
    EXPECT_FALSE(ship.object().activeSelf());
}

// The refused call logs its attempt and changes nothing, so the same ship can still die later. As
// an enemy it dies whatever the player's controller type is.
TEST_F(ShipTest, AnAllyOutsideAShipSceneDoesNotDie) {
    SceneObject& root = make("Player");
    root.addComponent<Character>().currenctControllerType = "Humanoid";
    BattleShip& ship = makeShip({0, 0, 0});
    step();
    ship.Die();
    EXPECT_TRUE(world.log().contains("Trying to call Die - BattleShip"));
    EXPECT_FALSE(world.log().contains("Die has run - BattleShip"));
    EXPECT_TRUE(ship.enabled());
    ship.Type = BattleShip::ShipType::Enemy;
    ship.Die();
    EXPECT_TRUE(world.log().contains("Die has run - BattleShip"));
}

}  // namespace
}  // namespace iw

namespace iw {
namespace {

// A floating ship settles within seconds where buoyancy, its weight and the down force balance,
// waterThreshold x downForce / (mass x g) below the water level, and stays there over a long
// run, at rest and under way alike.
TEST_F(ShipTest, AShipKeepsItsWaterlineOverALongRun) {
    struct Case { float throttle, rudder; const char* what; };
    for (const Case& c : {Case{0, 0, "at rest"}, Case{1, 0, "full ahead"}, Case{1, 1, "turning"}}) {
        BattleShip& ship = makeShip({0, 0, 0});
        ship.AIShipController = true;
        ship.input.vertical = c.throttle;
        ship.input.horizontal = c.rudder;
        seconds(10);
        const FLoatObjectScript& buoyancy = *ship.object().getComponent<FLoatObjectScript>();
        // The hull has a mass of 1, so mass is left out of the formula. The result is 0.2 x 4 /
        // 9.81 = 0.08.
        const float depth = buoyancy.waterThreshold * buoyancy.downForce / std::abs(physics->gravity().y);
        // The start values lie on the far side of the expected -0.08, 0 above it and -1 below, so
        // the first sample replaces both.
        float low = 0, high = -1;
        // Thirty samples ten seconds apart cover five minutes. Comparing the lowest and highest
        // catches a slow drift as well as a growing swing.
        for (int i = 0; i < 30; ++i) {
            seconds(10);
            const float y = ship.transform().position().y;
            low = std::min(low, y), high = std::max(high, y);
        }
        EXPECT_NEAR(low, -depth, 2e-3f) << c.what;
        EXPECT_NEAR(high, -depth, 2e-3f) << c.what;
        world.destroy(ship.object());
        step();
    }
}

}  // namespace
}  // namespace iw
