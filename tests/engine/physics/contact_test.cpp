/*
 * Drops a ball on a static floor and checks the begin and end hooks that both sides receive. The
 * recorders attached in SetUp write to one shared journal, so its order shows which side was told
 * first, and each keeps copies of its begun contacts for a look at their fields. Several tests run
 * 60 steps until the ball has landed, clear the journal, make one change and compare what it
 * causes.
 */
#include "tests/engine/physics/physics_fixture.h"

namespace iw {
namespace {

using test::PhysicsRecorder;

class ContactTest : public test::PhysicsTest {
protected:
    // The ball's centre starts at 2 with a radius of 0.5, so it falls 1.5 m and lands after about
    // 0.55 s, or 28 steps.
    void SetUp() override {
        floor = &ground();
        floorLog = &recorder(floor->object(), "ground");
        ballShape = &sphere("ball", Vec3(0, 2, 0));
        ball = &body(*ballShape);
        ballLog = &recorder(ballShape->object(), "ball");
    }

    BoxCollider* floor = nullptr;
    PhysicsRecorder* floorLog = nullptr;
    SphereCollider* ballShape = nullptr;
    RigidBody* ball = nullptr;
    PhysicsRecorder* ballLog = nullptr;
};

TEST_F(ContactTest, LandingBeginsOneContactOnBothSidesWithPointsAndImpactSpeed) {
    steps(60);
    // The whole journal is compared, so a begin repeated during the remaining steps at rest would
    // fail here too.
    EXPECT_EQ(journal, (std::vector<std::string>{"ground:begin:ball", "ball:begin:ground"}));
    ASSERT_EQ(ballLog->begun.size(), 1u);
    const Contact& c = ballLog->begun[0];
    EXPECT_EQ(c.collider, floor);
    EXPECT_EQ(c.thisCollider, ballShape);
    EXPECT_EQ(c.rigidbody, nullptr) << "the ground is static";
    EXPECT_EQ(c.object(), &floor->object());
    ASSERT_FALSE(c.points.empty());
    EXPECT_NEAR(c.points[0].point.y, 0, 0.05f);
    EXPECT_NEAR(c.points[0].normal.y, 1, 1e-3) << "from the ground toward the ball";
    EXPECT_LT(c.points[0].separation, 0.03f) << "within the contact margin";
    // Falling 1.5 m: about sqrt(2 g h) = 5.4 m/s, downward, as the ball met the ground.
    EXPECT_NEAR(c.relativeSpeed(), std::sqrt(2 * 9.81f * 1.5f), 0.25f);
    EXPECT_LT(c.relativeVelocity.y, 0);

    // The ground gets the same contact seen from its side: the other collider and body are the
    // ball's, and the normal and the relative velocity change sign.
    ASSERT_EQ(floorLog->begun.size(), 1u);
    const Contact& g = floorLog->begun[0];
    EXPECT_EQ(g.collider, ballShape);
    EXPECT_EQ(g.rigidbody, ball);
    EXPECT_NEAR(g.points[0].normal.y, -1, 1e-3);
    EXPECT_GT(g.relativeVelocity.y, 0);
}

TEST_F(ContactTest, LiftingTheBodyOffEndsTheContact) {
    steps(60);
    journal.clear();
    ball->transform().setPosition(Vec3(0, 5, 0));
    steps(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"ground:end:ball", "ball:end:ground"}));
    journal.clear();
    // The fall is now 4.5 m and takes about 0.96 s, or 48 steps, so 90 leave time to land.
    steps(90);
    EXPECT_EQ(journal, (std::vector<std::string>{"ground:begin:ball", "ball:begin:ground"}))
        << "it lands again";
}

TEST_F(ContactTest, DestroyingTheGroundEndsTheContactForTheBall) {
    steps(60);
    journal.clear();
    world.destroy(floor->object());
    // No time passes in this frame, so the end comes from the destroy and not from bodies moving
    // apart. The ground's recorder goes with its object and writes nothing.
    world.frame(0);
    EXPECT_EQ(journal, (std::vector<std::string>{"ball:end:ground"}));
}

TEST_F(ContactTest, DisablingTheBallsColliderEndsTheContactOnBothSides) {
    steps(60);
    journal.clear();
    ballShape->setEnabled(false);
    // No step has run since setEnabled, so the hooks are called from within it.
    EXPECT_EQ(journal, (std::vector<std::string>{"ground:end:ball", "ball:end:ground"}));
}

TEST_F(ContactTest, TwoBodiesBothSeeTheOthersBody) {
    RigidBody& top = body(sphere("top", Vec3(0, 4, 0)));
    recorder(top.object(), "top");
    steps(120);
    EXPECT_EQ(count("top:begin:ball"), 1);
    EXPECT_EQ(count("ball:begin:top"), 1);
    // The ball's list also holds its contact with the ground, so the entry has to be searched for
    // by name.
    auto it = std::find_if(ballLog->begun.begin(), ballLog->begun.end(),
                           [&](const Contact& c) { return c.collider->object().name == "top"; });
    ASSERT_NE(it, ballLog->begun.end());
    EXPECT_EQ(it->rigidbody, &top);
}

TEST_F(ContactTest, RestingContactDoesNotRepeatWhileBodiesSleep) {
    steps(400);
    ASSERT_TRUE(ball->isSleeping());
    EXPECT_EQ(journal, (std::vector<std::string>{"ground:begin:ball", "ball:begin:ground"}));
}

TEST_F(ContactTest, KinematicAndStaticCollidersRaiseNoContacts) {
    SceneObject& o = place("lift", Vec3(5, 0, 0));
    o.addComponent<BoxCollider>();
    // The lift is a unit box centred at height 0, so its lower half is inside the floor. Even this
    // overlap must raise no contact.
    o.addComponent<RigidBody>().isKinematic = true;
    recorder(o, "lift");
    steps(10);
    EXPECT_EQ(count("lift:begin:ground"), 0);
    EXPECT_EQ(count("ground:begin:lift"), 0);
}

TEST_F(ContactTest, ContactOfAChildColliderReachesTheBodyObjectToo) {
    SceneObject& cart = place("cart", Vec3(5, 2, 0));
    cart.addComponent<RigidBody>();
    recorder(cart, "cart");
    BoxCollider& wheel = box("wheel", Vec3(5, 1.5f, 0), Vec3(1), &cart);
    recorder(wheel.object(), "wheel");
    steps(90);
    EXPECT_EQ(count("wheel:begin:ground"), 1);
    EXPECT_EQ(count("cart:begin:ground"), 1);
    // The cart has no collider itself and hears of the contact through its body. The ground is
    // told of the collider that touched it, the wheel.
    EXPECT_EQ(count("ground:begin:wheel"), 1);
}

}  // namespace
}  // namespace iw
