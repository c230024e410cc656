/*
 * Checks inverse kinematics at two levels: the two-bone solver and the direction clamp on plain
 * vectors, then hand, foot and look-at goals on an animated figure. The solver changes its chain
 * in place, so the tests compare the result with a fresh arm(). In the figure tests a Reacher
 * component copies its public fields into the Animator during each IK pass; a test therefore sets
 * those fields first, calls step(), and then reads the bones.
 */
#include "engine/anim/ik.h"
#include "tests/engine/anim/anim_fixture.h"

namespace iw {
namespace {

// isfinite is false for NaN and for both infinities, so one bad component fails the whole value.
bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(Quat q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

// An arm along +x from the origin: 0.3 m upper, 0.25 m lower, slightly bent forward.
TwoBoneChain arm() { return {{0, 0, 0}, {0.3f, 0, 0.01f}, {0.55f, 0, 0}, identity(), identity()}; }

// Where the chain's joints go when its bones turn: the bones keep their lengths.
void expectLengthsKept(const TwoBoneChain& c) {
    // A fresh arm() supplies the starting lengths, about 0.3002 and 0.2502 with the slight bend
    // counted in. A solver that reached its goal by stretching a bone would fail here.
    EXPECT_NEAR(glm::length(c.mid - c.root), glm::length(arm().mid - arm().root), 1e-4f);
    EXPECT_NEAR(glm::length(c.end - c.mid), glm::length(arm().end - arm().mid), 1e-4f);
}

TEST(TwoBoneIK, AReachableGoalIsReachedWithinAMillimetre) {
    // All lie within reach, which runs from about 0.05 (0.3 - 0.25, arm folded) to 0.55 (arm
    // straight). The goal at 0.1 tests a strongly folded arm and the one at 0.549 an almost
    // straight one.
    const Vec3 targets[] = {{0.4f, 0.1f, 0.1f}, {0, 0.5f, 0}, {-0.2f, -0.3f, 0.1f}, {0.1f, 0, 0}, {0.549f, 0, 0}};
    for (Vec3 t : targets) {
        TwoBoneChain c = arm();
        solveTwoBone(c, t, nullptr);
        EXPECT_LT(glm::length(c.end - t), 1e-3f) << t.x << " " << t.y << " " << t.z;
        expectLengthsKept(c);
        // The bones' rotations carry the joints there.
        EXPECT_LT(glm::length(c.root + c.upper * (arm().mid - arm().root) - c.mid), 1e-4f);
        // Both rotations start as identity, so they can be applied directly to the starting bone
        // vectors. The lower one is not multiplied by the upper, which means it is expressed in
        // the same space as the upper and not relative to it.
        EXPECT_LT(glm::length(c.mid + c.lower * (arm().end - arm().mid) - c.end), 1e-4f);
    }
}

TEST(TwoBoneIK, TheHintPicksTheSideTheMiddleJointBendsTo) {
    for (float side : {1.0f, -1.0f}) {
        TwoBoneChain c = arm();
        // Root and goal both lie on the x axis, so the middle joint could sit anywhere on a circle
        // around it. The hint's y decides the side. At distance 0.4 that circle has a radius of
        // about 0.19, well above the 0.05 asked for below.
        Vec3 hint{0.2f, side, 0};
        solveTwoBone(c, {0.4f, 0, 0}, &hint);
        // Multiplying by side turns the negative case positive, so one check serves both
        // directions.
        EXPECT_GT(c.mid.y * side, 0.05f);
        EXPECT_LT(glm::length(c.end - Vec3(0.4f, 0, 0)), 1e-3f);
    }
}

TEST(TwoBoneIK, AnUnreachableGoalStretchesStraightTowardItAndNoFurther) {
    const Vec3 targets[] = {{5, 0, 0}, {0, -3, 0}, {1, 1, 1}};
    for (Vec3 t : targets) {
        TwoBoneChain c = arm();
        solveTwoBone(c, t, nullptr);
        Vec3 dir = glm::normalize(t);
        // The bones add up to about 0.5504, which the tolerance of 0.001 allows for.
        EXPECT_LT(glm::length(c.end - dir * 0.55f), 1e-3f);
        // The root is the origin and dir has length 1, so the length of the cross product is the
        // middle joint's distance from the line to the goal.
        EXPECT_LT(glm::length(glm::cross(c.mid, dir)), 1e-3f);  // straight
        expectLengthsKept(c);
    }
}

TEST(TwoBoneIK, DegenerateInputStaysFinite) {
    struct Case {
        TwoBoneChain chain;
        Vec3 target;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // These inputs lead to zero lengths, undefined directions or overflow. For the last goal the
    // squared length is about 2e60, beyond the float maximum of about 3.4e38.
    const Case cases[] = {
        {arm(), {0, 0, 0}},                                          // goal on the shoulder
        {arm(), {1e-7f, 0, 0}},
        {{{0, 0, 0}, {0.3f, 0, 0}, {0.6f, 0, 0}, identity(), identity()}, {0.2f, 0.2f, 0}},  // straight
        {{{0, 0, 0}, {0, 0, 0}, {0.3f, 0, 0}, identity(), identity()}, {0.1f, 0, 0}},        // no upper bone
        {{{0, 0, 0}, {0.3f, 0, 0}, {0, 0, 0}, identity(), identity()}, {0.1f, 0, 0}},        // folded
        {arm(), {nan, 0, 0}},
        {arm(), {1e30f, 1e30f, 0}},
    };
    for (const Case& k : cases) {
        TwoBoneChain c = k.chain;
        solveTwoBone(c, k.target, nullptr);
        // Where the chain ends up is left open; the requirement is that no joint or rotation
        // becomes NaN or infinite.
        EXPECT_TRUE(finite(c.mid) && finite(c.end) && finite(c.upper) && finite(c.lower));
    }
}

TEST(ClampDirection, LimitsTheAngleAndKeepsWhatIsWithin) {
    Vec3 fwd = axis::forward;
    // This direction is 45 degrees aside, within the limit, and comes back normalized although the
    // input has length 1.41.
    EXPECT_LT(glm::length(clampDirection(fwd, {1, 0, 1}, 90) - glm::normalize(Vec3(1, 0, 1))), 1e-5f);
    // Exactly opposite to forward there is no single plane to turn in, so the angle is checked and
    // not the direction.
    Vec3 back = clampDirection(fwd, {0, 0, -1}, 90);
    EXPECT_NEAR(angleBetween(fwd, back), 90, 0.01f);
    // The input is 135 degrees away and is brought back to 60.
    EXPECT_NEAR(angleBetween(fwd, clampDirection(fwd, {1, 0, -1}, 60)), 60, 0.01f);
}

// A figure whose component sets goals in the IK pass.
class Reacher : public Component {
public:
    static constexpr const char* typeName = "Reacher";
    static void describe(TypeBuilder&) {}
    // Sets every goal anew from the fields on each pass, so a test can change a goal between steps
    // by writing a field. weight scales all goals, and lookWeight scales the look-at on top of it,
    // so the look-at can be switched off while hand and foot keep theirs.
    void onIKPass(int layer) override {
        auto* a = object().getComponent<Animator>();
        layers.push_back(layer);
        a->setIKPosition(IKGoal::RightHand, hand);
        a->setIKPositionWeight(IKGoal::RightHand, weight);
        a->setIKRotation(IKGoal::RightHand, handRotation);
        a->setIKRotationWeight(IKGoal::RightHand, weight);
        a->setIKPosition(IKGoal::LeftFoot, foot);
        a->setIKPositionWeight(IKGoal::LeftFoot, weight);
        a->setLookAtPosition(look);
        a->setLookAtWeight(weight * lookWeight, 0.5f, 1, 1, clamp);
    }
    Vec3 hand{0}, foot{0}, look{0};
    Quat handRotation = identity();
    float weight = 1, lookWeight = 1, clamp = 0;
    // Grows with each pass and is not cleared, so a comparison with a fixed list suits a test that
    // has made a single step.
    std::vector<int> layers;
};

// Layers 0 and 2 ask for an IK pass and layer 1 does not. Layer 2 has weight 0, which shows that a
// layer without influence on the pose still gets its pass.
constexpr const char* kIK = R"({"clips": "anim/clips/test.json", "parameters": [],
  "layers": [{"name": "Base", "ikPass": true, "states": [{"name": "Idle", "clip": "Raise"}]},
             {"name": "Top", "weight": 0, "states": [{"name": "Idle", "clip": "Idle"}]},
             {"name": "Hands", "weight": 0, "ikPass": true, "states": [{"name": "Idle", "clip": "Idle"}]}]})";

class AnimatorIKTest : public test::AnimWorld {
protected:
    AnimatorIKTest() { write("anim/IK.json", kIK); }
};

TEST_F(AnimatorIKTest, HandAndFootGoalsAreReachedOnEveryIKLayer) {
    SceneObject* root = nullptr;
    Animator& a = figure("IK", &root);
    // Moving the figure off the origin shows that goals are in world space: a goal taken as
    // relative to the root would miss by (2, 0, 1).
    root->transform().setPosition({2, 0, 1});
    auto& r = root->addComponent<Reacher>();
    r.hand = {2.3f, 1.2f, 1.3f};
    r.handRotation = fromEuler({0, 45, 0});
    r.foot = {1.9f, 0.2f, 1.3f};
    r.lookWeight = 0;
    step();
    EXPECT_EQ(r.layers, (std::vector<int>{0, 2}));
    EXPECT_LT(glm::length(a.boneTransform(HumanBone::RightHand)->position() - r.hand), 1e-3f);
    EXPECT_LT(test::degreesBetween(a.boneTransform(HumanBone::RightHand)->rotation(), r.handRotation), 0.05f);
    EXPECT_LT(glm::length(a.boneTransform(HumanBone::LeftFoot)->position() - r.foot), 1e-3f);
}

TEST_F(AnimatorIKTest, WeightZeroLeavesThePoseExactlyAsAnimated) {
    SceneObject* plainRoot = nullptr;
    // The reference figure has no Reacher and goes through the same steps, so any difference
    // between the two comes from the goals.
    Animator& plain = figure("IK", &plainRoot);
    SceneObject* root = nullptr;
    Animator& a = figure("IK", &root);
    auto& r = root->addComponent<Reacher>();
    r.hand = {0.3f, 1.2f, 0.3f};
    r.look = {3, 5, 1};
    r.weight = 0;
    step(3);
    for (size_t b = 0; b < skeleton->bones.size(); ++b) {
        const std::string& name = skeleton->bones[b].name;
        // Compared exactly and not within a tolerance: at weight 0 even a rounding error from
        // blending counts as a change.
        EXPECT_EQ(a.boneTransform(name)->localRotation(), plain.boneTransform(name)->localRotation()) << name;
        EXPECT_EQ(a.boneTransform(name)->localPosition(), plain.boneTransform(name)->localPosition()) << name;
    }
}

TEST_F(AnimatorIKTest, UnreachableGoalsKeepEveryBoneFinite) {
    SceneObject* root = nullptr;
    Animator& a = figure("IK", &root);
    auto& r = root->addComponent<Reacher>();
    const float inf = std::numeric_limits<float>::infinity();
    // One figure goes through all three goals, so a bad value left behind by one of them would
    // also show in the next.
    for (Vec3 goal : {Vec3(50, 1, 0), Vec3(0, 1.45f, 0), Vec3(inf, 0, 0)}) {
        r.hand = goal;
        r.foot = goal;
        r.look = goal;
        step();
        for (const auto& b : skeleton->bones) {
            Transform* t = a.boneTransform(b.name);
            EXPECT_TRUE(finite(t->localRotation()) && finite(t->position())) << b.name;
        }
    }
    // The figure has just had an infinite goal, so this also shows that a normal goal works again
    // afterwards.
    r.hand = {50, 1.45f, 0};  // far along +x from the shoulder: the arm points straight at it
    step();
    Vec3 shoulder = a.boneTransform(HumanBone::RightUpperArm)->position();
    Vec3 hand = a.boneTransform(HumanBone::RightHand)->position();
    EXPECT_NEAR(glm::length(hand - shoulder), 0.55f, 1e-3f);
    // A dot product above 0.9999 means the two directions differ by less than about 0.8 degrees.
    EXPECT_GT(glm::dot(glm::normalize(hand - shoulder), glm::normalize(r.hand - shoulder)), 0.9999f);
}

TEST_F(AnimatorIKTest, TheLookAtTurnsTheHeadToThePointWithinTheClamp) {
    struct Case {
        Vec3 look;
        float clamp;
        float expectedAngle;  // between the head's facing and the direction to the point
    };
    // With clamp 1 the head covers 90 of the 165 degrees, which leaves the expected 75. With clamp
    // 0 it reaches the point and nothing is left.
    const Case cases[] = {
        {{2, 1.6f, 3}, 0, 0},          // 34 degrees aside: reached
        {{0, 3, 1}, 0, 0},             // up and ahead
        // 165 degrees from the animated facing (the spine is turned 30 degrees): at most 90.
        {{-3, 1.6f, -3}, 1, 75},
    };
    for (const Case& c : cases) {
        SceneObject* root = nullptr;
        Animator& a = figure("IK", &root);
        auto& r = root->addComponent<Reacher>();
        // weight stays at 1, so the hand and foot goals act here too and are given points of their
        // own instead of the default (0, 0, 0).
        r.hand = {0.2f, 1.45f, 0.4f};
        r.foot = {-0.1f, 0.2f, 0};
        r.look = c.look;
        r.clamp = c.clamp;
        step();
        Transform* head = a.boneTransform(HumanBone::Head);
        Vec3 facing = head->rotation() * axis::forward;
        EXPECT_NEAR(angleBetween(facing, c.look - head->position()), c.expectedAngle, 0.5f);
        // Each case builds a new figure, so no turn of the head carries over to the next one. The
        // references a, r and head must not be used from here on.
        world.destroy(*root);
        step();
    }
}

}  // namespace
}  // namespace iw
