/*
 * Checks when trigger pairs begin, stay and end, and which objects hear of it, by reading a
 * journal that recorders fill with lines such as "zone:enter:ball". The fixture sets a weightless
 * ball 3 m from a static trigger box; a test moves the ball by velocity or by its transform, runs
 * steps and compares the journal. Tests about the end of a pair start from ballInside(), which
 * clears the journal once the pair has begun, so only later events count. A step is 0.02 s, from
 * which the distances in the tests follow.
 */
#include "tests/engine/physics/physics_fixture.h"

namespace iw {
namespace {

using test::PhysicsRecorder;

class TriggerTest : public test::PhysicsTest {
protected:
    // A static trigger box from -1 to 1 on every axis, and a weightless ball with a body.
    void SetUp() override {
        zoneBox = &box("zone", Vec3(0), Vec3(2));
        zoneBox->isTrigger = true;
        recorder(zoneBox->object(), "zone");
        ballShape = &sphere("ball", Vec3(-3, 0, 0));
        ball = &body(*ballShape);
        ball->useGravity = false;
        recorder(ballShape->object(), "ball");
    }
    // The journal without one kind of event, in its old order. The colons on both sides make the
    // match apply to the middle field only, so an object whose name contains the hook's word is
    // not dropped. Most tests leave out "stay", which repeats every step and would swamp the order
    // of enters and exits.
    std::vector<std::string> without(const std::string& hook) const {
        std::vector<std::string> out;
        for (const auto& e : journal)
            if (e.find(":" + hook + ":") == std::string::npos) out.push_back(e);
        return out;
    }
    // Puts the ball in the zone and lets the pair begin.
    void ballInside() {
        ball->transform().setPosition(Vec3(0));
        // The enter events and the first stays fall into these steps and are wiped with the
        // journal. A test that needs to see the enter itself has to place the ball on its own.
        steps(2);
        journal.clear();
    }

    BoxCollider* zoneBox = nullptr;
    SphereCollider* ballShape = nullptr;
    RigidBody* ball = nullptr;
};

TEST_F(TriggerTest, BodyPassingThroughEntersStaysAndLeavesOnBothObjects) {
    ball->setVelocity(Vec3(5, 0, 0));
    // 70 steps at 5 m/s are 7 m: the ball goes from x = -3 to x = 4 and is clear of the zone
    // again, so the exits are in the journal too.
    steps(70);
    EXPECT_EQ(without("stay"), (std::vector<std::string>{"zone:enter:ball", "ball:enter:zone",
                                                         "zone:exit:ball", "ball:exit:zone"}));
    // In touch while the ball's centre is within 1.5 of the zone's: 0.6 s at 5 m/s.
    EXPECT_NEAR(count("zone:stay:ball"), 30, 1);
    EXPECT_EQ(count("zone:stay:ball"), count("ball:stay:zone"));
    auto firstStay = std::find(journal.begin(), journal.end(), "zone:stay:ball");
    auto enter = std::find(journal.begin(), journal.end(), "ball:enter:zone");
    // The iterators compare as positions in the journal: both objects have heard the enter before
    // either side's first stay is looked for.
    EXPECT_LT(enter, firstStay);
}

TEST_F(TriggerTest, EnterComesAtTheStepTheShapesFirstOverlap) {
    // 3 cm apart, closing by 2 cm a step; each step sees the poses the last one left.
    ball->transform().setPosition(Vec3(-1.53f, 0, 0));
    ball->setVelocity(Vec3(1, 0, 0));
    // Touch begins at x = -1.5, the box's half size plus the ball's radius. The first two steps
    // test the ball at -1.53 and -1.51, the third at -1.49.
    steps(2);
    EXPECT_TRUE(journal.empty()) << "3 cm, then 1 cm apart";
    steps(1);
    EXPECT_EQ(count("zone:enter:ball"), 1) << "1 cm deep";
}

TEST_F(TriggerTest, NoEventsWithoutARigidBodyOnEitherSide) {
    // Only the body component goes; the ball's collider stays. It is moved into the zone one step
    // later, when both colliders are static, so an overlap alone must not make a pair.
    world.destroy(*ball);
    steps(1);
    ballShape->transform().setPosition(Vec3(0));
    steps(5);
    EXPECT_TRUE(journal.empty());
}

TEST_F(TriggerTest, TriggersDoNotPushBodies) {
    ball->setVelocity(Vec3(5, 0, 0));
    // After 40 steps the ball has gone 4 m and is at x = 1, still overlapping the zone, so the
    // velocity is read while a push would show.
    steps(40);
    EXPECT_NEAR(ball->velocity().x, 5, 1e-5);
    EXPECT_NEAR(ball->velocity().y, 0, 1e-5);
}

// One way to end a running pair. The expected lines leave out the stays and are compared right
// after act, with no physics step between.
struct EndCase {
    const char* name;
    std::function<void(Collider& zone, Collider& ball)> act;
    std::vector<std::string> expected;
    friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
};

class TriggerEnds : public TriggerTest, public ::testing::WithParamInterface<EndCase> {};

// The exits must come from the call itself, not from the next step's search for overlaps. The
// three steps afterwards show that the pair was really forgotten, as a leftover would raise its
// exit a second time.
TEST_P(TriggerEnds, GoingAwayEndsThePairAtOnce) {
    ballInside();
    GetParam().act(*zoneBox, *ballShape);
    EXPECT_EQ(without("stay"), GetParam().expected);
    journal.clear();
    steps(3);
    EXPECT_TRUE(without("stay").empty()) << "no second exit, no enter";
}

// Destruction takes effect at the end of a frame; a frame of length 0 runs no physics step.
void destroyNow(SceneObject& o) {
    o.scene().world().destroy(o);
    o.scene().world().frame(0);
}
// Destroys one component and leaves its object in the scene, so recorders on that object can still
// hear the exit.
void destroyNow(Component& c) {
    World& w = c.world();
    w.destroy(c);
    w.frame(0);
}

// An object that is deactivated or destroyed does not hear its own exit; only the other side does.
// When just a collider is disabled or destroyed, both objects live on and both are told, the zone
// first.
INSTANTIATE_TEST_SUITE_P(
    Ways, TriggerEnds,
    ::testing::Values(EndCase{"DeactivatingTheBall",
                              [](Collider&, Collider& b) { b.object().setActive(false); },
                              {"zone:exit:ball"}},
                      EndCase{"DestroyingTheBall",
                              [](Collider&, Collider& b) { destroyNow(b.object()); },
                              {"zone:exit:ball"}},
                      EndCase{"DisablingTheBallCollider",
                              [](Collider&, Collider& b) { b.setEnabled(false); },
                              {"zone:exit:ball", "ball:exit:zone"}},
                      EndCase{"DisablingTheZoneCollider",
                              [](Collider& z, Collider&) { z.setEnabled(false); },
                              {"zone:exit:ball", "ball:exit:zone"}},
                      EndCase{"DeactivatingTheZone",
                              [](Collider& z, Collider&) { z.object().setActive(false); },
                              {"ball:exit:zone"}},
                      EndCase{"DestroyingTheZoneCollider",
                              [](Collider& z, Collider&) { destroyNow(z); },
                              {"zone:exit:ball", "ball:exit:zone"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriggerTest, LosingTheBodyEndsThePairAtTheNextStep) {
    ballInside();
    // Unlike the loss of a collider, this ends nothing at once: the two shapes still overlap. The
    // next step finds no body on either side and drops the pair, and both objects hear it.
    destroyNow(*ball);
    EXPECT_TRUE(without("stay").empty()) << "the collider stays, now static";
    steps(1);
    EXPECT_EQ(without("stay"), (std::vector<std::string>{"zone:exit:ball", "ball:exit:zone"}));
}

TEST_F(TriggerTest, ReplacingTheSceneEndsPairsWithoutHooks) {
    ballInside();
    world.replaceScene(world.makeScene("next"));
    EXPECT_TRUE(journal.empty());
    journal.clear();
    // A body in the new scene must still fall, which shows that the pairs dropped with the old
    // scene did not stop the simulation.
    RigidBody& faller = body(sphere("faller", Vec3(0, 5, 0)));
    steps(10);
    EXPECT_LT(faller.transform().position().y, 5);
}

TEST_F(TriggerTest, ReactivatedBallEntersAgain) {
    ballInside();
    ballShape->object().setActive(false);
    steps(2);
    ballShape->object().setActive(true);
    steps(2);
    // ballInside() cleared the first enter from the journal, so the one counted here is the second
    // entry.
    EXPECT_EQ(count("zone:enter:ball"), 1);
    EXPECT_EQ(count("ball:enter:zone"), 1);
}

TEST_F(TriggerTest, AHookThatDeactivatesTheOtherSideEndsThePairThere) {
    // The guard sits on the zone's object after the first recorder, so it runs second and
    // deactivates the ball before the ball's own hook has its turn. The ball therefore hears
    // neither enter nor exit, while both recorders on the zone get an exit for the enter they saw.
    recorder(zoneBox->object(), "guard").onEnter = [](Collider& other) {
        other.object().setActive(false);
    };
    ball->transform().setPosition(Vec3(0));
    steps(3);
    EXPECT_EQ(without("stay"), (std::vector<std::string>{"zone:enter:ball", "guard:enter:ball",
                                                         "zone:exit:ball", "guard:exit:ball"}));
}

TEST_F(TriggerTest, ColliderEnabledAgainByTheExitItRaisesStaysInTheSimulation) {
    // The hook runs inside setEnabled(false), which raises the exit, and turns the collider on
    // again before that call returns. The collider must then be registered just once: the ray has
    // to find it now and find nothing after it is destroyed.
    recorder(zoneBox->object(), "keeper").onExit = [](Collider& other) { other.setEnabled(true); };
    ballInside();
    ballShape->setEnabled(false);
    EXPECT_TRUE(ballShape->enabled());
    steps(2);
    EXPECT_EQ(count("zone:enter:ball"), 1) << "back in, so it enters again";
    ASSERT_TRUE(physics.raycast(Vec3(0, 5, 0), -axis::up, 10, kAllLayers));
    // The ray passes through the zone's top at y = 1 first, but the zone is a trigger and is not
    // reported; the ball within it is.
    EXPECT_EQ(physics.raycast(Vec3(0, 5, 0), -axis::up, 10, kAllLayers)->collider, ballShape);
    destroyNow(ballShape->object());
    steps(2);
    EXPECT_FALSE(physics.raycast(Vec3(0, 5, 0), -axis::up, 10, kAllLayers));
}

TEST_F(TriggerTest, DisabledComponentsHearNothing) {
    auto& quiet = recorder(zoneBox->object(), "quiet");
    quiet.setEnabled(false);
    ballInside();
    ball->transform().setPosition(Vec3(-3, 0, 0));
    steps(2);
    EXPECT_EQ(count("quiet:exit:ball"), 0);
    EXPECT_EQ(count("zone:exit:ball"), 1);
}

TEST_F(TriggerTest, TriggerOnABodysChildReportsToTheChildAndTheBodyObject) {
    SceneObject& car = place("car", Vec3(0, 10, 0));
    RigidBody& rb = car.addComponent<RigidBody>();
    rb.useGravity = false;
    car.addComponent<BoxCollider>();
    recorder(car, "car");
    SceneObject& sensor = make("sensor", &car);
    // The sensor rides 3 m ahead of the car, so it meets and leaves the wall before the car's own
    // box gets there. The 150 steps at 2 m/s are enough for 6 m, and the wall's centre is 5 m
    // away.
    sensor.transform().setLocalPosition(Vec3(0, 0, 3));
    auto& field = sensor.addComponent<SphereCollider>();
    field.isTrigger = true;
    recorder(sensor, "sensor");
    BoxCollider& wall = box("wall", Vec3(0, 10, 5));
    recorder(wall.object(), "wall");
    EXPECT_EQ(field.attachedRigidbody(), &rb);
    rb.setVelocity(Vec3(0, 0, 2));
    steps(150);
    EXPECT_EQ(count("sensor:enter:wall"), 1);
    EXPECT_EQ(count("car:enter:wall"), 1);
    // Events go up from the child to the body's object, but the wall is told of the sensor, the
    // collider that touched it. The solid contact of the car's box is not passed down to the
    // sensor.
    EXPECT_EQ(count("wall:enter:sensor"), 1);
    EXPECT_EQ(count("sensor:exit:wall"), 1) << "the sensor passes through";
    EXPECT_EQ(count("car:begin:wall"), 1) << "the car's own box reaches the wall later";
    EXPECT_EQ(count("wall:begin:car"), 1);
    EXPECT_EQ(count("sensor:begin:wall"), 0);
}

TEST_F(TriggerTest, KinematicTriggerSeesStaticColliders) {
    SceneObject& o = place("sweeper", Vec3(10, 0, 0));
    RigidBody& rb = o.addComponent<RigidBody>();
    rb.isKinematic = true;
    o.addComponent<SphereCollider>().isTrigger = true;
    recorder(o, "sweeper");
    BoxCollider& post = box("post", Vec3(10, 0, 3));
    recorder(post.object(), "post");
    // A kinematic body counts as the body a pair needs, even against a static collider. It is
    // moved by its transform, 25 times 0.2 m, so it sweeps from z = 0 to z = 5 and passes the post
    // at 3.
    for (int i = 0; i < 25; ++i) {
        o.transform().translate(Vec3(0, 0, 0.2f), Space::World);
        steps(1);
    }
    EXPECT_EQ(count("sweeper:enter:post"), 1);
    EXPECT_EQ(count("post:enter:sweeper"), 1);
    EXPECT_EQ(count("sweeper:exit:post"), 1);
}

TEST_F(TriggerTest, SleepingBodyInsideANewTriggerIsSeen) {
    ball->transform().setPosition(Vec3(20, 0, 0));
    // With no gravity and no velocity the ball falls asleep. The trigger is then built around it,
    // so the pair has to be found although neither side moves.
    steps(200);
    ASSERT_TRUE(ball->isSleeping());
    BoxCollider& late = box("late", Vec3(20, 0, 0), Vec3(3));
    late.isTrigger = true;
    recorder(late.object(), "late");
    steps(2);
    EXPECT_EQ(count("late:enter:ball"), 1);
}

TEST_F(TriggerTest, LayerMatrixSilencesTriggers) {
    physics.setLayerCollision(0, 7, false);
    // The ball takes the same path that gives enters, stays and exits on the default layer; only
    // the layer pair 0 and 7 is switched off.
    ballShape->object().layer = 7;
    ball->setVelocity(Vec3(5, 0, 0));
    steps(70);
    EXPECT_TRUE(journal.empty());
}

TEST_F(TriggerTest, TurningATriggerSolidEndsTheTriggerPairAndBeginsAContact) {
    ballInside();
    zoneBox->isTrigger = false;
    // Trigger pairs report enter and exit, solid contacts report begin. The same two colliders
    // change from one kind to the other, and the old pair must close before the new one opens.
    steps(2);
    EXPECT_EQ(without("stay"), (std::vector<std::string>{"zone:exit:ball", "ball:exit:zone",
                                                         "zone:begin:ball", "ball:begin:zone"}));
}

// Two triggers never report to each other: a ship's detection sphere passing over a mine or
// around a shell sets neither off, while each still reports the solid hull.
TEST_F(TriggerTest, TriggersNeverReportToEachOther) {
    SceneObject& ship = place("ship", Vec3(20, 0, 0));
    ship.addComponent<BoxCollider>().size = Vec3(2, 1, 4);
    ship.addComponent<RigidBody>().isKinematic = true;
    recorder(ship, "ship");
    // The radar is a child of the ship's body, so whatever its sphere reports reaches the ship's
    // recorder as well. That is why a single "ship:enter:shell" proves the sphere stayed silent.
    SceneObject& radar = make("radar", &ship);
    auto& sphereOfSight = radar.addComponent<SphereCollider>();
    sphereOfSight.radius = 8;
    sphereOfSight.isTrigger = true;
    recorder(radar, "radar");
    BoxCollider& mine = box("mine", Vec3(20, 0, -6));
    mine.isTrigger = true;
    recorder(mine.object(), "mine");
    SphereCollider& shellShape = sphere("shell", Vec3(20, 0, 15), 0.2f);
    shellShape.isTrigger = true;
    RigidBody& shell = body(shellShape);
    shell.useGravity = false;
    shell.setVelocity(Vec3(0, 0, -10));
    recorder(shellShape.object(), "shell");
    steps(100);  // the shell flies through the sphere, the hull and the mine in the sphere
    for (const char* self : {"radar", "mine", "shell"})
        for (const char* other : {"radar", "mine", "shell"})
            EXPECT_EQ(count(str(self, ":enter:", other)), 0) << self << " and " << other;
    EXPECT_EQ(count("shell:enter:ship"), 1) << "the shell's trigger sees the hull";
    EXPECT_EQ(count("ship:enter:shell"), 1) << "from the hull only, not from its sphere";
    journal.clear();
    // The ship moves 6.25 m in all, which takes the hull's front from z = -2 to z = -8.25 and over
    // the mine at -6. The mine has been inside the radar's sphere from the start.
    for (int i = 0; i < 25; ++i) {
        ship.transform().translate(Vec3(0, 0, -0.25f), Space::World);
        steps(1);
    }
    EXPECT_EQ(count("mine:enter:ship"), 1) << "the hull reaches the mine";
    EXPECT_EQ(count("mine:enter:radar"), 0);
    EXPECT_EQ(count("radar:enter:mine"), 0);
}

}  // namespace
}  // namespace iw
