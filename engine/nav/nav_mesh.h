// The navigation mesh of the current scene (a World service): baked from the scene's
// NavMeshSurface geometry with the scene's NavMeshSettings when first needed, cached in the
// data folder, and the crowd that moves every NavMeshAgent.
//
// Baking: the first use after a scene loads (an agent starting, a query) gathers the geometry
// and hashes it with the settings. A cache file for the scene holding that hash is read; a
// missing, stale or damaged one is baked again and rewritten. Surfaces made or destroyed later
// make the next use bake again; agents then stand on the new mesh where they are. An agent
// that joined this frame has the mesh made at the frame's end, so a level that starts paused
// behind its instructions does not bake in its first step of play.
//
// Agents move in the physics step, after the physics simulation: the crowd (paths, steering,
// avoidance of each other) runs on the fixed 0.02 s step, so walks repeat exactly, freeze at
// time scale 0, and game code that sets destinations in onPhysicsStep sees them act in the same
// step. Each agent then writes its object's transform.
#pragma once

#include "engine/core/math.h"
#include "engine/core/service.h"
#include "engine/nav/nav_mesh_surface.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace iw {

class NavMeshAgent;
struct NavGeometry;
namespace nav {
class DetourBackend;
struct Nearest;
}  // namespace nav

enum class NavPathStatus { Complete, Partial, Invalid };

struct NavPath {
    std::vector<Vec3> corners;  // from the start to the end, both on the mesh
    NavPathStatus status = NavPathStatus::Invalid;
};

class NavMesh : public Service {
public:
    static constexpr int kCrowdCapacity = 256;
    // How far from a point the mesh is searched for its nearest point, in metres.
    static constexpr float kNearestReach = 512;

    // An empty cache folder bakes every time.
    explicit NavMesh(std::filesystem::path cacheFolder = {});
    ~NavMesh() override;

    // Bakes or reads the mesh if the geometry changed; false when the scene has nothing walkable.
    bool ready();
    void geometryChanged() { dirty = true; }

    enum class Source { None, Baked, Cache };
    // Where the current mesh came from.
    Source source() const { return from; }
    // Changes whenever the mesh is baked or read again (or dropped).
    uint64_t version() const { return meshVersion; }
    const std::filesystem::path& cacheFolder() const { return folder; }
    // The cache file of the current scene, or empty without a cache folder.
    std::filesystem::path cacheFile() const;
    const NavMeshBuildSettings& settings() const { return buildSettings; }

    int polygonCount();
    // The point of the mesh nearest to `point` within kNearestReach.
    std::optional<Vec3> nearestPoint(Vec3 point);
    // The path between the mesh points nearest to two points: complete, or partial up to the
    // reachable point nearest to `to`.
    NavPath findPath(Vec3 from, Vec3 to);
    // Agents in the crowd now.
    int crowdSize() const;

    // Pairs of points: every polygon edge of the mesh, and every agent's remaining path.
    void debugLines(std::vector<Vec3>& meshEdges, std::vector<Vec3>& agentPaths);

    void simulate(float step) override;
    void endFrame() override;
    void sceneUnloading(Scene&) override;

private:
    friend class NavMeshAgent;

    void rebuild();
    NavMeshBuildSettings findSettings();
    bool loadCached(const std::filesystem::path& file, uint64_t key);
    void bake(const NavGeometry& geometry, const std::filesystem::path& file, uint64_t key);
    nav::Nearest nearest(Vec3 point, Vec3 halfExtents) const;
    nav::Nearest nearestWithin(Vec3 point, float reach) const;

    // Agents ask to be in the crowd while enabled and active.
    void join(NavMeshAgent& agent);
    void leave(NavMeshAgent& agent);
    bool place(NavMeshAgent& agent);
    bool placeAt(NavMeshAgent& agent, const nav::Nearest& spot);
    void unplace(NavMeshAgent& agent);
    Vec3 placementExtents() const;
    bool requestGoal(NavMeshAgent& agent, Vec3 target);
    void steer(NavMeshAgent& agent);
    float maxSpeedFor(NavMeshAgent& agent);
    void follow(NavMeshAgent& agent, float step);

    std::filesystem::path folder;
    std::unique_ptr<nav::DetourBackend> backend;
    NavMeshBuildSettings buildSettings;
    Source from = Source::None;
    bool dirty = true;
    uint64_t stepCount = 0;
    uint64_t meshVersion = 0;
    std::vector<NavMeshAgent*> agents;
};

}  // namespace iw
