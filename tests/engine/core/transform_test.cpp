#include "tests/support/test_world.h"

namespace iw {
namespace {

using Transforms = test::TestWorld;

void expectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST_F(Transforms, WorldPoseComposesParentsPositionRotationAndScale) {
    SceneObject& ship = make("ship");
    ship.transform().setPosition({10, 0, 0});
    ship.transform().setEulerAngles({0, 90, 0});
    ship.transform().setLocalScale(Vec3(2));
    SceneObject& gun = make("gun", &ship);
    gun.transform().setLocalPosition({0, 0, 1});
    expectNear(gun.transform().position(), {12, 0, 0});   // forward of a ship facing right
    expectNear(gun.transform().forward(), {1, 0, 0});
    expectNear(ship.transform().inverseTransformPoint({12, 0, 0}), {0, 0, 1});
    expectNear(ship.transform().transformDirection({0, 0, 1}), {1, 0, 0});
    expectNear(gun.transform().lossyScale(), Vec3(2));
}

TEST_F(Transforms, SettingWorldPoseUnderAParentWritesTheLocalPose) {
    SceneObject& parent = make("parent");
    parent.transform().setPosition({0, 3, 0});
    parent.transform().setEulerAngles({0, 180, 0});
    SceneObject& child = make("child", &parent);
    child.transform().setPosition({1, 3, 0});
    child.transform().setRotation(identity());
    expectNear(child.transform().localPosition(), {-1, 0, 0});
    expectNear(child.transform().forward(), axis::forward);
}

TEST_F(Transforms, ReparentingKeepsTheWorldPoseOrTheLocalPose) {
    SceneObject& a = make("a");
    a.transform().setPosition({5, 0, 0});
    SceneObject& obj = make("obj");
    obj.transform().setPosition({1, 1, 1});
    obj.setParent(&a, true);
    expectNear(obj.transform().position(), {1, 1, 1});
    expectNear(obj.transform().localPosition(), {-4, 1, 1});
    SceneObject& b = make("b");
    b.transform().setPosition({0, 10, 0});
    obj.setParent(&b, false);
    expectNear(obj.transform().position(), {-4, 11, 1});
    obj.setParent(nullptr);
    EXPECT_EQ(world.scene().roots().back(), &obj);
}

TEST_F(Transforms, LookAtAndRotateInSelfAndWorldSpace) {
    SceneObject& o = make("o");
    o.transform().lookAt({0, 0, -5});
    expectNear(o.transform().forward(), {0, 0, -1});
    o.transform().setRotation(fromEuler({0, 0, 90}));
    o.transform().rotate({0, 90, 0}, Space::World);
    expectNear(o.transform().forward(), axis::right);
    o.transform().setRotation(fromEuler({0, 0, 90}));
    // About its own up, which points left: turning "right" there lifts the nose.
    o.transform().rotate({0, 90, 0}, Space::Self);
    expectNear(o.transform().forward(), {0, 1, 0});
}

TEST_F(Transforms, PathsAndChildLookups) {
    SceneObject& root = make("Root");
    SceneObject& mid = make("Mid", &root);
    SceneObject& leaf = make("Leaf", &mid);
    EXPECT_EQ(leaf.path(), "Root/Mid/Leaf");
    EXPECT_EQ(root.findPath("Mid/Leaf"), &leaf);
    EXPECT_EQ(root.findPath("Mid/Nope"), nullptr);
    EXPECT_EQ(world.scene().findPath("Root/Mid"), &mid);
    EXPECT_EQ(root.transform().childCount(), 1u);
}

}  // namespace
}  // namespace iw
