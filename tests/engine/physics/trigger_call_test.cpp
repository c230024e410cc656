/*
 * Flies tagged balls through a trigger box and counts in the fixture's journal how often the named
 * method ran. A test sets up a recorder and a zone that points to it, then calls sendThrough(),
 * which also runs the physics steps, so the journal can be read as soon as it returns. The last
 * tests read the log and the binding check instead.
 */
#include "engine/physics/trigger_call.h"
#include "tests/engine/physics/physics_fixture.h"

namespace iw {
namespace {

class TriggerCalls : public test::PhysicsTest {
protected:
    // The roots are copied first, so the loop does not walk a list that destroy() may change. The
    // step lets the destruction take effect before the next case builds its own zone in the same
    // place.
    void clearScene() {
        for (SceneObject* root : std::vector<SceneObject*>(world.scene().roots())) destroy(*root);
        step();
    }
    TriggerCall& zone(SceneObject* target, const std::string& method) {
        BoxCollider& zoneBox = box("Zone", Vec3(0), Vec3(2));
        zoneBox.isTrigger = true;
        auto& call = zoneBox.object().addComponent<TriggerCall>();
        if (target) call.target = Ref<SceneObject>(*target);
        call.method = method;
        return call;
    }
    // A weightless ball that passes through the zone.
    void sendThrough(const std::string& tag) {
        // At 10 m/s, 60 steps of 0.02 s carry the ball 12 m, from x = -3 to x = 9, well past the
        // zone's far side at 1. Each call adds a new ball.
        SphereCollider& ball = sphere("Ball", Vec3(-3, 0, 0));
        ball.object().tag = tag;
        RigidBody& b = body(ball);
        b.useGravity = false;
        b.setVelocity(Vec3(10, 0, 0));
        steps(60);
    }
    test::Recorder& recorder(const std::string& label) {
        auto& r = make<test::Recorder>(label);
        r.label = label;
        r.journal = &journal;
        return r;
    }
    int pings(const std::string& label) const {
        return int(std::count(journal.begin(), journal.end(), label + ":Ping"));
    }
};

TEST_F(TriggerCalls, ATaggedColliderEnteringCallsTheTargetOnce) {
    struct Case {
        std::string tag;
        bool once;
        int entries;
        int calls;
    } cases[] = {{"Player", true, 1, 1}, {"Player", true, 2, 1}, {"Player", false, 2, 2}, {"Enemy", true, 1, 0}};
    // The zone is given no tag, so the rows show its default: Player fires it and Enemy does not.
    // With once set, a second Player adds no call; without it, two entries give two.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tag << " once " << c.once << " entries " << c.entries);
        journal.clear();
        auto& target = recorder("Target");
        auto& call = zone(&target.object(), "Ping");
        call.once = c.once;
        for (int i = 0; i < c.entries; ++i) sendThrough(c.tag);
        EXPECT_EQ(pings("Target"), c.calls);
        EXPECT_EQ(call.fired(), c.calls > 0);
        clearScene();
    }
}

TEST_F(TriggerCalls, WithoutATargetItCallsItsOwnObject) {
    auto& call = zone(nullptr, "Ping");
    auto& self = call.object().addComponent<test::Recorder>();
    self.label = "Self";
    self.journal = &journal;
    sendThrough("Player");
    EXPECT_EQ(pings("Self"), 1);
}

TEST_F(TriggerCalls, AMethodNobodyHasIsReported) {
    auto& target = recorder("Target");
    zone(&target.object(), "Pong");
    sendThrough("Player");
    EXPECT_TRUE(world.log().contains("TriggerCall on Zone: nothing on Target has a method \"Pong\""));
}

TEST_F(TriggerCalls, ItsMethodIsCheckedBeforeAnythingEnters) {
    auto& target = recorder("Target");
    EXPECT_EQ(zone(&target.object(), "Ping").checkBindings(), "");
    // The check returns the bare complaint, without the "TriggerCall on Zone:" that the log puts
    // before it; an empty string means the method was found.
    EXPECT_EQ(zone(&target.object(), "Pong").checkBindings(),
              "nothing on Target has a method \"Pong\"");
    EXPECT_TRUE(journal.empty());
}

}  // namespace
}  // namespace iw
