// The engine's physics against raw Bullet on the same setup, in the same run: 1,000 boxes and
// balls dropped on a ground plane, stepped at 0.02 s, and 1,000 downward ray casts over them.
// BM_StepRatio and BM_RayRatio interleave the two and report both times and their ratio.
// Instruction counts: bench/physics_instructions runs BM_StepRatio under callgrind and reports
// the ratio of each phase from the functions below.
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace iw;

// EngineScene and RawScene build the same world and offer the same step and castRays, so the
// templates and the ratio benchmarks can drive either one. Both take their layout from
// bodyPosition and rayOrigin, which keeps the work equal. The ray benchmarks first step their
// scenes until the bodies have come down, then cast without stepping further. A change to one
// scene's sizes, materials or step must be made in the other too, or the ratios stop meaning
// anything.
constexpr int kBodies = 1000;
constexpr int kColumns = 40;
constexpr float kSpacing = 1.5f;
constexpr float kStep = 0.02f;
constexpr int kSteps = 500;  // 10 s: the pile falls, settles and mostly sleeps
constexpr int kRays = 1000;

// Forty columns by 25 rows, with heights in a cycle of seven so that landings are spread over
// time. Body 47 is in column 7 of row 1 at height 0.6 + 5 * 0.3, which gives (10.5, 2.1, 1.5).
Vec3 bodyPosition(int i) {
    return Vec3(float(i % kColumns) * kSpacing, 0.6f + float(i % 7) * 0.3f,
                float(i / kColumns) * kSpacing);
}

// The small offset makes rays strike off a body's starting centre. They start above the highest
// body and reach down to y = -10, so a ray that passes every body still meets the ground.
Vec3 rayOrigin(int i) {
    return Vec3(float(i % kColumns) * kSpacing + 0.2f, 10, float(i / kColumns) * kSpacing + 0.1f);
}

struct EngineScene {
    World world;
    PhysicsWorld* physics;

    EngineScene() {
        world.log().setEcho(false);
        physics = &world.addService(std::make_unique<PhysicsWorld>());
        SceneObject& ground = world.scene().createObject("ground");
        // The top of the ground is at y = 0, and its 200 by 200 extent leaves a wide margin around
        // the grid.
        ground.transform().setPosition(Vec3(30, -0.5f, 20));
        ground.addComponent<BoxCollider>().size = Vec3(200, 1, 200);
        for (int i = 0; i < kBodies; ++i) {
            SceneObject& o = world.scene().createObject("body");
            o.transform().setPosition(bodyPosition(i));
            if (i % 2) {
                o.addComponent<SphereCollider>().radius = 0.5f;
            } else {
                o.addComponent<BoxCollider>();
            }
            // Collider and body keep their defaults here. RawScene spells the same values out by
            // hand, so a changed engine default has to be copied there.
            o.addComponent<RigidBody>();
        }
    }
    void step() { physics->simulate(kStep); }
    int castRays() {
        int hits = 0;
        for (int i = 0; i < kRays; ++i)
            hits += physics->raycast(rayOrigin(i), Vec3(0, -1, 0), 20).has_value();
        return hits;
    }
};

// The same world written directly against Bullet, with the settings the engine uses.
struct RawScene {
    // Declaration order matters: the Bullet world keeps pointers to the four objects before it,
    // and members are destroyed in reverse, so these outlive it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    // Bullet takes half extents, so this equals the engine's ground of 200 x 1 x 200, and the 0.5
    // box below is one unit wide.
    btBoxShape groundShape{btVector3(100, 0.5f, 100)};
    btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};
    btSphereShape sphereShape{0.5f};
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    RawScene() {
        world.setGravity(btVector3(0, -9.81f, 0));
        // By default Bullet refreshes the bounding boxes of sleeping bodies too. Turning that off
        // matters most in the resting phase, when most of the pile is asleep.
        world.setForceUpdateAllAabbs(false);
        add(groundShape, 0, btVector3(30, -0.5f, 20));
        // The engine's default angular drag of 0.05 in Bullet's damping terms.
        const float angularDamping = 1 - std::pow(1 + 0.05f * kStep, -1 / kStep);
        for (int i = 0; i < kBodies; ++i) {
            Vec3 p = bodyPosition(i);
            btRigidBody& b = add(i % 2 ? static_cast<btCollisionShape&>(sphereShape) : boxShape, 1,
                                 btVector3(p.x, p.y, p.z));
            // Bullet scales spin by (1 - d)^dt in each step. With d about 0.0488 and dt 0.02 that
            // is 1 / 1.001, the same as dividing by 1 + 0.05 * 0.02.
            b.setDamping(0, angularDamping);
            b.setSleepingThresholds(0.1f, 0.1f);
        }
    }
    // Mass 0 makes a static body in Bullet, so the ground skips the inertia calculation. Bodies
    // and motion states are held by pointer because Bullet keeps their addresses, which must not
    // move when the vectors grow.
    btRigidBody& add(btCollisionShape& shape, float mass, const btVector3& at) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) shape.calculateLocalInertia(mass, inertia);
        states.push_back(
            std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), at)));
        btRigidBody::btRigidBodyConstructionInfo info(mass, states.back().get(), &shape, inertia);
        info.m_friction = 0.6f;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
        return *bodies.back();
    }
    // The bodies are destroyed before the world, being declared after it, so they have to leave it
    // first.
    ~RawScene() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
    // With zero substeps Bullet advances once by exactly kStep, instead of gathering time and
    // interpolating.
    void step() { world.stepSimulation(kStep, 0); }
    int castRays() {
        int hits = 0;
        for (int i = 0; i < kRays; ++i) {
            Vec3 o = rayOrigin(i);
            btVector3 from(o.x, o.y, o.z), to(o.x, o.y - 20, o.z);
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            // Picks the GJK convex cast over Bullet's default ray test for convex shapes; the two
            // differ in cost and precision, so this affects the ratio.
            cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
            world.rayTest(from, to, cb);
            hits += cb.hasHit();
        }
        return hits;
    }
};

template <class S>
void stepScene(benchmark::State& state) {
    S scene;
    for (auto _ : state) scene.step();
}

template <class S>
void castOverSettledScene(benchmark::State& state) {
    S scene;
    // 200 steps are 4 s of simulated time, enough for the drop to be over before the rays are
    // timed.
    for (int i = 0; i < 200; ++i) scene.step();
    int hits = 0;
    for (auto _ : state) hits = scene.castRays();
    state.counters["hits"] = hits;
}

// Each phase of BM_StepRatio steps through its own function, so that callgrind's inclusive
// counts give the instructions of each phase and side (noipa: never merged or cloned).
template <class S>
[[gnu::noipa]] void settlingStep(S& s) {
    s.step();
}
template <class S>
[[gnu::noipa]] void middleStep(S& s) {
    s.step();
}
template <class S>
[[gnu::noipa]] void restingStep(S& s) {
    s.step();
}
// With 500 steps, 0 to 99 are settling, 100 to 299 middle and 300 to 499 resting. BM_StepRatio
// repeats these bounds when it sums times, so change both together.
template <class S>
void phaseStep(S& s, int i) {
    if (i < 100) {
        settlingStep(s);
    } else if (i < kSteps - 200) {
        middleStep(s);
    } else {
        restingStep(s);
    }
}

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Interleaves engine and raw steps so both see the same machine state; times per step, over
// the whole run and over its first 100 steps (falling and settling) and last 200 (at rest).
void BM_StepRatio(benchmark::State& state) {
    struct Phase {
        double engine = 0, raw = 0;
        int steps = 0;
    } all, settling, resting;
    for (auto _ : state) {
        // Fresh scenes in each iteration make every run start from the drop. Building them falls
        // outside the clock readings below, so the counters, not the benchmark's own time, give
        // the cost of a step.
        EngineScene e;
        RawScene r;
        for (int i = 0; i < kSteps; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            phaseStep(e, i);
            auto t1 = std::chrono::steady_clock::now();
            phaseStep(r, i);
            auto t2 = std::chrono::steady_clock::now();
            // A step always counts towards the whole run and also towards its phase, if it has
            // one; null stands for a phase it is not in.
            for (Phase* p :
                 {&all, i < 100 ? &settling : nullptr, i >= kSteps - 200 ? &resting : nullptr}) {
                if (!p) continue;
                p->engine += seconds(t1 - t0);
                p->raw += seconds(t2 - t1);
                ++p->steps;
            }
        }
    }
    state.counters["engine_ms"] = 1e3 * all.engine / all.steps;
    state.counters["raw_ms"] = 1e3 * all.raw / all.steps;
    // Both sums cover the same steps, so no division by the count is needed. A ratio of 1.2 means
    // the engine took 20% longer than raw Bullet.
    state.counters["ratio"] = all.engine / all.raw;
    state.counters["settling_ratio"] = settling.engine / settling.raw;
    state.counters["resting_ratio"] = resting.engine / resting.raw;
    state.counters["settling_raw_ms"] = 1e3 * settling.raw / settling.steps;
    state.counters["resting_raw_ms"] = 1e3 * resting.raw / resting.steps;
}

void BM_RayRatio(benchmark::State& state) {
    EngineScene e;
    RawScene r;
    for (int i = 0; i < 200; ++i) {
        e.step();
        r.step();
    }
    double engine = 0, raw = 0;
    int engineHits = 0, rawHits = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        // The scenes stay still during the loop, so every pass repeats the same casts and the last
        // hit count stands for all.
        engineHits = e.castRays();
        auto t1 = std::chrono::steady_clock::now();
        rawHits = r.castRays();
        auto t2 = std::chrono::steady_clock::now();
        engine += seconds(t1 - t0);
        raw += seconds(t2 - t1);
    }
    double n = double(state.iterations());
    state.counters["engine_ms"] = 1e3 * engine / n;
    state.counters["raw_ms"] = 1e3 * raw / n;
    state.counters["ratio"] = engine / raw;
    // Reported for both sides as a check: differing counts would mean that the rays did not do the
    // same work.
    state.counters["engine_hits"] = engineHits;
    state.counters["raw_hits"] = rawHits;
}

// The fixed count makes the run cover the fall and the rest exactly once. Left to choose, the
// library could add many cheap resting steps and lower the average.
BENCHMARK_TEMPLATE(stepScene, EngineScene)
    ->Name("BM_EngineStep")
    ->Iterations(kSteps)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(stepScene, RawScene)
    ->Name("BM_RawStep")
    ->Iterations(kSteps)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(castOverSettledScene, EngineScene)
    ->Name("BM_EngineRays")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(castOverSettledScene, RawScene)
    ->Name("BM_RawRays")
    ->Unit(benchmark::kMillisecond);
// Three iterations are three whole drops of 500 steps on each side.
BENCHMARK(BM_StepRatio)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RayRatio)->Unit(benchmark::kMillisecond);

}  // namespace
