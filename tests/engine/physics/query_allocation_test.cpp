// Queries run many times a frame (aiming, ground probes, blast radii): once their lists have
// grown, ray casts, raycastAll and sphere overlaps allocate nothing. This file counts every
// malloc of the test binary, Bullet's included, while a flag is set.
#include "tests/engine/physics/physics_fixture.h"

#include <atomic>
#include <cstdlib>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace {
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};

void note() {
    if (counting) ++allocations;
}
}  // namespace

// Under AddressSanitizer its own allocator must stay in place: nothing is replaced there.
#ifndef __SANITIZE_ADDRESS__
extern "C" {
void* malloc(size_t size) {
    note();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    note();
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
    note();
    return __libc_realloc(p, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    note();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    note();
    *out = __libc_memalign(alignment, size);
    return *out ? 0 : ENOMEM;
}
}
#endif

namespace iw {
namespace {

class QueryAllocation : public test::PhysicsTest {
protected:
    // A ground, a row of bodies on it, a static box, a trigger, a mesh and a two-part kinematic
    // body.
    void SetUp() override {
#ifdef __SANITIZE_ADDRESS__
        GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
#endif
        ground();
        for (int i = 0; i < 10; ++i) body(box("crate", Vec3(float(i) * 2, 0.5f, 0)));
        box("wall", Vec3(0, 1, 6), Vec3(30, 2, 1));
        box("zone", Vec3(4, 1, 3), Vec3(3)).isTrigger = true;
        place("island", Vec3(10, 0.2f, -8))
            .addComponent<MeshCollider>()
            .setMesh({{-3, 0, -3}, {3, 0, -3}, {3, 0, 3}, {-3, 0, 3}, {0, 2, 0}},
                     {0, 4, 1, 1, 4, 2, 2, 4, 3, 3, 4, 0});
        SceneObject& boat = place("boat", Vec3(-6, 1, 0));
        boat.addComponent<RigidBody>().isKinematic = true;
        box("hull", Vec3(-6, 1, 0), Vec3(2, 1, 4), &boat);
        box("mast", Vec3(-6, 3, 0), Vec3(0.3f, 3, 0.3f), &boat);
        steps(3);
    }

    // Runs the queries once to let the lists grow, then counts the allocations of ten rounds.
    int allocationsOf(const std::function<void()>& queries) {
        queries();
        allocations = 0;
        counting = true;
        for (int i = 0; i < 10; ++i) queries();
        counting = false;
        return allocations.load();
    }

    std::vector<RaycastHit> hits;
    std::vector<Collider*> found;
};

TEST_F(QueryAllocation, RaycastAllocatesNothing) {
    int hitCount = 0;
    EXPECT_EQ(allocationsOf([&] {
                  hitCount = 0;
                  hitCount += physics.raycast(Vec3(10, 5, -8), -axis::up).has_value();
                  for (int i = 0; i < 12; ++i)
                      hitCount += physics.raycast(Vec3(float(i) * 2 - 6, 10, 0), -axis::up, 20,
                                                  kAllLayers, true)
                                      .has_value();
                  hitCount += physics.raycast(Vec3(-20, 1, 0), axis::right).has_value();
              }),
              0);
    EXPECT_EQ(hitCount, 14) << "every ray hits something";
}

TEST_F(QueryAllocation, RaycastAllIntoAListAllocatesNothing) {
    EXPECT_EQ(allocationsOf([&] {
                  physics.raycastAll(Vec3(-20, 0.5f, 0), axis::right, hits, 100);
                  physics.raycastAll(Vec3(10, 5, -8), -axis::up, hits, 20);
                  physics.raycastAll(Vec3(-6, 10, 0), -axis::up, hits, 20, kAllLayers, true);
              }),
              0);
    std::vector<std::string> names;
    for (const RaycastHit& h : hits) names.push_back(h.object->name);
    EXPECT_EQ(names, (std::vector<std::string>{"mast", "hull", "ground"}));
}

TEST_F(QueryAllocation, SphereOverlapIntoAListAllocatesNothing) {
    size_t wide = 0;
    EXPECT_EQ(allocationsOf([&] {
                  physics.overlapSphere(Vec3(0, 0.5f, 0), 30, found, kAllLayers, false);
                  wide = found.size();
                  physics.overlapSphere(Vec3(-6, 3, 0), 0.5f, found, kAllLayers, true);
              }),
              0);
    EXPECT_EQ(wide, 15u) << "the ground, ten crates, the wall, the island, the hull and the mast";
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->object().name, "mast");
}

TEST_F(QueryAllocation, TheCounterSeesAllocations) {
    // The returning form hands out a new list each time: the counter must see it.
    EXPECT_GT(allocationsOf([&] { hits = physics.raycastAll(Vec3(-20, 0.5f, 0), axis::right); }),
              0);
}

}  // namespace
}  // namespace iw
