/*
 * Drives a submarine through fake input and checks its tilt, thrust, rotor, missile reload,
 * attitude and death. makeSub() builds a hull without drag in a world without gravity, so its
 * velocity is the sum of the pushes it got. Many rules are counted per frame at 60 steps a second,
 * so the tests give exact step counts and derive the expected values from them. Loops that build a
 * new submarine for each case destroy the old one and step once before the next.
 */
#include "game/naval/submarine.h"

#include "game/player/character.h"
#include "tests/support/naval_world.h"

namespace iw {
namespace {

class SubmarineTest : public test::NavalWorld {
protected:
    // Without gravity a hull placed above the water stays there even after its useGravity is
    // switched on, so the surfaced cases do not sink back under.
    SubmarineTest() { physics->setGravity(Vec3(0)); }

    // A hull with no drag at `depth` below the water line, under `parent` when given.
    Submarine& makeSub(float depth, SceneObject* parent = nullptr) {
        SceneObject& o = make("Submarine", parent);
        o.setActive(false);
        o.transform().setLocalPosition({0, -depth, 0});
        auto& rb = o.addComponent<RigidBody>();
        rb.drag = 0;
        rb.angularDrag = 0;
        o.addComponent<BoxCollider>().size = {2, 2, 8};
        SceneObject& rotor = make("Rotor", &o);
        auto& sub = o.addComponent<Submarine>();
        sub.Rotor = &rotor.transform();
        // At pitch 1 a full stick tilts the hull one degree a frame, which the tilt cases count
        // on.
        sub.pitch = 1;
        sub.yaw = 20;
        sub.roll = 30;
        o.setActive(true);
        return sub;
    }
    // A template the launches clone: a free body switched off in the scene.
    SceneObject& makeMissile() {
        SceneObject& m = make("Missile");
        m.addComponent<RigidBody>().useGravity = false;
        m.setActive(false);
        return m;
    }
    std::vector<SceneObject*> missileObjects() {
        std::vector<SceneObject*> found;
        // Matches by name, so the inactive template is found along with its clones and the
        // expected totals are one higher than the launches.
        world.scene().visit([&](SceneObject& o) {
            if (o.name.starts_with("Missile")) found.push_back(&o);
        });
        return found;
    }
    size_t missiles() { return missileObjects().size(); }
    static float rotorTurn(const Submarine& sub) {
        // An angle between two directions never exceeds 180 degrees, so this reads a small turn
        // correctly but cannot count whole revolutions.
        return angleBetween(sub.Rotor->localRotation() * axis::right, axis::right);
    }
};

TEST_F(SubmarineTest, TiltStaysWithinTenDegreesHoweverLongTheStickIsHeld) {
    struct Case { float vertical; int frames; float tilt; };
    // Four frames of full stick give 4 degrees and eight of half stick also give 4; sixty would
    // give 60 but stop at 10 either way.
    for (const Case& c : {Case{1, 4, 4}, Case{1, 60, 10}, Case{-1, 60, -10}, Case{0.5f, 8, 4}}) {
        Submarine& sub = makeSub(5);
        input->setAxis("Vertical", c.vertical);
        step(c.frames);
        EXPECT_NEAR(sub.tilt, c.tilt, 1e-4f) << c.vertical << " for " << c.frames;
        world.destroy(sub.object());
        step();
    }
    input->setAxis("Vertical", 0);
}

TEST_F(SubmarineTest, PowerPushesOnlyAHullUnderTheSurface) {
    struct Case { float depth; bool thrust; };
    // A negative depth puts the hull above the water line, here by 3 units.
    for (const Case& c : {Case{5, true}, Case{-3, false}}) {
        Submarine& sub = makeSub(c.depth);
        input->setButton("Fire3", true);
        step(30);
        const float forward = glm::dot(sub.m_Rigibody->velocity(), sub.transform().forward());
        if (c.thrust) {
            EXPECT_TRUE(sub.underwater);
            // 30 frames of the capped thrust, each added as a velocity change.
            EXPECT_NEAR(forward, 30 * Submarine::maxSpeed, 0.5f);
            EXPECT_NEAR(sub.speed, Submarine::maxSpeed, 1e-5f);
        } else {
            EXPECT_FALSE(sub.underwater);
            EXPECT_TRUE(sub.m_Rigibody->useGravity);
            EXPECT_NEAR(forward, 0, 1e-4f);
            // In the air the held button keeps up no thrust: the first frame clamps it to the cap,
            // and the other 29 each take off 0.1 / 60, about 0.048 in all.
            EXPECT_NEAR(sub.speed, Submarine::maxSpeed - 29 * 0.1f / 60, 1e-4f);
        }
        input->setButton("Fire3", false);
        world.destroy(sub.object());
        step();
    }
}

TEST_F(SubmarineTest, WithoutPowerTheThrustDecaysAndOnlySpinsThePropeller) {
    Submarine& sub = makeSub(5);
    // The first frame clamps the starting thrust of 2 to the cap.
    step();
    EXPECT_EQ(sub.speed, Submarine::maxSpeed);
    EXPECT_NEAR(rotorTurn(sub), 21, 0.05f);
    step();
    EXPECT_NEAR(sub.speed, Submarine::maxSpeed - 0.1f / 60, 1e-5f);
    EXPECT_NEAR(length(sub.m_Rigibody->velocity()), 0, 1e-5f);
    // Seven seconds at 0.1 a second would take off 0.7, more than the capped thrust holds, so
    // exactly 0 shows that it stops there and does not go negative.
    step(7 * 60);
    EXPECT_EQ(sub.speed, 0);
    // Once the thrust is gone the rotor must keep its angle, so it is compared with itself one
    // step later.
    const Quat still = sub.Rotor->localRotation();
    step();
    EXPECT_NEAR(angleBetween(still * axis::right, sub.Rotor->localRotation() * axis::right), 0,
                1e-3f);
}

TEST_F(SubmarineTest, AMissileWaitsForTheReload) {
    Submarine& sub = makeSub(5);
    sub.misslePref = &makeMissile();
    struct Shot { float after; size_t total; };
    // The first launch also waits 3 s, counted from the submarine's start.
    for (const Shot& s : {Shot{1, 0}, Shot{2.1f, 1}, Shot{0.1f, 1}, Shot{3, 2}}) {
        step(int(s.after * 60));
        sub.LaunchMissile();
        EXPECT_EQ(missiles(), s.total + 1) << "after " << s.after;
    }
}

// The keyboard's fire key launches as the FIRE button does, with the same reload.
TEST_F(SubmarineTest, TheFireKeyLaunchesWithinTheReload) {
    Submarine& sub = makeSub(5);
    sub.misslePref = &makeMissile();
    step(int(3.1f * 60));
    // The two presses are 30 steps, half a second, apart, so the second falls inside the 3 s
    // reload and launches nothing.
    for (int press = 0; press < 2; ++press) {
        tapper->queued.push_back("Fire1");
        step(30);
    }
    EXPECT_EQ(missiles(), 2u) << "the template and one launch";
    step(3 * 60);
    tapper->queued.push_back("Fire1");
    step();
    EXPECT_EQ(missiles(), 3u);
}

TEST_F(SubmarineTest, AMissileLeavesAboveTheHullAlongItsHeadingAndIsGoneAfterTwelveSeconds) {
    Submarine& sub = makeSub(5);
    sub.misslePref = &makeMissile();
    sub.missleYfactor = 2;
    // Turned a quarter circle, so an offset or velocity taken along the world's axes instead of
    // the hull's would show.
    sub.transform().setRotation(angleAxis(90, axis::up));
    // One step more than the 3 s reload, so the launch is not refused.
    step(3 * 60 + 1);
    sub.LaunchMissile();
    auto launched = missileObjects();
    ASSERT_EQ(launched.size(), 2u);
    // The template is inactive and the clone active, which tells them apart whatever order the
    // visit returns them in.
    SceneObject* clone = launched[0]->activeSelf() ? launched[0] : launched[1];
    EXPECT_TRUE(clone->activeSelf());
    EXPECT_NEAR(distance(clone->transform().position(),
                         sub.transform().position() + sub.transform().up() * 2.0f),
                0, 1e-3f);
    EXPECT_NEAR(distance(clone->getComponent<RigidBody>()->velocity(),
                         sub.transform().forward() * sub.missleSpeed),
                0, 1e-3f);
    // A launch sets the reload count back to zero.
    EXPECT_EQ(sub.timer, 0);
    step(12 * 60 + 2);
    EXPECT_EQ(missiles(), 1u);
}

// The hull's attitude is built and written in its parent's space: a player root turned by its
// spawn point leaves a hull with the stick at rest where it is.
TEST_F(SubmarineTest, AHullUnderATurnedRootHoldsItsHeading) {
    // The unturned root is the plain case; at 90 or -135 degrees, mixing up local and world
    // rotation would swing the heading by about that much. The hull is the root's child, so
    // destroying the root is enough to clear the case.
    for (float turn : {0.0f, 90.0f, -135.0f}) {
        SceneObject& root = make("Root");
        root.transform().setRotation(angleAxis(turn, axis::up));
        Submarine& sub = makeSub(5, &root);
        const Vec3 heading = sub.transform().forward();
        step(120);
        EXPECT_NEAR(angleBetween(sub.transform().forward(), heading), 0, 0.5f) << turn;
        world.destroy(root);
        step();
    }
}

TEST_F(SubmarineTest, ASurfacedHullLevelsOutAtItsHeading) {
    Submarine& sub = makeSub(-2);
    sub.transform().setLocalEulerAngles({-10, 40, 15});
    step(240);
    const Vec3 e = sub.transform().localEulerAngles();
    // Angles may come back as 0 to 360, so a lean of -0.1 can read 359.9; taking the smaller of e
    // and 360 - e gives 0.1, the distance from level.
    EXPECT_NEAR(std::min(e.x, 360 - e.x), 0, 0.2f);
    EXPECT_NEAR(std::min(e.z, 360 - e.z), 0, 0.2f);
    EXPECT_NEAR(e.y, 40, 1.0f);
    EXPECT_EQ(sub.tilt, 0);
}

TEST_F(SubmarineTest, DieRunsOnlyInASubmarineScene) {
    struct Case { const char* form; bool runs; };
    for (const Case& c : {Case{"Ship", false}, Case{"Submarine", true}}) {
        // Cleared for each case, so that the counts below belong to one Die() call.
        world.log().clear();
        SceneObject& player = make("Player");
        player.addComponent<Character>().currenctControllerType = c.form;
        Submarine& sub = makeSub(5);
        step();
        sub.Die();
        // The attempt is logged for either form, but just the "Submarine" form goes on to the
        // second message and disables the component.
        EXPECT_EQ(world.log().count("Trying to call Die - Submarine "), 1) << c.form;
        EXPECT_EQ(world.log().count("Die has run - Submarine"), c.runs ? 1 : 0) << c.form;
        EXPECT_EQ(sub.enabled(), !c.runs) << c.form;
        world.destroy(player);
        world.destroy(sub.object());
        step();
    }
}

}  // namespace
}  // namespace iw
