/*
 * Checks how transforms combine local poses into world poses through a parent chain, and that
 * cached results stay right as the chain changes. The first tests pin single operations to
 * positions worked out by hand. The later ones compare cached poses with a plain recomputation
 * from the root, and watch the version number that tells a reader whether a world pose has
 * changed. Objects are made in the fixture's world, except in the table of version cases, where
 * each case builds a world of its own.
 */
#include "tests/support/test_world.h"

#include <functional>

namespace iw {
namespace {

using Transforms = test::TestWorld;

// The tolerance absorbs rounding from sines, quaternions and inverses. It is checked per
// component, so a failure names the axis that is off.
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
    // Scale goes first, then rotation, then position: (0, 0, 1) doubles to (0, 0, 2), the 90
    // degree turn makes it (2, 0, 0), and the ship's place adds 10.
    expectNear(gun.transform().position(), {12, 0, 0});   // forward of a ship facing right
    expectNear(gun.transform().forward(), {1, 0, 0});
    // The same chain undone in reverse: (12, 0, 0) less 10 is (2, 0, 0), turned back it is (0, 0,
    // 2), and halved it is (0, 0, 1).
    expectNear(ship.transform().inverseTransformPoint({12, 0, 0}), {0, 0, 1});
    // A direction is turned but neither moved nor scaled: it keeps length 1 although the ship's
    // scale is 2.
    expectNear(ship.transform().transformDirection({0, 0, 1}), {1, 0, 0});
    expectNear(gun.transform().lossyScale(), Vec3(2));
}

TEST_F(Transforms, SettingWorldPoseUnderAParentWritesTheLocalPose) {
    SceneObject& parent = make("parent");
    parent.transform().setPosition({0, 3, 0});
    parent.transform().setEulerAngles({0, 180, 0});
    SceneObject& child = make("child", &parent);
    // World (1, 3, 0) lies at (1, 0, 0) from the parent, and the parent's half turn about y flips
    // that to a local x of -1.
    child.transform().setPosition({1, 3, 0});
    // Identity in the world needs a local rotation that cancels the parent's half turn, so the
    // child faces forward again although its parent faces back.
    child.transform().setRotation(identity());
    expectNear(child.transform().localPosition(), {-1, 0, 0});
    expectNear(child.transform().forward(), axis::forward);
}

TEST_F(Transforms, ReparentingKeepsTheWorldPoseOrTheLocalPose) {
    SceneObject& a = make("a");
    a.transform().setPosition({5, 0, 0});
    SceneObject& obj = make("obj");
    obj.transform().setPosition({1, 1, 1});
    // With true the world pose stays and the local one is rewritten: (1, 1, 1) - (5, 0, 0) = (-4,
    // 1, 1).
    obj.setParent(&a, true);
    expectNear(obj.transform().position(), {1, 1, 1});
    expectNear(obj.transform().localPosition(), {-4, 1, 1});
    SceneObject& b = make("b");
    b.transform().setPosition({0, 10, 0});
    // With false the local (-4, 1, 1) is kept as it is, so the object jumps in the world to (-4,
    // 1, 1) + (0, 10, 0) = (-4, 11, 1).
    obj.setParent(&b, false);
    expectNear(obj.transform().position(), {-4, 11, 1});
    obj.setParent(nullptr);
    // An object that loses its parent joins the scene's roots at the end, behind those already
    // there.
    EXPECT_EQ(world.scene().roots().back(), &obj);
}

TEST_F(Transforms, LookAtAndRotateInSelfAndWorldSpace) {
    SceneObject& o = make("o");
    o.transform().lookAt({0, 0, -5});
    expectNear(o.transform().forward(), {0, 0, -1});
    o.transform().setRotation(fromEuler({0, 0, 90}));
    // The roll about z leaves forward on z, so a quarter turn about the world's y carries it to x,
    // whatever way the object's own up points.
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
    // A path searched from an object starts at its children and leaves out its own name, while a
    // path searched from the scene starts with the name of a root.
    EXPECT_EQ(root.findPath("Mid/Leaf"), &leaf);
    EXPECT_EQ(root.findPath("Mid/Nope"), nullptr);
    EXPECT_EQ(world.scene().findPath("Root/Mid"), &mid);
    // Only direct children count: Leaf belongs to Mid, not to Root.
    EXPECT_EQ(root.transform().childCount(), 1u);
}

// The world pose recomposed from the root on every call: what a cached pose must equal.
struct Composed {
    Mat4 matrix;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
};

// Recurses up to the root and combines on the way back down. Scale is the plain product of the
// local scales, so it stays three numbers even where a turned child under an uneven scale gives a
// sheared matrix. Rotation is normalized at each level below the root.
Composed compose(const Transform& t) {
    if (!t.parent()) return {t.localMatrix(), t.localPosition(), t.localRotation(), t.localScale()};
    Composed p = compose(*t.parent());
    return {p.matrix * t.localMatrix(), Vec3(p.matrix * Vec4(t.localPosition(), 1)),
            glm::normalize(p.rotation * t.localRotation()), p.scale * t.localScale()};
}

// Compares with ==, without a tolerance, so a cached pose has to come from the same arithmetic in
// the same order as compose(). A change to the order of products or to where rotations are
// normalized can fail here through rounding alone.
void expectComposed(const Transform& t, const std::string& after) {
    Composed c = compose(t);
    EXPECT_TRUE(t.position() == c.position) << t.object().name << " after " << after;
    EXPECT_TRUE(t.rotation() == c.rotation) << t.object().name << " after " << after;
    EXPECT_TRUE(t.lossyScale() == c.scale) << t.object().name << " after " << after;
    EXPECT_TRUE(t.localToWorld() == c.matrix) << t.object().name << " after " << after;
    EXPECT_TRUE(t.worldToLocal() == glm::inverse(c.matrix)) << t.object().name << " after " << after;
}

TEST_F(Transforms, CachedWorldPosesEqualTheChainComposedFromTheRootAfterEveryChange) {
    SceneObject& ship = make("ship");
    SceneObject& hull = make("hull", &ship);
    SceneObject& gun = make("gun", &hull);
    SceneObject& dock = make("dock");
    Transform& s = ship.transform();
    Transform& h = hull.transform();
    Transform& g = gun.transform();
    Transform& d = dock.transform();
    struct Change {
        const char* name;
        std::function<void()> apply;
        std::vector<Transform*> readOrder;  // some reads leave others stale on purpose
    };
    // The changes build on each other: each starts from the hierarchy and poses left by those
    // before it, such as the hull being on the dock when the dock moves. Inserting or reordering
    // entries changes what the later ones test.
    std::vector<Change> changes = {
        {"ship placed", [&] { s.setLocalPosition({3, 0, 1}); }, {&g}},
        {"hull turned in place", [&] { h.rotate({0, 30, 0}); }, {&s, &h}},
        {"gun offset", [&] { g.setLocalPosition({0, 1, 2}); }, {&g, &h, &s}},
        {"ship scaled", [&] { s.setLocalScale({2, 1, 0.5f}); }, {&h}},
        {"ship turned in the world", [&] { s.setEulerAngles({10, 45, 0}); }, {&g}},
        {"hull moved in the world", [&] { h.setPosition({-1, 2, 3}); }, {&s, &g}},
        {"gun aimed", [&] { g.lookAt({5, 5, 5}); }, {&g}},
        {"dock placed", [&] { d.setPositionAndRotation({0, -2, 9}, fromEuler({0, 90, 0})); }, {&d}},
        {"hull docked, keeping its world pose", [&] { hull.setParent(&dock, true); }, {&g}},
        {"dock moved with the hull on it", [&] { d.translate({1, 0, 0}); }, {&s}},
        {"gun moved to the ship, keeping its local pose", [&] { gun.setParent(&ship, false); },
         {&h}},
        {"hull made a root", [&] { hull.setParent(nullptr); }, {&g, &h}},
        {"ship turned about an axis", [&] { s.rotateAround({1, 0, 0}, 20, Space::World); }, {}},
        {"ship placed in the world with the gun on it",
         [&] { s.setPositionAndRotation({4, 1, -2}, fromEuler({0, -30, 10})); }, {&s}},
        {"ship placed twice, its position read between", [&] {
             // The read in between brings the ship up to date while the gun has not been read
             // since the first placement. The second placement must still reach the gun.
             s.setPositionAndRotation({-3, 0, 1}, identity());
             s.position();
             s.setPositionAndRotation({-3, 0, 2}, fromEuler({5, 0, 0}));
         }, {&g}},
    };
    for (const Change& c : changes) {
        c.apply();
        for (Transform* t : c.readOrder) t->position();
        // Goes from the gun upwards, so a child is checked before its parents are read here and
        // cannot lean on a parent that the check itself refreshed.
        for (Transform* t : {&g, &h, &s, &d}) expectComposed(*t, c.name);
    }
}

TEST_F(Transforms, PoseVersionChangesWithEveryMoveOfTheTransformOrAnAncestorOnly) {
    struct Case {
        const char* name;
        std::function<void(SceneObject& ship, SceneObject& hull, SceneObject& gun,
                           SceneObject& other)> act;
        bool ship, hull, gun, other;  // whose version must change
    };
    std::vector<Case> cases = {
        {"ship moves", [](auto& s, auto&, auto&, auto&) { s.transform().setPosition({1, 0, 0}); },
         true, true, true, false},
        {"hull turns", [](auto&, auto& h, auto&, auto&) { h.transform().rotate({0, 5, 0}); },
         false, true, true, false},
        {"gun scales", [](auto&, auto&, auto& g, auto&) { g.transform().setLocalScale(Vec3(3)); },
         false, false, true, false},
        {"hull moves to the other ship", [](auto&, auto& h, auto&, auto& o) { h.setParent(&o, false); },
         false, true, true, false},
        {"other ship takes a child", [](auto&, auto&, auto& g, auto& o) {
             // Neither a new child nor that child's own move reaches up to the parent: versions
             // change downwards only, so all four stay as they were.
             SceneObject& boat = g.scene().createObject("boat", &o);
             boat.transform().setLocalPosition({0, 0, 4});
         }, false, false, false, false},
        {"hull placed in the world", [](auto&, auto& h, auto&, auto&) {
             h.transform().setPositionAndRotation({2, 2, 2}, fromEuler({0, 0, 30}));
         }, false, true, true, false},
        {"ship placed in the world", [](auto& s, auto&, auto&, auto&) {
             s.transform().setPositionAndRotation({0, 3, 0}, fromEuler({0, 45, 0}));
         }, true, true, true, false},
        {"the same world pose written again", [](auto& s, auto&, auto&, auto&) {
             // Writing back the values just read is not a move. A setter that raised the version
             // on every call would fail this case.
             s.transform().setPositionAndRotation(s.transform().position(),
                                                  s.transform().rotation());
         }, false, false, false, false},
        {"the same pose written again", [](auto& s, auto&, auto&, auto&) {
             s.transform().setLocalPosition(s.transform().localPosition());
             s.transform().setLocalRotation(s.transform().localRotation());
             s.transform().setLocalScale(s.transform().localScale());
         }, false, false, false, false},
        {"poses only read", [](auto& s, auto& h, auto& g, auto& o) {
             s.transform().position();
             h.transform().localToWorld();
             g.transform().worldToLocal();
             o.transform().rotation();
         }, false, false, false, false},
    };
    for (const Case& c : cases) {
        // A fresh world per case keeps one case's moves and reparenting out of the next, unlike
        // the running list of changes above.
        World caseWorld;
        Scene& scene = caseWorld.scene();
        SceneObject& ship = scene.createObject("ship");
        SceneObject& hull = scene.createObject("hull", &ship);
        SceneObject& gun = scene.createObject("gun", &hull);
        SceneObject& other = scene.createObject("other");
        hull.transform().setLocalPosition({0, 1, 0});
        gun.transform().setLocalEulerAngles({0, 90, 0});
        other.transform().setLocalPosition({5, 0, 0});
        std::vector<SceneObject*> objects = {&ship, &hull, &gun, &other};
        std::vector<uint64_t> before;
        // Taken after the set-up, so the placing of hull, gun and other is not counted as a
        // change.
        for (SceneObject* o : objects) before.push_back(o->transform().poseVersion());
        c.act(ship, hull, gun, other);
        bool expected[] = {c.ship, c.hull, c.gun, c.other};
        for (size_t i = 0; i < objects.size(); ++i) {
            // Compares two bools, so a version that changed without need fails just as one that
            // missed a move.
            EXPECT_EQ(objects[i]->transform().poseVersion() != before[i], expected[i])
                << objects[i]->name << " when " << c.name;
        }
    }
}

TEST_F(Transforms, PoseVersionSeesEveryMoveOfAnAncestorWhateverWasReadBetween) {
    SceneObject& ship = make("ship");
    // The hull between the two is never read or kept by name, so news of the ship's moves has to
    // pass through a parent nobody asked about.
    SceneObject& gun = make("gun", &make("hull", &ship));
    Transform& s = ship.transform();
    uint64_t seen = gun.transform().poseVersion();
    EXPECT_NE(seen, 0u);
    for (int round = 0; round < 3; ++round) {
        // The ship is read between moves, the gun is not: the gun still learns of each one.
        s.translate({1, 0, 0});
        s.position();
        s.rotate({0, 10, 0});
        s.rotation();
        uint64_t now = gun.transform().poseVersion();
        EXPECT_NE(now, seen) << "round " << round;
        // Asking twice with no move between gives the same number: reading the version must not
        // itself count as a change.
        EXPECT_EQ(gun.transform().poseVersion(), now) << "round " << round;
        seen = now;
    }
}

}  // namespace
}  // namespace iw
