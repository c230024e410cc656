// The running navigation mesh on Detour: the loaded tiles, path and nearest-point queries, and
// the crowd that moves agents along their paths and around each other. Engine types only.
#pragma once

#include "engine/core/math.h"
#include "engine/nav/nav_cache.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class dtNavMesh;
class dtNavMeshQuery;
class dtCrowd;
class dtQueryFilter;

namespace iw::nav {

using PolyRef = uint64_t;

struct Nearest {
    PolyRef poly = 0;  // 0: nothing within the box
    Vec3 point{0};
};

enum class TargetState { None, Pending, Valid, Failed, Velocity };

struct CrowdAgentParams {
    float radius = 0.5f;
    float height = 2;
    float maxSpeed = 3.5f;
    float maxAcceleration = 8;
    bool operator==(const CrowdAgentParams&) const = default;
};

struct CrowdAgentState {
    Vec3 position{0};
    Vec3 velocity{0};
    TargetState target = TargetState::None;
    PolyRef lastPoly = 0;  // end of the path the agent follows
    Vec3 pathEnd{0};
};

class DetourBackend {
public:
    ~DetourBackend();

    // Checks every tile before Detour reads it; null and `why` when one is unsound. The crowd
    // holds up to `crowdCapacity` agents.
    static std::unique_ptr<DetourBackend> load(const BakedNavMesh& mesh, int crowdCapacity,
                                               std::string& why);

    Nearest nearest(Vec3 point, Vec3 halfExtents) const;
    // Corners from one point on the mesh to another (or, when that is unreachable, to the
    // nearest reachable point); `complete` tells which.
    std::vector<Vec3> findPath(const Nearest& from, const Nearest& to, bool& complete) const;
    int polygonCount() const;
    // Every polygon edge as pairs of points, for drawing.
    void edges(std::vector<Vec3>& segments) const;

    // The crowd; an index stays the agent's until it is removed; -1 when the crowd is full.
    int addAgent(Vec3 position, const CrowdAgentParams& params);
    void removeAgent(int index);
    void setParams(int index, const CrowdAgentParams& params);
    bool requestTarget(int index, const Nearest& target);
    void requestVelocity(int index, Vec3 velocity);
    void clearTarget(int index);
    void update(float step);
    CrowdAgentState agent(int index) const;
    // Length of the agent's path from where it stands to its end, and its corners.
    float remainingDistance(int index) const;
    const std::vector<Vec3>& agentCorners(int index) const;
    int activeAgents() const;

private:
    DetourBackend();

    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    mutable std::vector<Vec3> corners;  // scratch for the straight path
};

}  // namespace iw::nav
