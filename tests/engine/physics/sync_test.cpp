// Physics looks at a transform only when its pose version changed, and at a body's and a
// collider's fields every step: whatever is changed in code on a resting, sleeping pile is
// seen at the next step, and what is not changed leaves the pile asleep.
#include "tests/engine/physics/physics_fixture.h"

namespace iw {
namespace {

// A crate asleep on the ground, its lid a child collider of the same body, and a static shelf.
class SleepingCrate : public test::PhysicsTest {
public:
    void SetUp() override {
        ground();
        crateShape = &box("crate", Vec3(0, 0.5f, 0));
        crate = &body(*crateShape);
        lid = &box("lid", Vec3(0, 1.1f, 0), Vec3(1, 0.2f, 1), &crate->object());
        shelf = &box("shelf", Vec3(6, 2, 0), Vec3(2, 0.2f, 2));
        for (int i = 0; i < 600 && !crate->isSleeping(); ++i) steps(1);
        ASSERT_TRUE(crate->isSleeping());
    }
    // Where a ray down through the crate's column first meets something, and what.
    std::pair<float, std::string> topBelow(float x = 0) {
        auto hit = physics.raycast(Vec3(x, 10, 0), -axis::up, 20, kAllLayers);
        if (!hit) return {0, ""};
        return {hit->point.y, hit->object->name};
    }

    using PhysicsTest::physics;
    BoxCollider* crateShape = nullptr;
    RigidBody* crate = nullptr;
    BoxCollider* lid = nullptr;
    BoxCollider* shelf = nullptr;
};

struct ChangeCase {
    const char* name;
    std::function<void(SleepingCrate&)> change;
    float top;            // the height a ray down the crate's column stops at after one step
    const char* topName;  // and what it hits
    bool awake;
    friend void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }
};

class ChangesOnASleepingCrate : public SleepingCrate,
                                public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangesOnASleepingCrate, AreSeenAtTheNextStep) {
    ASSERT_EQ(topBelow().second, "lid");
    ASSERT_NEAR(topBelow().first, 1.2f, 0.02f);
    GetParam().change(*this);
    steps(1);
    auto [top, name] = topBelow();
    EXPECT_NEAR(top, GetParam().top, 0.02f);
    EXPECT_EQ(name, GetParam().topName);
    EXPECT_EQ(!crate->isSleeping(), GetParam().awake);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangesOnASleepingCrate,
    ::testing::Values(
        ChangeCase{"Nothing", [](SleepingCrate&) {}, 1.2f, "lid", false},
        ChangeCase{"MovedAndPutBack",
                   [](SleepingCrate& t) {
                       Transform& tr = t.crate->transform();
                       Vec3 was = tr.position();
                       tr.setPosition(was + Vec3(0, 3, 0));
                       tr.setPosition(was);
                   },
                   1.2f, "lid", false},
        ChangeCase{"Lifted",
                   [](SleepingCrate& t) { t.crate->transform().translate(Vec3(0, 2, 0)); },
                   3.2f, "lid", true},
        ChangeCase{"LidMovedOnTheCrate",
                   [](SleepingCrate& t) { t.lid->transform().setLocalPosition(Vec3(0, 1, 0)); },
                   1.6f, "lid", true},
        ChangeCase{"LidGrown", [](SleepingCrate& t) { t.lid->size = Vec3(1, 1, 1); }, 1.6f, "lid",
                   true},
        ChangeCase{"LidScaled",
                   [](SleepingCrate& t) { t.lid->transform().setLocalScale(Vec3(1, 5, 1)); },
                   1.6f, "lid", true},
        ChangeCase{"CrateGrown", [](SleepingCrate& t) { t.crateShape->center = Vec3(0, 1, 0); },
                   2.0f, "crate", true},
        ChangeCase{"LidMadeATrigger", [](SleepingCrate& t) { t.lid->isTrigger = true; }, 1.0f,
                   "crate", true},
        ChangeCase{"LidOnAnotherLayer",
                   [](SleepingCrate& t) {
                       t.physics.setLayerCollision(0, 7, false);
                       t.lid->object().layer = 7;
                   },
                   1.2f, "lid", true},
        ChangeCase{"LidTakenOffTheCrate",
                   [](SleepingCrate& t) { t.lid->object().setParent(nullptr); }, 1.2f, "lid",
                   true},
        ChangeCase{"CrateMadeKinematic", [](SleepingCrate& t) { t.crate->isKinematic = true; },
                   1.2f, "lid", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SleepingCrate, AShelfMovedInCodeIsSeenAndWakesWhatLayOnIt) {
    BoxCollider& cup = box("cup", Vec3(6, 2.35f, 0), Vec3(0.5f));
    RigidBody& cupBody = body(cup);
    for (int i = 0; i < 600 && !cupBody.isSleeping(); ++i) steps(1);
    ASSERT_TRUE(cupBody.isSleeping());
    shelf->transform().translate(Vec3(0, 0, 5));
    steps(1);
    EXPECT_FALSE(cupBody.isSleeping());
    EXPECT_EQ(topBelow(6).second, "cup");
    steps(60);
    EXPECT_EQ(topBelow(6).second, "cup");
    EXPECT_NEAR(topBelow(6).first, 0.5f, 0.02f) << "fallen to the ground";
}

}  // namespace
}  // namespace iw
