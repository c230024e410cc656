/*
 * Keeps one navigation mesh and its crowd for the current scene and moves the joined agents over
 * it. Changed geometry only raises the dirty flag; the next ready(), or endFrame() with an agent
 * waiting, turns it into a rebuild that tries the cache file before baking. A physics step has a
 * fixed order: place agents without a crowd slot, send speed limits, update the crowd, copy the
 * results to the objects. An agent's crowdIndex is a slot in the current backend, so rebuild() and
 * sceneUnloading() set it to -1 when they drop that backend; agent code relies on this before it
 * touches the backend.
 */
#include "engine/nav/nav_mesh.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/nav/detour_backend.h"
#include "engine/nav/nav_geometry.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/recast_bake.h"
#include "engine/physics/rigid_body.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace iw {

namespace {

constexpr float kHaltSpeed = 0.001f;     // metres per second: the crowd's "stand still"
constexpr float kArrivalSlack = 0.05f;   // metres beyond the stopping distance that count as there
constexpr float kStalledSpeed = 0.2f;    // metres per second: no longer getting anywhere
constexpr float kTurningSpeed = 0.1f;    // metres per second below which the heading stays

std::string text(Vec3 p) { return str("(", p.x, ", ", p.y, ", ", p.z, ")"); }

// A quaternion and its negative are the same rotation, so abs() compares headings regardless of
// sign, and min() keeps rounding from handing acos a value above 1. A turn within the limit, or
// too small to divide by, lands exactly on the target. Otherwise the step is a fraction of the
// turn: 2.4 of 90 degrees gives about 0.027.
Quat turnTowards(Quat from, Quat to, float maxDegrees) {
    float d = std::min(1.0f, std::abs(glm::dot(from, to)));
    float angle = glm::degrees(2 * std::acos(d));
    if (angle <= maxDegrees || angle < 1e-4f) return to;
    return slerp(from, to, maxDegrees / angle);
}

// Replaces whatever is not a letter, digit, dash or underscore, so "Level 1" becomes
// "Level_1.navmesh". Different scene names can therefore map to one file; the key passed to the
// cache reader is what ties the content to a geometry.
std::string fileName(const std::string& scene) {
    std::string out;
    for (char c : scene) out += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
    return (out.empty() ? "scene" : out) + ".navmesh";
}

}  // namespace

NavMesh::NavMesh(std::filesystem::path cacheFolder) : folder(std::move(cacheFolder)) {}

// Defined here because the header only forward-declares DetourBackend, and the unique_ptr needs
// the complete type to delete it.
NavMesh::~NavMesh() = default;

std::filesystem::path NavMesh::cacheFile() const {
    if (folder.empty()) return {};
    return folder / fileName(world().scene().name);
}

bool NavMesh::ready() {
    if (dirty) rebuild();
    return backend != nullptr;
}

void NavMesh::rebuild() {
    // Cleared before anything can fail, so a scene that yields no mesh is not gathered and baked
    // again at every query, only after the next geometry change.
    dirty = false;
    ++meshVersion;
    // The old slots die with the backend below. Goals are left alone, so that place() can send
    // each agent on to its destination over the new mesh.
    for (NavMeshAgent* a : agents) {
        a->crowdIndex = -1;
        a->placeTried = false;
    }
    backend.reset();
    from = Source::None;
    buildSettings = findSettings();
    NavGeometry geometry = gatherNavGeometry(world().scene());
    if (geometry.triangles.empty()) return;
    const uint64_t key = navGeometryHash(geometry, buildSettings);
    const std::filesystem::path file = cacheFile();
    if (!file.empty() && loadCached(file, key)) return;
    bake(geometry, file, key);
}

// Never fails: without a settings object, or with one that does not pass its check, the bake runs
// on default settings. The result also feeds the cache key.
NavMeshBuildSettings NavMesh::findSettings() {
    std::vector<NavMeshSettings*> all = world().scene().findAll<NavMeshSettings>(true);
    if (all.empty()) return {};
    const NavMeshSettings& first = *all.front();
    if (all.size() > 1)
        world().log().error(str("The scene \"", world().scene().name, "\" has ", all.size(),
                                " NavMeshSettings; the one on \"", first.object().path(), "\" is used"));
    if (std::string why = first.settings.check(); !why.empty()) {
        world().log().error(str("NavMeshSettings on \"", first.object().path(), "\": ", why,
                                "; the default settings are used"));
        return {};
    }
    return first.settings;
}

bool NavMesh::loadCached(const std::filesystem::path& file, uint64_t key) {
    NavCacheRead read = readNavCache(file, key);
    std::string why = read.why;
    if (read.mesh) {
        // Loading can refuse a mesh that was read without trouble; it then puts its reason in why,
        // and the file is logged below as damaged. If why stays empty and the file is not stale,
        // the bake follows without a message.
        backend = nav::DetourBackend::load(*read.mesh, kCrowdCapacity, why);
        if (backend) {
            from = Source::Cache;
            world().log().info(str("Navigation mesh read from ", file.string()));
            return true;
        }
    }
    if (read.stale)
        world().log().info(str("Navigation mesh cache ", file.string(), " is out of date (", why,
                               "); baking it again"));
    else if (!why.empty())
        world().log().error(str("Navigation mesh cache ", file.string(), " is damaged (", why,
                                "); baking it again"));
    return false;
}

void NavMesh::bake(const NavGeometry& geometry, const std::filesystem::path& file, uint64_t key) {
    const std::string& scene = world().scene().name;
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    BakedNavMesh baked = bakeNavMesh(geometry, buildSettings, error);
    if (!error.empty()) {
        world().log().error(str("Navigation mesh of scene \"", scene, "\" not baked: ", error));
        return;
    }
    // No error and no tiles is a valid outcome, logged as information. The backend stays null, so
    // ready() returns false.
    if (baked.empty()) {
        world().log().info(str("Navigation mesh of scene \"", scene, "\": nothing is walkable"));
        return;
    }
    backend = nav::DetourBackend::load(baked, kCrowdCapacity, error);
    if (!backend) {
        world().log().error(str("Navigation mesh of scene \"", scene, "\" not usable: ", error));
        return;
    }
    from = Source::Baked;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    world().log().info(str("Navigation mesh of scene \"", scene, "\" baked in ", int(ms), " ms: ",
                           baked.tiles.size(), " tiles, ", backend->polygonCount(), " polygons"));
    // The file is written only after the backend has accepted the mesh, so one that cannot be
    // loaded is not cached. A failed write costs just the cache: the mesh in memory stays in use.
    if (file.empty()) return;
    if (std::string e = writeNavCache(file, key, baked); !e.empty())
        world().log().error("Navigation mesh cache not written: " + e);
}

int NavMesh::polygonCount() { return ready() ? backend->polygonCount() : 0; }

// Does not bake, unlike the public queries; callers that need a current mesh call ready() first.
nav::Nearest NavMesh::nearest(Vec3 point, Vec3 halfExtents) const {
    return backend ? backend->nearest(point, halfExtents) : nav::Nearest{};
}

// Widens the search box step by step, so that a near point is found cheaply.
nav::Nearest NavMesh::nearestWithin(Vec3 point, float reach) const {
    // For a reach of 512 the half widths are 2, 8, 32, 128 and 512, with twice that vertically.
    // The min() makes the last box exactly the reach, which also ends the loop when nothing is
    // found.
    for (float h = 2;; h *= 4) {
        float r = std::min(h, reach);
        nav::Nearest n = nearest(point, Vec3(r, 2 * r, r));
        if (n.poly || r >= reach) return n;
    }
}

std::optional<Vec3> NavMesh::nearestPoint(Vec3 point) {
    if (!ready()) return std::nullopt;
    nav::Nearest n = nearestWithin(point, kNearestReach);
    if (!n.poly) return std::nullopt;
    return n.point;
}

NavPath NavMesh::findPath(Vec3 start, Vec3 end) {
    NavPath path;
    if (!ready()) return path;
    // Both ends are snapped to the mesh first. If either has no mesh within reach, the path keeps
    // its Invalid status and no corners.
    nav::Nearest a = nearestWithin(start, kNearestReach), b = nearestWithin(end, kNearestReach);
    if (!a.poly || !b.poly) return path;
    bool complete = false;
    path.corners = backend->findPath(a, b, complete);
    if (!path.corners.empty()) path.status = complete ? NavPathStatus::Complete : NavPathStatus::Partial;
    return path;
}

int NavMesh::crowdSize() const { return backend ? backend->activeAgents() : 0; }

void NavMesh::debugLines(std::vector<Vec3>& meshEdges, std::vector<Vec3>& agentPaths) {
    if (!backend) return;
    backend->edges(meshEdges);
    for (NavMeshAgent* a : agents) {
        if (a->crowdIndex < 0 || !a->hasGoal) continue;
        const std::vector<Vec3>& c = backend->agentCorners(a->crowdIndex);
        // Corners become separate segments: A, B, C is appended as A, B, B, C.
        for (size_t i = 1; i < c.size(); ++i) agentPaths.insert(agentPaths.end(), {c[i - 1], c[i]});
    }
}

// Only registers the agent, and once even if it joins twice. Its crowd slot comes later, from
// place() in the next step or from setDestination().
void NavMesh::join(NavMeshAgent& agent) {
    if (std::find(agents.begin(), agents.end(), &agent) == agents.end()) agents.push_back(&agent);
    agent.crowdIndex = -1;
    agent.placeTried = false;
}

void NavMesh::leave(NavMeshAgent& agent) {
    // Must come first: once the agent is off the list, nothing here would free its crowd slot.
    unplace(agent);
    std::erase(agents, &agent);
}

// Half extents of the box in which an agent may snap to the mesh, kept far smaller than
// kNearestReach so that it is not pulled to a distant spot. An agentRadius of 0.5 and agentHeight
// of 2 give (1, 2, 1).
Vec3 NavMesh::placementExtents() const {
    float r = std::max(buildSettings.agentRadius * 2, 1.0f);
    return Vec3(r, std::max(buildSettings.agentHeight, 1.0f), r);
}

// One try per enabling, warp or new mesh: an agent off the mesh reports once and stays put.
bool NavMesh::place(NavMeshAgent& agent) {
    const bool haveMesh = ready();  // a new mesh resets every agent's try
    if (agent.crowdIndex >= 0) return true;
    if (agent.placeTried) return false;
    agent.placeTried = true;
    const std::string who = agent.object().path();
    if (!haveMesh) {
        world().log().error(str("The navigation agent of \"", who, "\" has no navigation mesh to stand on"));
        return false;
    }
    Vec3 feet = agent.transform().position() - Vec3(0, agent.baseOffset, 0);
    nav::Nearest spot = nearest(feet, placementExtents());
    if (!spot.poly) {
        world().log().error(str("The navigation agent of \"", who, "\" at ", text(feet),
                                " is not close enough to the navigation mesh"));
        return false;
    }
    if (!placeAt(agent, spot)) return false;
    if (agent.hasGoal) {
        // Heads for the destination again, on what may be a new mesh.
        agent.hasGoal = false;
        // The flag is cleared first because requestGoal() would otherwise take the same point for
        // a path already under way and send nothing to the new crowd slot. If the goal is out of
        // reach now, the agent is still placed, but without a destination.
        requestGoal(agent, agent.goalPoint);
    }
    return true;
}

// Needs a backend. The old slot is released first, so an agent that is warped never holds two; if
// the crowd is full it ends up with none.
bool NavMesh::placeAt(NavMeshAgent& agent, const nav::Nearest& spot) {
    unplace(agent);
    nav::CrowdAgentParams p{agent.radius, agent.height, agent.speed, agent.acceleration};
    int index = backend->addAgent(spot.point, p);
    if (index < 0) {
        world().log().error(str("The navigation agent of \"", agent.object().path(),
                                "\" finds the crowd full (", kCrowdCapacity, " agents)"));
        return false;
    }
    agent.crowdIndex = index;
    agent.sent = p;
    agent.arrived = false;
    return true;
}

void NavMesh::unplace(NavMeshAgent& agent) {
    if (agent.crowdIndex >= 0 && backend) backend->removeAgent(agent.crowdIndex);
    agent.crowdIndex = -1;
}

// Needs a placed agent, since the target goes to its crowd slot. When no mesh is near the target
// it returns false and leaves the previous goal untouched.
bool NavMesh::requestGoal(NavMeshAgent& agent, Vec3 target) {
    nav::Nearest goal = nearestWithin(target, kNearestReach);
    if (!goal.poly) return false;
    // The same point again (a chase that stands still) keeps the path it has.
    if (agent.hasGoal && goal.poly == agent.goalPoly && glm::distance(goal.point, agent.goalPoint) < 0.01f)
        return true;
    agent.hasGoal = true;
    agent.arrived = false;
    agent.goalPoint = goal.point;
    agent.goalPoly = goal.poly;
    return backend->requestTarget(agent.crowdIndex, goal);
}

// Rebuilds only if an agent is still waiting for its first try; otherwise the flag stays up until
// something needs the mesh. The agents themselves are placed in the next step.
void NavMesh::endFrame() {
    if (!dirty) return;
    const bool waiting = std::any_of(agents.begin(), agents.end(), [](const NavMeshAgent* a) {
        return a->crowdIndex < 0 && !a->placeTried;
    });
    if (waiting) rebuild();
}

void NavMesh::simulate(float step) {
    if (agents.empty()) return;
    for (NavMeshAgent* a : agents)
        if (a->crowdIndex < 0) place(*a);
    if (!backend) return;
    // The slot is tested again because place() above can rebuild the mesh, which also takes the
    // slots of agents the loop had already passed; those are placed in the next step.
    for (NavMeshAgent* a : agents)
        if (a->crowdIndex >= 0) steer(*a);
    backend->update(step);
    // Counted after the update, so that distances the agents cached before it are measured again.
    ++stepCount;
    for (NavMeshAgent* a : agents)
        if (a->crowdIndex >= 0) follow(*a, step);
}

void NavMesh::steer(NavMeshAgent& agent) {
    nav::CrowdAgentParams p{agent.radius, agent.height, maxSpeedFor(agent), std::max(agent.acceleration, 0.0f)};
    if (p == agent.sent) return;
    backend->setParams(agent.crowdIndex, p);
    agent.sent = p;
}

// The speed limit of this step: full speed, a braking curve that ends at the stopping
// distance, or standing still (stopped, or arrived).
float NavMesh::maxSpeedFor(NavMeshAgent& agent) {
    const float speed = std::max(agent.speed, 0.0f);
    // Arrival is sticky: only a new goal, a new placement, resetPath() or disabling clears it, so
    // a nudge does not set the agent walking again.
    if (agent.isStopped || agent.arrived) return kHaltSpeed;
    if (!agent.hasGoal) return speed;
    nav::CrowdAgentState s = backend->agent(agent.crowdIndex);
    if (s.target != nav::TargetState::Valid) return speed;
    const float accel = std::max(agent.acceleration, 0.01f);
    // Braking distance v²/2a: 3.5 m/s at 8 m/s² needs about 0.77 m, so with no stopping distance
    // the path is first measured about 1.77 m from its end.
    const float braking = speed * speed / (2 * accel);
    // The straight line is never longer than the path: far from the end, no path walk needed.
    if (glm::distance(s.position, s.pathEnd) > agent.stoppingDistance + braking + 1) return speed;
    const float left = backend->remainingDistance(agent.crowdIndex) - agent.stoppingDistance;
    // An end on the mesh's edge (a partial path, a destination off the mesh) can hold the agent
    // a little short, as the crowd keeps it off the edge: that counts as there too.
    const bool stalled = left <= agent.radius && glm::length(s.velocity) < kStalledSpeed;
    if (left <= kArrivalSlack || stalled) {
        agent.arrived = true;
        return kHaltSpeed;
    }
    if (!agent.autoBraking) return speed;
    // The same formula solved for speed: with 0.5 m left at 8 m/s² the limit is about 2.83 m/s.
    // The arrival test above has already taken the cases where left is zero or negative.
    return std::clamp(std::sqrt(2 * accel * left), kHaltSpeed, speed);
}

void NavMesh::follow(NavMeshAgent& agent, float step) {
    nav::CrowdAgentState s = backend->agent(agent.crowdIndex);
    Transform& t = agent.transform();
    t.setPosition(s.position + Vec3(0, agent.baseOffset, 0));
    // The vertical part is dropped so that slopes do not tilt the object.
    const Vec3 flat(s.velocity.x, 0, s.velocity.z);
    if (agent.updateRotation && glm::length(flat) > kTurningSpeed)
        t.setRotation(turnTowards(t.rotation(), lookRotation(flat), agent.angularSpeed * step));
    if (auto* body = agent.object().getComponent<RigidBody>();
        body && !body->isKinematic && body->isActiveAndEnabled()) {
        body->setVelocity(s.velocity);
        body->setAngularVelocity(Vec3(0));
    }
}

void NavMesh::sceneUnloading(Scene&) {
    // Slots are reset before the list is emptied, so an agent disabled later finds nothing to
    // remove from a backend that is gone.
    for (NavMeshAgent* a : agents) a->crowdIndex = -1;
    agents.clear();
    backend.reset();
    from = Source::None;
    dirty = true;
    ++meshVersion;
}

}  // namespace iw
