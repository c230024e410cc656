/*
 * Builds small scenes of colliders and bodies, steps the physics, and reads the outcome from
 * transforms, raycasts and attachedRigidbody. The cases cover which body a collider belongs to as
 * components and parents change, how shape fields, scale and layers reach the simulation, and what
 * bodies do when the static collider below them is disabled or moved. Shape fields and layers set
 * before the first query count at once; later changes to size, layer or parent are checked after a
 * step.
 */
#include "tests/engine/physics/physics_fixture.h"

namespace iw {
namespace {

class ColliderTest : public test::PhysicsTest {};

TEST_F(ColliderTest, StaticColliderHoldsBodiesUp) {
    BoxCollider& floor = ground();
    RigidBody& crate = body(box("crate", Vec3(0, 3, 0)));
    RigidBody& ball = body(sphere("ball", Vec3(3, 3, 0), 0.25f));
    steps(120);
    EXPECT_EQ(floor.attachedRigidbody(), nullptr);
    // Resting heights are those of the centres: half the unit box for the crate, the radius for
    // the ball.
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.03f);
    EXPECT_NEAR(ball.transform().position().y, 0.25f, 0.03f);
}

TEST_F(ColliderTest, ChildCollidersJoinTheNearestBodyAbove) {
    SceneObject& root = place("cart", Vec3(0, 3, 0));
    RigidBody& rb = root.addComponent<RigidBody>();
    BoxCollider& left = box("left", Vec3(-1, 3, 0), Vec3(1), &root);
    BoxCollider& right = box("right", Vec3(1, 3, 0), Vec3(1), &root);
    SceneObject& sub = make("sub", &right.object());
    SphereCollider& nested = sub.addComponent<SphereCollider>();
    SceneObject& other = make("rider", &root);
    RigidBody& own = other.addComponent<RigidBody>();
    BoxCollider& riderBox = other.addComponent<BoxCollider>();
    EXPECT_EQ(left.attachedRigidbody(), &rb);
    EXPECT_EQ(right.attachedRigidbody(), &rb);
    EXPECT_EQ(nested.attachedRigidbody(), &rb);
    EXPECT_EQ(riderBox.attachedRigidbody(), &own);
    // Two unit boxes at -1 and +1, a sphere of radius 0.5 (volume pi/6) at +1.
    const float sphereVolume = 3.14159265f / 6;
    // The boxes at -1 and +1 cancel out, which leaves the sphere: 0.5236 / 2.5236, about 0.207.
    // The rider's box belongs to its own body; counted here, it would add 1 to the divisor and
    // pull the result down to about 0.149.
    EXPECT_NEAR(rb.worldCenterOfMass().x, sphereVolume / (2 + sphereVolume), 1e-5);
}

TEST_F(ColliderTest, ABodyOfTwoChildBoxesRestsOnBothAndMovesAsOne) {
    ground();
    SceneObject& root = place("bench", Vec3(0, 2, 0));
    RigidBody& rb = root.addComponent<RigidBody>();
    BoxCollider& left = box("left", Vec3(-2, 2, 0), Vec3(1), &root);
    box("right", Vec3(2, 2, 0), Vec3(1), &root);
    steps(150);
    // The root has no collider of its own. Both boxes are centred at its height, so it comes to
    // rest at half a box, 0.5.
    EXPECT_NEAR(root.transform().position().y, 0.5f, 0.03f);
    EXPECT_LT(angleBetween(root.transform().up(), axis::up), 1);
    EXPECT_NEAR(left.transform().position().x, -2, 0.02f);
    EXPECT_NEAR(rb.position().y, root.transform().position().y, 1e-5);
}

TEST_F(ColliderTest, AddingABodyTakesInExistingCollidersAndRemovingItLeavesThemStatic) {
    ground();
    BoxCollider& c = box("crate", Vec3(0, 3, 0));
    steps(10);
    EXPECT_EQ(c.transform().position().y, 3) << "static until it has a body";
    RigidBody& rb = c.object().addComponent<RigidBody>();
    steps(10);
    EXPECT_EQ(c.attachedRigidbody(), &rb);
    float y = c.transform().position().y;
    EXPECT_LT(y, 3);
    // Ten steps are 0.2 s, a fall of about 0.2 m. The crate must still be in the air when its body
    // goes, or staying put afterwards would prove nothing.
    ASSERT_GT(y, 1.5f);
    world.destroy(rb);
    steps(1);  // the body goes at the end of the frame
    // Read again, because the crate may have moved on during the frame that removed its body.
    y = c.transform().position().y;
    steps(10);
    EXPECT_EQ(c.attachedRigidbody(), nullptr);
    EXPECT_EQ(c.transform().position().y, y);
    RigidBody& faller = body(sphere("ball", Vec3(0, 6, 0)));
    steps(100);
    // The ball's centre ends half a crate plus its own radius above the crate's centre: 0.5 + 0.5
    // = 1.
    EXPECT_NEAR(faller.transform().position().y, y + 1, 0.05f) << "lands on the static crate";
}

TEST_F(ColliderTest, ReparentingUnderABodyJoinsIt) {
    RigidBody& rb = body(box("hull", Vec3(0, 10, 0)));
    // Without gravity the hull stays where it is, so the only motion is the velocity set below.
    rb.useGravity = false;
    BoxCollider& loose = box("mast", Vec3(0, 11, 0));
    steps(1);
    EXPECT_EQ(loose.attachedRigidbody(), nullptr);
    loose.object().setParent(&rb.object());
    steps(1);
    EXPECT_EQ(loose.attachedRigidbody(), &rb);
    rb.setVelocity(Vec3(1, 0, 0));
    steps(10);
    // The mast started straight above the hull, so an equal x means that it was carried along.
    EXPECT_NEAR(loose.transform().position().x, rb.transform().position().x, 1e-4);
}

TEST_F(ColliderTest, ReparentingAnAncestorUnderABodyOrAwayFromItRehomesTheCollider) {
    RigidBody& rb = body(box("hull", Vec3(0, 10, 0)));
    rb.useGravity = false;
    SceneObject& rig = make("rig");
    BoxCollider& mast = box("mast", Vec3(0, 11, 0), Vec3(1), &rig);
    steps(1);
    EXPECT_EQ(mast.attachedRigidbody(), nullptr);
    // Only the empty rig changes parent. The mast keeps its own parent, so the change has to be
    // noticed further up its chain.
    rig.setParent(&rb.object());
    steps(1);
    EXPECT_EQ(mast.attachedRigidbody(), &rb);
    rig.setParent(nullptr);
    steps(1);
    EXPECT_EQ(mast.attachedRigidbody(), nullptr);
}

TEST_F(ColliderTest, DisabledColliderLetsBodiesThrough) {
    BoxCollider& floor = ground();
    RigidBody& ball = body(sphere("ball", Vec3(0, 1, 0)));
    floor.setEnabled(false);
    steps(30);
    EXPECT_LT(ball.transform().position().y, 0);
    // The ray runs 5 m to the side of the ball, so only the floor could stop it. No step comes
    // between setEnabled and the second raycast below: enabling shows in queries at once.
    EXPECT_FALSE(physics.raycast(Vec3(5, 5, 0), -axis::up, 10));
    floor.setEnabled(true);
    auto hit = physics.raycast(Vec3(5, 5, 0), -axis::up, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &floor);
}

TEST_F(ColliderTest, MovingAStaticColliderInCodeMovesItAndWakesWhatLiesOnIt) {
    BoxCollider& shelf = box("shelf", Vec3(0, 1, 0), Vec3(4, 0.2f, 4));
    RigidBody& cup = body(box("cup", Vec3(0, 1.6f, 0)));
    steps(200);
    // The cup must be asleep first. Its fall after the shelf has gone then shows that moving a
    // static collider wakes the bodies resting on it.
    ASSERT_TRUE(cup.isSleeping());
    shelf.transform().setPosition(Vec3(20, 1, 0));
    steps(30);
    EXPECT_LT(cup.transform().position().y, 1.0f);
    auto hit = physics.raycast(Vec3(20, 5, 0), -axis::up, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &shelf);
}

struct CapsuleCase {
    CapsuleAxis direction;
    Vec3 rayFrom;  // a ray toward the capsule centre at the origin
    // Height includes the round caps: 4 tall means 2 from centre to tip. From 10 away a ray along
    // the axis hits after 10 - 2 = 8, and a ray across it after 10 - 0.5 = 9.5.
    float expectedDistance;
    // GoogleTest finds this friend by argument-dependent lookup and uses it to name the parameter
    // in its output, in place of a dump of bytes.
    friend void PrintTo(const CapsuleCase& c, std::ostream* os) {
        *os << "axis " << int(c.direction) << ", from " << c.rayFrom.x << " " << c.rayFrom.y << " "
            << c.rayFrom.z;
    }
};

class CapsuleDirections : public ColliderTest, public ::testing::WithParamInterface<CapsuleCase> {};

TEST_P(CapsuleDirections, HeightRunsAlongTheChosenAxis) {
    const auto [direction, from, expected] = GetParam();
    SceneObject& o = make("capsule");
    auto& c = o.addComponent<CapsuleCollider>();
    c.radius = 0.5f;
    c.height = 4;
    c.direction = direction;
    // The direction has length 10, not 1, yet the distance is expected in world units: 8, not 0.8.
    auto hit = physics.raycast(from, -from, 20);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, expected, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Axes, CapsuleDirections,
                         ::testing::Values(CapsuleCase{CapsuleAxis::X, Vec3(10, 0, 0), 8},
                                           CapsuleCase{CapsuleAxis::X, Vec3(0, 10, 0), 9.5f},
                                           CapsuleCase{CapsuleAxis::Y, Vec3(0, 10, 0), 8},
                                           CapsuleCase{CapsuleAxis::Y, Vec3(0, 0, 10), 9.5f},
                                           CapsuleCase{CapsuleAxis::Z, Vec3(0, 0, 10), 8},
                                           CapsuleCase{CapsuleAxis::Z, Vec3(10, 0, 0), 9.5f}));

TEST_F(ColliderTest, CentreAndObjectScaleShapeTheCollider) {
    BoxCollider& c = box("crate", Vec3(0, 0, 0), Vec3(1, 2, 1));
    c.center = Vec3(0, 1, 0);
    c.transform().setLocalScale(Vec3(2, 3, 2));
    // Scaled centre at y = 3, half height 3: top at 6.
    auto hit = physics.raycast(Vec3(0, 10, 0), -axis::up, 20);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 6, 1e-3);
    // This ray travels at the height of the scaled centre and meets the side at half the width
    // times the scale: 0.5 * 2 = 1.
    auto side = physics.raycast(Vec3(10, 3, 0), -axis::right, 20);
    ASSERT_TRUE(side);
    EXPECT_NEAR(side->point.x, 1, 1e-3);
    // Height 1 under a scale of 3 gives a half height of 1.5. The centre stays at 3, so the top
    // comes down to 4.5.
    c.size = Vec3(1, 1, 1);
    steps(1);
    hit = physics.raycast(Vec3(0, 10, 0), -axis::up, 20);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 4.5f, 1e-3) << "a changed size is rebuilt at the next step";
}

TEST_F(ColliderTest, MeshColliderIsASurfaceBodiesLandOn) {
    SceneObject& o = make("terrain");
    auto& mesh = o.addComponent<MeshCollider>();
    // Two triangles share the diagonal where x equals z and together make a flat 10 by 10 square.
    // Every index has to name one of the four vertices.
    mesh.setMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});
    o.transform().setPosition(Vec3(0, 1, 0));
    RigidBody& ball = body(sphere("ball", Vec3(1, 4, 1)));
    steps(120);
    EXPECT_NEAR(ball.transform().position().y, 1.5f, 0.03f);
    // This point has z greater than x and so lies on the second triangle, while the ball came down
    // on the shared diagonal.
    auto hit = physics.raycast(Vec3(-2, 5, 3), -axis::up, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &mesh);
    EXPECT_NEAR(hit->point.y, 1, 1e-4);
    // The sign is left open: the test asks for a vertical normal, not for a particular side.
    EXPECT_NEAR(std::abs(hit->normal.y), 1, 1e-4);
    EXPECT_FALSE(physics.raycast(Vec3(7, 5, 0), -axis::up, 10)) << "outside the triangles";
}

TEST_F(ColliderTest, MeshColliderWithBadTrianglesIsReportedAndCollidesWithNothing) {
    SceneObject& o = make("broken");
    auto& mesh = o.addComponent<MeshCollider>();
    // Index 2 is out of range, as there are only two vertices. The message is looked for after a
    // step, and the queries below must then find no shape at all.
    mesh.setMesh({{0, 0, 0}, {1, 0, 0}}, {0, 1, 2});
    steps(1);
    EXPECT_TRUE(world.log().contains(
        "MeshCollider broken: needs triangles (three indices each) into its vertices"));
    EXPECT_FALSE(physics.raycast(Vec3(0.2f, 5, 0.1f), -axis::up, 10, kAllLayers));
    EXPECT_TRUE(physics.overlapSphere(Vec3(0), 5, kAllLayers).empty());
}

TEST_F(ColliderTest, EachColliderSitsOnItsObjectsLayerAndFollowsLayerChanges) {
    BoxCollider& c = box("wall", Vec3(0, 0, 5));
    c.object().layer = 8;
    EXPECT_TRUE(physics.raycast(Vec3(0), axis::forward, 10, layerBit(8)));
    // The complement of the layer's bit holds every other layer, so a hit here would mean the wall
    // sat on a wrong one.
    EXPECT_FALSE(physics.raycast(Vec3(0), axis::forward, 10, ~layerBit(8)));
    c.object().layer = 9;
    steps(1);
    EXPECT_FALSE(physics.raycast(Vec3(0), axis::forward, 10, layerBit(8)));
    EXPECT_TRUE(physics.raycast(Vec3(0), axis::forward, 10, layerBit(9)));
}

TEST_F(ColliderTest, LayerMatrixKeepsLayersApart) {
    physics.setLayerCollision(3, 5, false);
    // Set as (3, 5) and asked as (5, 3): the order of the two layers must not matter.
    EXPECT_FALSE(physics.layersCollide(5, 3));
    EXPECT_TRUE(physics.layersCollide(3, 3));
    BoxCollider& floor = ground();
    floor.object().layer = 3;
    RigidBody& ghost = body(sphere("ghost", Vec3(0, 1, 0)));
    ghost.object().layer = 5;
    // The solid ball keeps its default layer. It lands, which shows that the floor still works for
    // layers other than the ghost's.
    RigidBody& solid = body(sphere("solid", Vec3(3, 1, 0)));
    steps(60);
    EXPECT_LT(ghost.transform().position().y, -1);
    EXPECT_NEAR(solid.transform().position().y, 0.5f, 0.03f);
    physics.setLayerCollision(3, 5, true);
    ghost.transform().setPosition(Vec3(0, 1, 0));
    // The ghost has been falling for 1.2 s. Its speed is cleared too, so that the second drop
    // starts from rest like the first.
    ghost.setVelocity(Vec3(0));
    steps(60);
    EXPECT_NEAR(ghost.transform().position().y, 0.5f, 0.03f);
}

TEST_F(ColliderTest, ChildrenOfOneBodyCollideByTheirOwnLayers) {
    physics.setLayerCollision(3, 6, false);
    ground().object().layer = 3;
    SceneObject& root = place("raft", Vec3(0, 2, 0));
    root.addComponent<RigidBody>();
    BoxCollider& keel = box("keel", Vec3(0, 1, 0), Vec3(1), &root);
    keel.object().layer = 6;  // passes through the ground
    box("deck", Vec3(0, 2, 0), Vec3(3, 0.2f, 3), &root);
    // The keel's underside is 1.5 below the root, so a keel that met the ground would hold the
    // root at 1.5. With only the 0.2 thick deck colliding, the root ends at 0.1.
    steps(120);
    EXPECT_NEAR(root.transform().position().y, 0.1f, 0.03f) << "resting on the deck";
}

}  // namespace
}  // namespace iw
