// Navigation on a level-sized scene: fourteen islands of 120 x 120 m, each with 40 buildings,
// 400 m apart (the gameplay scene holds every level at once). Measures the bake, the load of
// the same mesh from its cache, one path query across an island, and one crowd step of 64
// agents walking back and forth across the first island.
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace iw;

// Level builds the whole scene in its constructor: the physics and navigation services first, then
// the islands and houses whose colliders supply the geometry. Calling geometryChanged makes the
// mesh stale and ready brings it up to date, so that pair is what the bake and cache benchmarks
// time. The path and crowd benchmarks work on a mesh that is already built and leave the geometry
// alone.
constexpr int kIslands = 14;
constexpr float kIslandSize = 120;
constexpr float kIslandSpacing = 400;
constexpr int kBuildings = 40;
constexpr int kAgents = 64;
constexpr float kStep = 0.02f;

// Four islands to a row: island 5 has column 1 and row 1, so its centre is (400, 0, 400).
Vec3 islandCentre(int i) { return Vec3(float(i % 4) * kIslandSpacing, 0, float(i / 4) * kIslandSpacing); }

struct Level {
    explicit Level(std::filesystem::path cache = {}) {
        world.log().setEcho(false);
        world.addService(std::make_unique<PhysicsWorld>());
        // The world owns the service; nav only points at it and is valid as long as the Level
        // lives.
        nav = &world.addService(std::make_unique<NavMesh>(std::move(cache)));
        // The fixed seed repeats the same layout for every Level, so runs measure equal work.
        std::mt19937 rng(7);
        // Centres lie within 52 m of the middle. A house is at most 7 m wide, so it ends at least
        // 4.5 m inside the edge.
        std::uniform_real_distribution<float> across(-kIslandSize / 2 + 8, kIslandSize / 2 - 8);
        std::uniform_real_distribution<float> side(2, 7);
        for (int i = 0; i < kIslands; ++i) {
            SceneObject& ground = world.scene().createObject("Island" + std::to_string(i));
            // The box is 2 m high and centred 1 m down, which puts the walkable top at y = 0.
            ground.transform().setPosition(islandCentre(i) - Vec3(0, 1, 0));
            ground.addComponent<BoxCollider>().size = {kIslandSize, 2, kIslandSize};
            ground.addComponent<NavMeshSurface>();
            for (int b = 0; b < kBuildings; ++b) {
                SceneObject& house = world.scene().createObject("House", &ground);
                float h = side(rng);
                // This is a world position, so the ground's own offset of -1 does not sink the
                // house. Half its height above zero rests its base on the island.
                house.transform().setPosition(islandCentre(i) + Vec3(across(rng), h / 2, across(rng)));
                house.addComponent<BoxCollider>().size = {side(rng), h, side(rng)};
            }
        }
    }

    World world;
    NavMesh* nav = nullptr;
};

std::filesystem::path benchFolder() {
    return std::filesystem::temp_directory_path() / ("iw_nav_bench_" + std::to_string(::getpid()));
}

void BM_Bake(benchmark::State& state) {
    Level level;
    for (auto _ : state) {
        // Without this, rounds after the first would find the mesh ready and measure nothing.
        level.nav->geometryChanged();
        benchmark::DoNotOptimize(level.nav->ready());
    }
    state.counters["polygons"] = double(level.nav->polygonCount());
}
BENCHMARK(BM_Bake)->Unit(benchmark::kMillisecond);

// Gathering the geometry, hashing it, reading the file and handing the tiles to Detour.
void BM_CacheLoad(benchmark::State& state) {
    const auto folder = benchFolder();
    Level level(folder);
    // This untimed call bakes and fills the cache; the source check in the loop catches a round
    // that baked instead.
    level.nav->ready();
    for (auto _ : state) {
        level.nav->geometryChanged();
        level.nav->ready();
        if (level.nav->source() != NavMesh::Source::Cache) state.SkipWithError("the cache was not used");
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CacheLoad)->Unit(benchmark::kMillisecond);

void BM_PathQuery(benchmark::State& state) {
    Level level;
    level.nav->ready();
    const Vec3 c = islandCentre(0);
    // r is 57 m, so the query runs between opposite corners, about 161 m in a straight line.
    const float r = kIslandSize / 2 - 3;
    for (auto _ : state) benchmark::DoNotOptimize(level.nav->findPath(c + Vec3(-r, 0, -r), c + Vec3(r, 0, r)));
}
BENCHMARK(BM_PathQuery)->Unit(benchmark::kMicrosecond);

void BM_CrowdStep64(benchmark::State& state) {
    Level level;
    const Vec3 c = islandCentre(0);
    const float r = kIslandSize / 2 - 4;
    std::vector<NavMeshAgent*> agents;
    std::vector<Vec3> ends;
    for (int i = 0; i < kAgents; ++i) {
        // Starts are 1.75 m apart, from z = -56 to 54.25; the east end lies 3 m further along,
        // still on the island.
        float z = -r + 2 * r * float(i) / kAgents;
        // Half walk east, half west, so that they meet and avoid each other in the middle.
        Vec3 west = c + Vec3(-r, 0, z), east = c + Vec3(r, 0, z + 3);
        bool eastward = i % 2 == 0;
        SceneObject& o = level.world.scene().createObject("Agent" + std::to_string(i));
        o.transform().setPosition(eastward ? west : east);
        auto& a = o.addComponent<NavMeshAgent>();
        a.setDestination(eastward ? east : west);
        agents.push_back(&a);
        // ends holds the point to walk to next, which at first is where the agent started.
        ends.push_back(eastward ? west : east);
    }
    for (int i = 0; i < 10; ++i) level.nav->simulate(kStep);  // paths found, walking
    int steps = 0;
    for (auto _ : state) {
        level.nav->simulate(kStep);
        // Every 250 steps, or 5 s of simulated time, agents that have arrived are sent back.
        // Checking this seldom keeps timer pauses rare.
        if (++steps % 250 == 0) {
            state.PauseTiming();
            for (size_t i = 0; i < agents.size(); ++i)
                if (agents[i]->remainingDistance() < 1) {
                    Vec3 next = ends[i];
                    // The present goal must be saved before setDestination replaces it, or the
                    // agent would lose its way back.
                    ends[i] = agents[i]->destination();
                    agents[i]->setDestination(next);
                }
            state.ResumeTiming();
        }
    }
    state.counters["agents"] = double(level.nav->crowdSize());
}
BENCHMARK(BM_CrowdStep64)->Unit(benchmark::kMicrosecond)->MinTime(3);

}  // namespace
