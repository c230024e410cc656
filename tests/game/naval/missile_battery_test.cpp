/*
 * Runs missile batteries in a simulated world and checks when they fire, what they aim at and what
 * makes them stop. The fixture puts the player 40 units from the origin and keeps one inactive
 * missile as the template for launches; makeBattery() then adds an enemy with 20 hit points. Tests
 * move time on with seconds() and read launched(), or count the HomingMissile objects apart from
 * the template.
 */
#include "game/naval/missile_battery.h"

#include "game/naval/homing_missile.h"
#include "game/naval/layers.h"
#include "tests/support/enemy_world.h"

namespace iw {
namespace {

// A ship's controller as far as its hit points can tell: it counts its deaths.
struct Hull : Component, IKillable {
    static constexpr const char* typeName = "Hull";
    static void describe(TypeBuilder&) {}
    int deaths = 0;
    void Die() override { ++deaths; }
    void Revive() override {}
};

class BatteryTest : public test::EnemyWorld {
protected:
    BatteryTest() {
        physics->setGravity(Vec3(0));
        makePlayer({0, 0, 40});
        // Two objectives let one kill be told from a double count: one death leaves 1, a second
        // would leave 0.
        level->Objectives = 2;
        missile = &make("Missile");
        missile->setActive(false);
        auto& body = missile->addComponent<RigidBody>();
        body.useGravity = false;
        auto& trigger = missile->addComponent<SphereCollider>();
        trigger.isTrigger = true;
        trigger.radius = 0.3f;
        auto& homing = missile->addComponent<HomingMissile>();
        homing.speed = 15;
        homing.rotateSpeed = 3;
    }
    // A battery on a solid "Enemy" base with its own hit points.
    MissileBattery& makeBattery(Vec3 at, float interval = 2, float range = 60) {
        SceneObject& o = make("Battery");
        // Built while inactive and switched on last, so the components wake with their fields
        // already set.
        o.setActive(false);
        o.tag = "Enemy";
        o.layer = layers::kBody;
        o.transform().setPosition(at);
        o.addComponent<BoxCollider>().size = {2, 2, 2};
        health = &o.addComponent<Health>();
        health->startingHealth = 20;
        SceneObject& muzzle = make("Muzzle", &o);
        muzzle.transform().setLocalPosition({0, 3, 0});
        auto& b = o.addComponent<MissileBattery>();
        b.missile = missile;
        b.muzzle = &muzzle.transform();
        b.interval = interval;
        b.firstDelay = 1;
        b.range = range;
        o.setActive(true);
        return b;
    }
    int missilesInFlight() {
        int n = 0;
        // The template carries a HomingMissile too, so it must be left out of the count.
        for (HomingMissile* h : world.scene().findAll<HomingMissile>())
            if (&h->object() != missile) ++n;
        return n;
    }
    SceneObject* missile = nullptr;
    Health* health = nullptr;
};

// With a delay of 1 and an interval of 2 the shots fall due at 1 s and 3 s; the checks at 0.9,
// 1.1, 2.9 and 3.2 s bracket both.
TEST_F(BatteryTest, FiresAtThePlayerAfterItsFirstDelayThenAtItsInterval) {
    MissileBattery& battery = makeBattery({0, 0, 0});
    seconds(0.9f);
    EXPECT_EQ(battery.launched(), 0);
    seconds(0.2f);
    ASSERT_EQ(battery.launched(), 1);
    HomingMissile* shot = nullptr;
    for (HomingMissile* h : world.scene().findAll<HomingMissile>())
        if (&h->object() != missile) shot = h;
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->target.get(), &playerForm->transform());
    EXPECT_FALSE(missile->activeSelf());  // the template stays put
    seconds(1.8f);
    EXPECT_EQ(battery.launched(), 1);
    seconds(0.3f);
    EXPECT_EQ(battery.launched(), 2);
}

TEST_F(BatteryTest, HoldsFireWhileThePlayerIsOutOfRange) {
    MissileBattery& battery = makeBattery({0, 0, 0}, 2, 30);
    seconds(5);
    EXPECT_EQ(battery.launched(), 0);
    // Coming into range brings one shot within 1.1 s, so the five seconds of waiting neither save
    // up launches nor cost a full interval.
    movePlayer({0, 0, 25});
    seconds(1.1f);
    EXPECT_EQ(battery.launched(), 1);
}

TEST_F(BatteryTest, ItsHomingMissileReachesAPlayerOffToTheSide) {
    // The interval of 100 s keeps a second missile out of the count. The player is about 32 units
    // off, a little over 2 s at speed 15, which leaves time for the turn.
    makeBattery({0, 0, 0}, 100);
    movePlayer({25, 0, 20});
    seconds(1.1f);
    ASSERT_EQ(missilesInFlight(), 1);
    seconds(5);
    EXPECT_EQ(missilesInFlight(), 0);  // it touched the player's hull and was spent
}

TEST_F(BatteryTest, WithoutAPlayerItLooksOnceASecondAndSaysSoOnce) {
    player->object().setActive(false);
    MissileBattery& battery = makeBattery({0, 0, 0});
    seconds(3);
    EXPECT_EQ(battery.launched(), 0);
    EXPECT_EQ(world.log().count("MissileBattery Battery has no player to aim at"), 1);
    EXPECT_EQ(world.log().count("Has No Player Character Script In The Scene"), 0);
    player->object().setActive(true);  // found at the next look, fired at after the first delay
    // The next look is at most 1 s away and the first delay adds 1 s, so 2.1 s covers the worst
    // case.
    seconds(2.1f);
    EXPECT_EQ(battery.launched(), 1);
}

TEST_F(BatteryTest, DiesOnceAsOneKillAndFallsSilent) {
    MissileBattery& battery = makeBattery({0, 0, 0});
    step();
    // 25 exceeds the 20 hit points, so this hit kills; the next hit and the direct Die() must add
    // nothing.
    health->TakeDamage(25);
    health->TakeDamage(5);
    battery.Die();
    EXPECT_EQ(level->Objectives, 1);
    EXPECT_EQ(kills->kills, 1);
    EXPECT_EQ(world.log().count("Missile Battery Destroyed - Battery"), 1);
    seconds(4);
    EXPECT_EQ(battery.launched(), 0);
}

TEST_F(BatteryTest, ABatteryOnAShipStopsWhenTheShipsHitPointsRunOut) {
    SceneObject& ship = make("Ship");
    ship.setActive(false);
    auto& hull = ship.addComponent<Health>();
    hull.startingHealth = 10;
    auto& controller = ship.addComponent<Hull>();
    ship.setActive(true);
    // The rack has no Health of its own, so the hit points that silence it are those of the ship
    // above it.
    SceneObject& rack = make("Rack", &ship);
    auto& battery = rack.addComponent<MissileBattery>();
    battery.missile = missile;
    battery.interval = 1;
    battery.firstDelay = 1;
    seconds(1.1f);
    EXPECT_EQ(battery.launched(), 1);
    hull.TakeDamage(10);
    // At an interval of 1 s, three more launches would fit in here if the battery still fired.
    seconds(3);
    EXPECT_EQ(battery.launched(), 1);
    EXPECT_EQ(controller.deaths, 1);  // the ship's own controller has the death, not the rack
    EXPECT_EQ(kills->kills, 0);
}

}  // namespace
}  // namespace iw
