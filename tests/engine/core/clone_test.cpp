/*
 * Checks what instantiate carries over from a template object to its clone. Each test builds a
 * small tree of objects, clones it and compares the two. Described fields are copied; a reference
 * to something inside the copied tree turns to its counterpart in the copy, and one to something
 * outside stays as it is. Order is tested as well: references must be in place before creation
 * hooks run, and a copy placed inside its own template must not copy itself.
 */
#include "tests/support/test_world.h"

namespace iw {
namespace {

enum class Mode { Idle, Chase, Attack };

}  // namespace

// A template can be specialized only in a namespace that encloses it, so the unnamed namespace is
// closed above and opened again below.
template <>
struct EnumNames<Mode> {
    // The names stand in the order of the enumerators: Chase has the value 1 and is names[1].
    static constexpr const char* names[] = {"Idle", "Chase", "Attack"};
};

namespace {

struct Waypoint {
    // Describing the record makes the Ref inside each element of a route known to reflection, so a
    // clone can remap it there too.
    static void describeRecord(RecordBuilder<Waypoint>& r) {
        r.field("point", &Waypoint::point).field("wait", &Waypoint::wait);
    }
    Ref<Transform> point;
    float wait = 0;
};

struct Patrolling : Component {
    static constexpr const char* typeName = "Patrolling";
    // A new field has to be listed here if a clone is to carry it over.
    static void describe(TypeBuilder& t) {
        t.field("speed", &Patrolling::speed)
            .field("mode", &Patrolling::mode)
            .field("target", &Patrolling::target)
            .field("buddy", &Patrolling::buddy)
            .field("route", &Patrolling::route)
            .field("tags", &Patrolling::tags);
    }
    float speed = 1;
    Mode mode = Mode::Idle;
    Ref<SceneObject> target;
    Ref<Patrolling> buddy;
    std::vector<Waypoint> route;
    std::vector<std::string> tags;
    int runtimeOnly = 0;  // not described: a clone starts from the default
};

using Cloning = test::TestWorld;

TEST_F(Cloning, CopiesFieldsAndRemapsReferencesInsideTheSubtree) {
    SceneObject& outside = make("outside");
    SceneObject& tmpl = make("soldier");
    SceneObject& wp = make("wp", &tmpl);
    auto& p = tmpl.addComponent<Patrolling>();
    auto& helper = make("helper", &tmpl).addComponent<Patrolling>();
    p.speed = 4;
    p.mode = Mode::Chase;
    p.target = Ref<SceneObject>(outside);
    p.buddy = Ref<Patrolling>(helper);
    // The first waypoint lies inside the template and the second outside, so both rules are tested
    // within one list.
    p.route = {{Ref<Transform>(wp.transform()), 2}, {Ref<Transform>(outside.transform()), 3}};
    p.tags = {"a", "b"};
    p.runtimeOnly = 9;
    tmpl.layer = 9;
    tmpl.tag = "Enemy";

    SceneObject& copy = world.scene().instantiate(tmpl, Vec3(10, 0, 0), identity());
    auto* c = copy.getComponent<Patrolling>();
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, &p);
    // The clone's name gets a suffix, while its child objects keep theirs, so findChild below can
    // use the plain names.
    EXPECT_EQ(copy.name, "soldier(Clone)");
    EXPECT_EQ(copy.tag, "Enemy");
    EXPECT_EQ(copy.layer, 9);
    EXPECT_FLOAT_EQ(c->speed, 4);
    EXPECT_EQ(c->mode, Mode::Chase);
    EXPECT_EQ(c->target.get(), &outside);                       // outside: kept
    EXPECT_EQ(c->buddy.get(), copy.findChild("helper")->getComponent<Patrolling>());
    ASSERT_EQ(c->route.size(), 2u);
    EXPECT_EQ(c->route[0].point.get(), &copy.findChild("wp")->transform());  // inside: remapped
    EXPECT_EQ(c->route[1].point.get(), &outside.transform());
    EXPECT_FLOAT_EQ(c->route[1].wait, 3);
    EXPECT_EQ(c->tags, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(c->runtimeOnly, 0);
    EXPECT_EQ(copy.transform().position(), Vec3(10, 0, 0));
}

TEST_F(Cloning, KeepsActiveFlagsAndEnabledStatesAndRunsHooksAfterTheCopy) {
    SceneObject& tmpl = make("tmpl");
    auto& rec = tmpl.addComponent<test::Recorder>();
    rec.label = "r";
    SceneObject& hidden = make("hidden", &tmpl);
    hidden.setActive(false);
    tmpl.setActive(false);
    // The copy keeps each object's own flag. The hidden child must be inactive by itself and not
    // just because its parent is.
    SceneObject& copy = world.scene().instantiate(tmpl);
    EXPECT_FALSE(copy.activeSelf());
    EXPECT_FALSE(copy.findChild("hidden")->activeSelf());

    tmpl.setActive(true);
    // Enabled belongs to the component and active to the object, so the next copy must be a live
    // object with a disabled component.
    rec.setEnabled(false);
    SceneObject& live = world.scene().instantiate(tmpl);
    auto* r = live.getComponent<test::Recorder>();
    EXPECT_TRUE(live.activeInHierarchy());
    EXPECT_FALSE(r->enabled());
    EXPECT_EQ(r->label, "r");  // fields are in place before any hook of the copy
}

TEST_F(Cloning, UnderAParentAndKeepsLocalPoseWithoutPosition) {
    SceneObject& parent = make("parent");
    parent.transform().setPosition({0, 5, 0});
    SceneObject& tmpl = make("tmpl");
    tmpl.transform().setLocalPosition({1, 0, 0});
    SceneObject& copy = world.scene().instantiate(tmpl, &parent);
    EXPECT_EQ(copy.parent(), &parent);
    // The template's local position (1, 0, 0) is kept and now counts from the parent at (0, 5, 0),
    // which gives (1, 5, 0).
    EXPECT_EQ(copy.transform().position(), Vec3(1, 5, 0));
}

TEST_F(Cloning, UnderItselfOrItsOwnChildCopiesTheTemplateAsItWasBefore) {
    SceneObject& tmpl = make("tank");
    SceneObject& turret = make("turret", &tmpl);
    make("barrel", &turret);

    // The copy becomes a child of the object being copied. If children were still being read after
    // it was attached, it would turn up among them.
    SceneObject& inside = world.scene().instantiate(tmpl, &tmpl);
    EXPECT_EQ(inside.parent(), &tmpl);
    ASSERT_EQ(inside.children().size(), 1u);
    EXPECT_EQ(inside.children()[0]->name, "turret");
    ASSERT_EQ(inside.children()[0]->children().size(), 1u);
    // The chain has to end at the barrel, with no copy of the copy below it.
    EXPECT_TRUE(inside.children()[0]->children()[0]->children().empty());

    size_t before = world.scene().objectCount();
    SceneObject& deeper = world.scene().instantiate(tmpl, &turret);
    EXPECT_EQ(deeper.parent(), &turret);
    // The template had six objects (three of its own, three of the first copy); so has the copy.
    EXPECT_EQ(world.scene().objectCount(), before + 6);
}

struct Hooked : Component {
    static constexpr const char* typeName = "Hooked";
    static void describe(TypeBuilder& t) { t.field("peer", &Hooked::peer); }
    Ref<Hooked> peer;
    bool peerReadyAtCreate = false;
    // Records whether the peer was already set, and was another component, at the moment the hook
    // ran; a later look at peer could not tell that.
    void onCreate() override { peerReadyAtCreate = peer && peer.get() != this; }
};

TEST_F(Cloning, ReferencesAreRemappedBeforeCreationHooks) {
    SceneObject& tmpl = make("tmpl");
    // The template stays inactive while it is built, so its peer is set before it goes live.
    tmpl.setActive(false);
    auto& a = tmpl.addComponent<Hooked>();
    auto& b = make("b", &tmpl).addComponent<Hooked>();
    a.peer = Ref<Hooked>(b);
    tmpl.setActive(true);
    SceneObject& copy = world.scene().instantiate(tmpl);
    auto* ca = copy.getComponent<Hooked>();
    // The flag is not described, so it starts as false in the copy. It is true only because the
    // copy's own hook ran with its peer in place.
    EXPECT_TRUE(ca->peerReadyAtCreate);
    EXPECT_EQ(ca->peer.get(), copy.findChild("b")->getComponent<Hooked>());
}

}  // namespace
}  // namespace iw
