/*
 * Checks what rays and spheres find in a small, fixed scene: which collider is reported, at what
 * distance, and how layer masks and trigger flags filter the result. The base fixture lays four
 * boxes along +z, and most tests query that row, while the tests that need a compound body or a
 * collider around the ray's origin build their own objects well away from it. Parameterized suites
 * run one query body over a table of masks, spheres or shapes. Expected distances follow from the
 * box sizes, so moving a box in the fixture means recomputing numbers in many tests.
 */
#include "tests/engine/physics/physics_fixture.h"

#include <stdexcept>

namespace iw {
namespace {

class QueryTest : public test::PhysicsTest {
protected:
    // Along +z from the origin: a box at z = 5 (layer 0), a body box at z = 10 (layer 8),
    // a box at z = 15 on "Ignore Raycast", a trigger at z = 3 (layer 0).
    void SetUp() override {
        // A box without a given size is a unit cube, so this one fills z = 4.5 to 5.5 and a ray
        // from the origin meets it after 4.5.
        near = &box("near", Vec3(0, 0, 5));
        BoxCollider& mid = box("mid", Vec3(0, 0, 10));
        mid.object().layer = 8;
        midBody = &body(mid);
        // Kinematic, so gravity does not pull the box out of the row in tests that step the
        // simulation.
        midBody->isKinematic = true;
        midShape = &mid;
        BoxCollider& far = box("far", Vec3(0, 0, 15));
        far.object().layer = kIgnoreRaycastLayer;
        farShape = &far;
        // Only 0.5 deep: it fills z = 2.75 to 3.25, in front of the near box, so a ray that
        // accepts triggers meets it first.
        trigger = &box("trigger", Vec3(0, 0, 3), Vec3(1, 1, 0.5f));
        trigger->isTrigger = true;
    }

    BoxCollider* near = nullptr;
    BoxCollider* midShape = nullptr;
    RigidBody* midBody = nullptr;
    BoxCollider* farShape = nullptr;
    BoxCollider* trigger = nullptr;
};

TEST_F(QueryTest, RaycastReportsTheNearestHit) {
    auto hit = physics.raycast(Vec3(0), axis::forward);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, near);
    EXPECT_EQ(hit->object, &near->object());
    // The near box has no rigid body, so the hit must leave this null rather than name some other
    // body.
    EXPECT_EQ(hit->rigidbody, nullptr);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-4);
    EXPECT_NEAR(glm::length(hit->point - Vec3(0, 0, 4.5f)), 0, 1e-4);
    EXPECT_NEAR(glm::length(hit->normal - Vec3(0, 0, -1)), 0, 1e-4);
}

// One ray from the origin along +z, with the filter to use and the name of the object it should
// report.
struct MaskCase {
    const char* name;
    LayerMask mask;
    bool triggers;
    const char* expected;  // the object hit, or "" for none
    friend void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }
};

class RayMasks : public QueryTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(RayMasks, MasksAndTriggersChooseWhatIsHit) {
    const MaskCase& c = GetParam();
    auto hit = physics.raycast(Vec3(0), axis::forward, 100, c.mask, c.triggers);
    EXPECT_EQ(hit ? hit->object->name : std::string(), c.expected);
}

// Where several boxes pass the filter the nearest decides: leaving out only layer 0 still admits
// both mid and far, and mid wins. Taking layers 0 and 8 out of the default mask leaves nothing to
// hit, which shows that the default mask does not hold the layer of the far box.
INSTANTIATE_TEST_SUITE_P(
    Cases, RayMasks,
    ::testing::Values(MaskCase{"DefaultMask", kDefaultRaycastLayers, false, "near"},
                      MaskCase{"WithTriggers", kDefaultRaycastLayers, true, "trigger"},
                      MaskCase{"OnlyLayer8", layerBit(8), false, "mid"},
                      MaskCase{"AllButDefault", ~layerBit(0), false, "mid"},
                      MaskCase{"OnlyIgnoreRaycast", layerBit(kIgnoreRaycastLayer), false, "far"},
                      MaskCase{"DefaultSkipsIgnoreRaycast",
                               kDefaultRaycastLayers & ~layerBit(0) & ~layerBit(8), false, ""},
                      MaskCase{"Nothing", 0, true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QueryTest, RaycastStopsAtItsMaximumDistance) {
    // The front face lies at 4.5, so the two lengths bracket it by 0.1 on each side.
    EXPECT_FALSE(physics.raycast(Vec3(0), axis::forward, 4.4f));
    EXPECT_TRUE(physics.raycast(Vec3(0), axis::forward, 4.6f));
    EXPECT_FALSE(physics.raycast(Vec3(0), axis::forward, 0));
    EXPECT_FALSE(physics.raycast(Vec3(0), Vec3(0), 100)) << "a zero direction hits nothing";
}

TEST_F(QueryTest, RayHitOnABodyNamesTheBody) {
    // Fired backwards from z = 20, the ray passes the far box, which the mask leaves out, and
    // meets the back face of mid at 10.5, hence a distance of 9.5.
    auto hit = physics.raycast(Vec3(0, 0, 20), -axis::forward, 100, layerBit(8));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, midShape);
    EXPECT_EQ(hit->rigidbody, midBody);
    EXPECT_NEAR(hit->distance, 9.5f, 1e-4);
}

TEST_F(QueryTest, RayStartingInsideAColliderDoesNotHitIt) {
    // The origin is the centre of the near box. Its layer is in the mask, so only the rule about
    // starting inside can make the ray skip it and reach mid.
    auto hit = physics.raycast(Vec3(0, 0, 5), axis::forward, 100, layerBit(0) | layerBit(8));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, midShape);
}

TEST_F(QueryTest, RaycastAllListsEveryColliderNearestFirst) {
    auto hits = physics.raycastAll(Vec3(0), axis::forward, 100, kAllLayers, true);
    std::vector<std::string> names;
    for (const auto& h : hits) names.push_back(h.object->name);
    EXPECT_EQ(names, (std::vector<std::string>{"trigger", "near", "mid", "far"}));
    // Checked apart from the names, so that the reported distances, and not just the order, have
    // to rise strictly.
    for (size_t i = 1; i < hits.size(); ++i) EXPECT_LT(hits[i - 1].distance, hits[i].distance);
}

TEST_F(QueryTest, QueriesSeeTransformsMovedInCodeAfterASync) {
    steps(1);
    // The front face moves from 4.5 to 6.5, but queries keep answering 4.5 until a sync or a step
    // hands the new pose to the physics world.
    near->transform().setPosition(Vec3(0, 0, 7));
    auto before = physics.raycast(Vec3(0), axis::forward);
    ASSERT_TRUE(before);
    EXPECT_NEAR(before->distance, 4.5f, 1e-4) << "as of the last step";
    physics.syncTransforms();
    auto after = physics.raycast(Vec3(0), axis::forward);
    ASSERT_TRUE(after);
    EXPECT_NEAR(after->distance, 6.5f, 1e-4);
}

TEST_F(QueryTest, NewCollidersAreSeenAtOnce) {
    // No step or sync comes between creation and query. The thin box has its front face at 0.9,
    // ahead of everything else in the row.
    box("fresh", Vec3(0, 0, 1), Vec3(1, 1, 0.2f));
    auto hit = physics.raycast(Vec3(0), axis::forward);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name, "fresh");
}

TEST_F(QueryTest, RayPicksTheChildOfACompoundByItsOwnLayer) {
    SceneObject& root = place("ship", Vec3(20, 0, 0));
    root.addComponent<RigidBody>().isKinematic = true;
    // Both boxes belong to the body on the ship. The bridge fills y = 2.5 to 3.5 above the hull,
    // so a ray from above that judged the body by a single layer would get one of the two answers
    // wrong.
    BoxCollider& hull = box("hull", Vec3(20, 0, 0), Vec3(1), &root);
    BoxCollider& bridge = box("bridge", Vec3(20, 3, 0), Vec3(1), &root);
    bridge.object().layer = 9;
    auto down = physics.raycast(Vec3(20, 10, 0), -axis::up, 20, layerBit(0));
    ASSERT_TRUE(down);
    EXPECT_EQ(down->collider, &hull) << "the bridge above is on another layer";
    auto onBridge = physics.raycast(Vec3(20, 10, 0), -axis::up, 20, layerBit(9));
    ASSERT_TRUE(onBridge);
    EXPECT_EQ(onBridge->collider, &bridge);
    EXPECT_NEAR(onBridge->point.y, 3.5f, 1e-4);
}

// One sphere query with the names it should return, in the order it should return them.
struct OverlapCase {
    const char* name;
    Vec3 center;
    float radius;
    LayerMask mask;
    bool triggers;
    std::vector<std::string> expected;
    friend void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.name; }
};

class Overlaps : public QueryTest, public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(Overlaps, SphereFindsTheCollidersItTouches) {
    const OverlapCase& c = GetParam();
    std::vector<std::string> names;
    for (Collider* col : physics.overlapSphere(c.center, c.radius, c.mask, c.triggers))
        names.push_back(col->object().name);
    // Compares order as well as content. The order is not by distance: in the Wide case the
    // sphere's centre lies inside mid, yet near comes first. The expected lists follow the order
    // in which the fixture creates the boxes.
    EXPECT_EQ(names, c.expected);
}

// The Touching sphere reaches z = 3, past the trigger's face at 2.75. The wide spheres span z = 4
// to 16 and so take in near, mid and far whole, leaving the mask alone to decide.
INSTANTIATE_TEST_SUITE_P(
    Cases, Overlaps,
    ::testing::Values(
        OverlapCase{"Empty", Vec3(0), 1, kAllLayers, true, {}},
        OverlapCase{"JustShort", Vec3(0, 0, 2), 0.7f, kAllLayers, false, {}},
        OverlapCase{"Touching", Vec3(0, 0, 2), 1.0f, kAllLayers, true, {"trigger"}},
        OverlapCase{"TriggerLeftOut", Vec3(0, 0, 4), 1, kAllLayers, false, {"near"}},
        OverlapCase{"TriggerAsked", Vec3(0, 0, 4), 1, kAllLayers, true, {"near", "trigger"}},
        OverlapCase{"InsideOne", Vec3(0, 0, 5), 0.1f, kAllLayers, false, {"near"}},
        OverlapCase{"Wide", Vec3(0, 0, 10), 6, kAllLayers, false, {"near", "mid", "far"}},
        OverlapCase{
            "WideDefaultMask", Vec3(0, 0, 10), 6, kDefaultRaycastLayers, false, {"near", "mid"}},
        OverlapCase{"OneLayer", Vec3(0, 0, 10), 6, layerBit(8), false, {"mid"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QueryTest, OverlapCountsEachColliderOnceEvenOnOneBody) {
    SceneObject& root = place("soldier", Vec3(30, 0, 0));
    root.addComponent<RigidBody>().isKinematic = true;
    // The parts are 0.8 high and centred at y = 0, 1 and 2. The small sphere below reaches y = 0.5
    // and the second part starts at 0.6, so it finds just the first.
    for (int i = 0; i < 3; ++i) {
        BoxCollider& part =
            box("part" + std::to_string(i), Vec3(30, float(i), 0), Vec3(0.8f), &root);
        part.object().layer = 10;
    }
    EXPECT_EQ(physics.overlapSphere(Vec3(30, 1, 0), 5, layerBit(10)).size(), 3u);
    EXPECT_EQ(physics.overlapSphere(Vec3(30, 0, 0), 0.5f, layerBit(10)).size(), 1u);
}

// A collider around a ray's origin, away from the fixture's row, and a wall further along +x.
enum class Around { Box, TurnedScaledBox, Sphere, Capsule, Trigger, DynamicBall, CompoundPart };

class RayFromInside : public QueryTest, public ::testing::WithParamInterface<Around> {
protected:
    // The fixture's row lies at z = 2.75 to 15.5, far from this point, so it cannot add hits to
    // rays along x.
    static constexpr Vec3 kOrigin{0, 0, -40};

    // Builds the collider for the current case so that it encloses kOrigin; the test relies on
    // that for every shape.
    Collider& around() {
        switch (GetParam()) {
            case Around::Box: return box("around", kOrigin, Vec3(3));
            case Around::TurnedScaledBox: {
                BoxCollider& c = box("around", kOrigin, Vec3(2));
                c.transform().setRotation(angleAxis(30, normalizeSafe(Vec3(1, 1, 0))));
                // The scale is uneven and comes on top of the rotation, so a test for being inside
                // that ignored either would use the wrong box.
                c.transform().setLocalScale(Vec3(2, 1, 1.5f));
                return c;
            }
            case Around::Sphere: return sphere("around", kOrigin, 2);
            case Around::Capsule: {
                auto& c = place("around", kOrigin).addComponent<CapsuleCollider>();
                c.direction = CapsuleAxis::X;
                c.height = 4;
                return c;
            }
            case Around::Trigger: {
                BoxCollider& c = box("around", kOrigin, Vec3(3));
                c.isTrigger = true;
                return c;
            }
            case Around::DynamicBall: {
                SphereCollider& c = sphere("around", kOrigin, 1.5f);
                // Without gravity the ball stays centred on the origin during the step the test
                // takes.
                body(c).useGravity = false;
                return c;
            }
            case Around::CompoundPart: {
                // The hull sits 5 above the ray, out of its way, and carries the body. The part
                // around the origin is its child, so the ray starts inside one part of a compound
                // and not inside the other.
                BoxCollider& hull = box("hull", kOrigin + Vec3(0, 5, 0));
                body(hull).isKinematic = true;
                return box("around", kOrigin, Vec3(2), &hull.object());
            }
        }
        // Every enumerator returns above; this keeps an out-of-range value from running off the
        // end of a function that must return a reference.
        throw std::logic_error("unknown case");
    }
};

TEST_P(RayFromInside, NeverReportsTheColliderAroundItsOrigin) {
    Collider& inside = around();
    // One unit thick and centred 20 along +x, so its face is 19.5 from the origin.
    BoxCollider& wall = box("wall", kOrigin + Vec3(20, 0, 0), Vec3(1, 10, 10));
    steps(1);
    auto first = physics.raycast(kOrigin, axis::right, 100, kAllLayers, true);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->collider, &wall);
    EXPECT_NEAR(first->distance, 19.5f, 1e-3);
    std::vector<RaycastHit> all = physics.raycastAll(kOrigin, axis::right, 100, kAllLayers, true);
    ASSERT_EQ(all.size(), 1u) << "only the wall";
    EXPECT_EQ(all[0].collider, &wall);
    // From outside the same collider is hit: it really sits in the ray's way.
    auto outside = physics.raycast(kOrigin - Vec3(10, 0, 0), axis::right, 100, kAllLayers, true);
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->collider, &inside);
}

// The array is indexed by the enum's value, so its entries must keep the order of the enumerators.
std::string nameOf(Around a) {
    const char* names[] = {"Box",     "TurnedScaledBox", "Sphere",      "Capsule",
                           "Trigger", "DynamicBall",     "CompoundPart"};
    return names[int(a)];
}

INSTANTIATE_TEST_SUITE_P(Shapes, RayFromInside,
                         ::testing::Values(Around::Box, Around::TurnedScaledBox, Around::Sphere,
                                           Around::Capsule, Around::Trigger, Around::DynamicBall,
                                           Around::CompoundPart),
                         [](const auto& info) { return nameOf(info.param); });

}  // namespace
}  // namespace iw
