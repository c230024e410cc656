/*
 * Checks how missiles, a mine, a launcher and a straight chaser hit, blast or fly. Most tests
 * place targets, run a step, launch something and let the simulation go on at 60 steps a second
 * before reading hit points and velocities. A Ref to the flying object shows whether it was
 * destroyed, since a plain reference cannot be used after that. The launch speed and the homing
 * turn are static calculations, so tables of cases check them without any stepping.
 */
#include "game/naval/blast.h"
#include "game/naval/homing_missile.h"
#include "game/naval/launcher.h"
#include "game/naval/missile.h"

#include "engine/physics/body_2d.h"
#include "game/naval/layers.h"
#include "game/naval/object_damage_control.h"
#include "game/session/game_manager.h"
#include "game/session/health.h"
#include "tests/support/naval_world.h"

#include <cmath>

namespace iw {
namespace {

class ProjectileTest : public test::NavalWorld {
protected:
    ProjectileTest() {
        physics->setGravity(Vec3(0));
        // The outcome starts empty because the mine test needs isLost() to be false before
        // anything touches the mine.
        GameManager::Instance().GameStatus.reset();
    }
    // A target with hit points and a solid "Body" hull, standing still.
    Health& makeTarget(const char* name, Vec3 at, const char* tag = "Enemy", float health = 500) {
        SceneObject& o = make(name);
        o.setActive(false);
        o.tag = tag;
        o.layer = layers::kBody;
        o.transform().setPosition(at);
        o.addComponent<BoxCollider>().size = {2, 2, 2};
        auto& h = o.addComponent<Health>();
        // Set before the object is switched on, so the target begins with these hit points. 500 is
        // far more than one hit takes, so a repeated hit would show as a lower number instead of a
        // death.
        h.startingHealth = health;
        o.addComponent<ObjectDamageControl>();
        o.setActive(true);
        return h;
    }
    // A missile body moving at `velocity`, a small trigger.
    Missile& makeMissile(Vec3 at, Vec3 velocity) {
        SceneObject& o = make("Missile");
        o.setActive(false);
        o.transform().setPosition(at);
        auto& rb = o.addComponent<RigidBody>();
        rb.useGravity = false;
        auto& s = o.addComponent<SphereCollider>();
        s.isTrigger = true;
        s.radius = 0.3f;
        auto& m = o.addComponent<Missile>();
        o.setActive(true);
        rb.setVelocity(velocity);
        return m;
    }
    // The cast drops any fraction, so a product just under a whole number loses a step: 2.1f * 60
    // gives 125 steps, not 126.
    void seconds(float s) { step(int(s * 60)); }
};

TEST_F(ProjectileTest, ADirectHitOnAnEnemyDealsItsDamageOnceAndEndsTheMissile) {
    Health& enemy = makeTarget("Enemy", {0, 0, 5});
    Health& bystander = makeTarget("Bystander", {4, 0, 5});
    step();
    Missile& missile = makeMissile({0, 0, 0}, {0, 0, 20});
    // The Ref turns empty once the object is destroyed; `missile` itself must not be used after
    // the run.
    Ref<SceneObject> handle(&missile.object());
    seconds(1);
    // A direct hit costs 100. The bystander four units away loses nothing, so the hit sets off no
    // blast as well.
    EXPECT_FLOAT_EQ(enemy.currentHealth, 400);
    EXPECT_FLOAT_EQ(bystander.currentHealth, 500);
    EXPECT_EQ(world.log().count("Damage is taken 1"), 1);
    EXPECT_EQ(world.log().count("Damage is taken 2"), 1);
    EXPECT_FALSE(handle);
}

TEST_F(ProjectileTest, AGrazeArmsTheBlastAndAHitAfterwardsCancelsIt) {
    Health& rock = makeTarget("Rock", {0, 0, 3}, "Untagged");
    Health& enemy = makeTarget("Enemy", {0, 0, 9});
    step();
    Missile& missile = makeMissile({0, 0, 0}, {0, 0, 10});
    Ref<SceneObject> handle(&missile.object());
    // Ten seconds outlast the eight-second wait that touching the rock started, so a blast that
    // was not cancelled would have shown by now.
    seconds(10);
    // It flew through the rock into the enemy; the blast the rock armed never ran.
    EXPECT_FLOAT_EQ(enemy.currentHealth, 400);
    EXPECT_FLOAT_EQ(rock.currentHealth, 500);
    EXPECT_FALSE(handle);
}

TEST_F(ProjectileTest, ASpentMissileBlastsNoMore) {
    Health& near = makeTarget("Near", {3, 0, 0}, "Untagged");
    step();
    Missile& missile = makeMissile({0, 0, 0}, Vec3(0));
    missile.Explode();
    // No step runs between the calls, so the second one meets a missile that is spent but can
    // still be read. A second blast would leave 480 instead of 490.
    missile.Explode();
    EXPECT_TRUE(missile.spent());
    EXPECT_FLOAT_EQ(near.currentHealth, 490);
}

TEST_F(ProjectileTest, AMissThatTouchedSomethingBlastsEightSecondsLater) {
    Health& rock = makeTarget("Rock", {0, 0, 3}, "Untagged");
    Health& near = makeTarget("Near", {10, 0, 3}, "Untagged");
    Health& far = makeTarget("Far", {40, 0, 3}, "Untagged");
    step();
    Missile& missile = makeMissile({0, 0, 0}, {0, 0, 10});
    // Without drag the missile covers 0.6 s * 10 = 6 units and halts at z = 6, past the rock,
    // whose front face at z = 2 it touched after about 0.17 s.
    missile.object().getComponent<RigidBody>()->drag = 0;
    Ref<SceneObject> handle(&missile.object());
    seconds(0.6f);
    missile.object().getComponent<RigidBody>()->setVelocity(Vec3(0));  // it stops beside the rock
    // This ends at 7.6 s, before the blast that is due about 8.2 s after launch; the next wait
    // runs to 9.1 s, after it.
    seconds(7);
    EXPECT_FLOAT_EQ(rock.currentHealth, 500);
    seconds(1.5f);
    // From z = 6 the rock is 3 units away, Near about 10 and Far about 40. The first two lose the
    // same 10, so the damage does not fall off between them, and Far lies out of reach.
    EXPECT_FLOAT_EQ(rock.currentHealth, 490);
    EXPECT_FLOAT_EQ(near.currentHealth, 490);
    EXPECT_FLOAT_EQ(far.currentHealth, 500);
    EXPECT_FALSE(handle);
}

TEST_F(ProjectileTest, AMineLosesTheLevelOnceWhateverTouchesIt) {
    SceneObject& mine = make("Mine");
    mine.setActive(false);
    auto& s = mine.addComponent<SphereCollider>();
    s.isTrigger = true;
    s.radius = 2;
    auto& b = mine.addComponent<blast>();
    SceneObject& boom = make("Boom", &mine);
    // Off from the start, so that finding it active later shows the mine switched it on.
    boom.setActive(false);
    b.explosion = &boom;
    mine.setActive(true);
    Ref<SceneObject> handle(&mine);
    SceneObject& hull = make("Hull");
    hull.transform().setPosition({0, 0, 10});
    hull.addComponent<RigidBody>();
    hull.addComponent<BoxCollider>();
    step();
    EXPECT_FALSE(GameManager::Instance().isLost());
    // The hull starts 10 units out, beyond the trigger's radius of 2, and is now put at its
    // centre. It stays there for three steps, yet the message may appear just once.
    hull.transform().setPosition({0, 0, 0});
    step(3);
    EXPECT_TRUE(GameManager::Instance().isLost());
    EXPECT_TRUE(boom.activeSelf());
    EXPECT_EQ(world.log().count("If Submaine Blast "), 1);
    seconds(2.1f);
    EXPECT_FALSE(handle);
}

TEST_F(ProjectileTest, LaunchSpeedsThatAreNotRealAreRefused) {
    struct Case { float r, angle, g; std::optional<float> speed; };
    // The expected speed is sqrt(r * g / sin(2 * angle)), with g as a magnitude: 45 degrees gives
    // sqrt(98), about 9.9, and 30 degrees uses sin(60 degrees), written here in radians. Angles of
    // 0 and 90 make the sine vanish, 120 makes it negative, upward gravity makes the root
    // negative, and a range of 0 needs no speed; all of these must return nullopt.
    const float s45 = std::sqrt(10 * 9.8f);
    for (const Case& c : {Case{10, 45, -9.8f, s45}, Case{40, 30, -9.8f, std::sqrt(40 * 9.8f / std::sin(1.0471976f))},
                          Case{10, 0, -9.8f, std::nullopt}, Case{10, 90, -9.8f, std::nullopt},
                          Case{10, 120, -9.8f, std::nullopt}, Case{0, 45, -9.8f, std::nullopt},
                          Case{10, 45, 9.8f, std::nullopt}}) {
        const auto v = Launcher::launchSpeed(c.r, c.angle, c.g);
        ASSERT_EQ(v.has_value(), c.speed.has_value()) << c.r << " " << c.angle << " " << c.g;
        if (v) EXPECT_NEAR(*v, *c.speed, 1e-3f);
    }
}

TEST_F(ProjectileTest, ALauncherWaitsBeyondReachAndAlternatesWithin) {
    // The fixture turned gravity off, but an arc needs a downward pull.
    physics->setGravity({0, -9.8f, 0});
    SceneObject& bull = make("Bullseye");
    SceneObject& l = make("Launcher");
    l.setActive(false);
    auto& rb = l.addComponent<RigidBody>();
    rb.useGravity = false;
    auto& launcher = l.addComponent<Launcher>();
    launcher._bullseye = &bull.transform();
    launcher._targetRange = 10;
    launcher._angle = 45;
    l.setActive(true);
    l.transform().setPosition({60, 0, 0});  // exactly at reach: nothing happens
    step();
    EXPECT_FALSE(launcher._targetReady);
    l.transform().setPosition({0, 0, 30});
    step();
    ASSERT_TRUE(launcher._targetReady);
    const Vec3 aim = bull.transform().position();
    EXPECT_FLOAT_EQ(aim.y, 0);
    // Each axis may land on 0 or on 10 to either side, so the check holds whichever offset the
    // launcher picks.
    EXPECT_TRUE(std::abs(aim.x) == 0 || std::abs(aim.x) == 10);
    EXPECT_TRUE(std::abs(aim.z) == 0 || std::abs(aim.z) == 10);
    step();
    EXPECT_FALSE(launcher._targetReady);
    EXPECT_GT(glm::length(rb.velocity()), 0);
    EXPECT_TRUE(std::isfinite(rb.velocity().x) && std::isfinite(rb.velocity().y));
}

TEST_F(ProjectileTest, ALauncherWithNoRealArcKeepsStill) {
    SceneObject& bull = make("Bullseye");
    bull.transform().setPosition({0, 0, 20});
    SceneObject& l = make("Launcher");
    auto& rb = l.addComponent<RigidBody>();
    rb.useGravity = false;
    auto& launcher = l.addComponent<Launcher>();
    launcher._bullseye = &bull.transform();
    launcher._angle = 0;
    // Setting the flag by hand skips the targeting step, so Launch() is tested alone. An angle of
    // 0 has no launch speed; the flag must still be cleared, or the launcher would stay ready for
    // a shot it cannot make.
    launcher._targetReady = true;
    launcher.Launch();
    EXPECT_EQ(rb.velocity(), Vec3(0));
    EXPECT_FALSE(launcher._targetReady);
}

TEST_F(ProjectileTest, TheHomingTurnSwingsTheNoseTowardTheTarget) {
    struct Case { Vec3 toTarget; Vec3 spin; };
    // Each expected spin is the cross product of the nose and the direction to the target, times
    // the rate 2: forward (0,0,1) with (1,0,0) gives (0,1,0), so (0,2,0). A target dead ahead, or
    // at the missile's own position, must give zero and not a NaN.
    for (const Case& c : {Case{{1, 0, 0}, {0, 2, 0}}, Case{{-1, 0, 0}, {0, -2, 0}},
                          Case{{0, 1, 0}, {-2, 0, 0}}, Case{{0, 0, 5}, {0, 0, 0}}, Case{{0, 0, 0}, {0, 0, 0}}}) {
        const Vec3 w = HomingMissile::turnToward(axis::forward, c.toTarget, 2);
        EXPECT_NEAR(glm::length(w - c.spin), 0, 1e-5f) << c.toTarget.x << c.toTarget.y << c.toTarget.z;
    }
}

TEST_F(ProjectileTest, TheStraightChaserClosesAtItsSpeedThenFliesOn) {
    SceneObject& goal = make("Goal");
    goal.transform().setPosition({30, 0, 0});
    SceneObject& c = make("Chaser");
    auto& body = c.addComponent<Body2D>();
    body.gravityScale = 0;
    auto& chaser = c.addComponent<missileL>();
    chaser.target = &goal.transform();
    step();
    EXPECT_NEAR(c.transform().position().x, 15.0f / 60, 1e-3f);
    // 30 units at speed 15 take 120 steps, and 121 have now run, so the goal has just been
    // reached. Neither object was given a collider, so `collided` has to be set without a physics
    // contact.
    step(60 * 2);
    EXPECT_TRUE(chaser.collided);
    // The direction kept on arrival must not shrink to zero, or the chaser would stop at the goal.
    EXPECT_GT(glm::length(chaser.direction), 0);
    EXPECT_NEAR(body.velocity.x, 15, 1e-3f);  // on along the last approach, at its speed
    EXPECT_NEAR(body.velocity.y, 0, 1e-3f);
}

}  // namespace
}  // namespace iw
