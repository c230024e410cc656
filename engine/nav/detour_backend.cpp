/*
 * Turns baked tile bytes into a live Detour mesh and runs path queries and a crowd of agents on
 * it. load checks every tile, fills the mesh, then binds a query and a crowd to it, so the other
 * methods rely on all three being there. The crowd's filter 0 serves both the direct queries and
 * the agents, so they agree on what is walkable. The index from addAgent names the agent in later
 * calls; targets and velocities steer it during update, and agent reads the outcome. agentCorners
 * and remainingDistance share one scratch buffer.
 */
#include "engine/nav/detour_backend.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstring>

namespace iw::nav {

namespace {

// A search that runs out of nodes ends at the best polygon it reached, which findPath then reports
// as incomplete.
constexpr int kMaxQueryNodes = 4096;
// Caps both the polygons of a path and the corners of its straightened line.
constexpr int kMaxPath = 1024;
constexpr float kMaxAgentRadius = 2;  // metres; sizes the crowd's neighbour grid

// Rounds up to a multiple of 4, as Detour pads each section of a tile: 5 becomes 8, 8 stays 8.
constexpr size_t align4(size_t n) { return (n + 3) & ~size_t(3); }

// The layout dtCreateNavMeshData writes, and indices that stay inside the tile: Detour trusts
// both, so a tile that breaks them (cut, altered, or written by a faulty build) is refused.
std::string checkTile(const std::vector<uint8_t>& t, int maxPolys) {
    if (t.size() < sizeof(dtMeshHeader)) return "a tile is shorter than its header";
    dtMeshHeader h;
    std::memcpy(&h, t.data(), sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return "a tile has a bad header";
    // Negative counts must go before the casts to size_t below, which would turn them into huge
    // sizes. Detail meshes pair one to one with polygons, and off-mesh connections must be absent
    // because the size sum has no term for them.
    if (h.vertCount < 0 || h.polyCount < 0 || h.maxLinkCount < 0 || h.detailMeshCount != h.polyCount ||
        h.detailVertCount < 0 || h.detailTriCount < 0 || h.bvNodeCount < 0 || h.offMeshConCount != 0)
        return "a tile has unsound counts";
    if (h.polyCount > maxPolys) return "a tile has more polygons than the mesh allows";
    // Section sizes in the order they lie in the tile. Their sum must equal the blob's size
    // exactly, so every offset computed from them further down stays inside it.
    const size_t header = align4(sizeof(dtMeshHeader));
    const size_t verts = align4(sizeof(float) * 3 * size_t(h.vertCount));
    const size_t polys = align4(sizeof(dtPoly) * size_t(h.polyCount));
    const size_t links = align4(sizeof(dtLink) * size_t(h.maxLinkCount));
    const size_t details = align4(sizeof(dtPolyDetail) * size_t(h.detailMeshCount));
    const size_t detailVerts = align4(sizeof(float) * 3 * size_t(h.detailVertCount));
    const size_t detailTris = align4(4 * size_t(h.detailTriCount));
    const size_t nodes = align4(sizeof(dtBVNode) * size_t(h.bvNodeCount));
    if (header + verts + polys + links + details + detailVerts + detailTris + nodes != t.size())
        return "a tile's size does not match its counts";

    const uint8_t* at = t.data() + header + verts;
    std::vector<dtPoly> poly(size_t(h.polyCount));
    std::memcpy(poly.data(), at, sizeof(dtPoly) * poly.size());
    for (const dtPoly& p : poly) {
        if (p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON) return "a polygon has a bad corner count";
        for (int k = 0; k < p.vertCount; ++k) {
            if (p.verts[k] >= h.vertCount) return "a polygon names a missing vertex";
            unsigned short n = p.neis[k];
            // Detour stores 0 for a border edge, a flagged value for an edge to another tile, and
            // otherwise the neighbour's index plus one. With 10 polygons, 10 names the last one
            // and 11 is refused.
            if (n && !(n & DT_EXT_LINK) && n > h.polyCount) return "a polygon names a missing neighbour";
        }
    }
    // Steps to the detail records. The links are passed over unchecked because addTile builds them
    // anew.
    at += polys + links;
    const auto* tris = t.data() + header + verts + polys + links + details + detailVerts;
    for (int i = 0; i < h.detailMeshCount; ++i) {
        dtPolyDetail d;
        std::memcpy(&d, at + sizeof(dtPolyDetail) * size_t(i), sizeof d);
        const unsigned dv = unsigned(h.detailVertCount), dt = unsigned(h.detailTriCount);
        // The base is tested first so that the subtraction cannot wrap, and no sum is formed that
        // could. With 100 detail vertices and a base of 90, a count of up to 10 passes.
        if (d.vertBase > dv || d.vertCount > dv - d.vertBase || d.triBase > dt || d.triCount > dt - d.triBase)
            return "a polygon's detail lies outside its tile";
        // Detail triangles number the polygon's own corners first, then its extra vertices: with 5
        // corners and 3 extras, 0 to 7 are valid. Each triangle takes 4 bytes, three corners and a
        // flag byte.
        const unsigned corners = poly[size_t(i)].vertCount + d.vertCount;
        for (unsigned k = 0; k < d.triCount; ++k)
            for (int c = 0; c < 3; ++c)
                if (tris[(d.triBase + k) * 4 + unsigned(c)] >= corners) return "a detail triangle names a missing corner";
    }
    at = t.data() + header + verts + polys + links + details + detailVerts + detailTris;
    for (int i = 0; i < h.bvNodeCount; ++i) {
        dtBVNode n;
        // A skip may land exactly on the end of the list, which finishes the walk: of 10 nodes,
        // node 4 may skip at most 6.
        std::memcpy(&n, at + sizeof(dtBVNode) * size_t(i), sizeof n);
        // A leaf names its polygon; an inner node, how many nodes to skip.
        if (n.i >= 0 ? n.i >= h.polyCount : -n.i > h.bvNodeCount - i) return "a tile's search tree is broken";
    }
    return "";
}

TargetState targetState(const dtCrowdAgent& a) {
    switch (a.targetState) {
        case DT_CROWDAGENT_TARGET_NONE: return TargetState::None;
        case DT_CROWDAGENT_TARGET_FAILED: return TargetState::Failed;
        case DT_CROWDAGENT_TARGET_VALID: return TargetState::Valid;
        case DT_CROWDAGENT_TARGET_VELOCITY: return TargetState::Velocity;
        default: return TargetState::Pending;  // requesting, or waiting for the path queue
    }
}

// Ranges grow with the radius: 0.5 gives a neighbour query of 6 and a path optimisation range of
// 15. Avoidance type 0 is the slot that load tunes, and filter 0 is the one nearest and findPath
// use.
dtCrowdAgentParams crowdParams(const CrowdAgentParams& p) {
    dtCrowdAgentParams d{};
    d.radius = p.radius;
    d.height = p.height;
    d.maxAcceleration = p.maxAcceleration;
    d.maxSpeed = p.maxSpeed;
    d.collisionQueryRange = p.radius * 12;
    d.pathOptimizationRange = p.radius * 30;
    d.separationWeight = 2;
    d.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    d.obstacleAvoidanceType = 0;
    d.queryFilterType = 0;
    return d;
}

}  // namespace

DetourBackend::DetourBackend() = default;

// The crowd and the query point into the mesh, so they go first. Detour's free functions accept
// null, which lets load drop a half-built object on any failure.
DetourBackend::~DetourBackend() {
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
}

std::unique_ptr<DetourBackend> DetourBackend::load(const BakedNavMesh& baked, int crowdCapacity,
                                                   std::string& why) {
    if (baked.empty()) {
        why = "the mesh has no walkable place";
        return nullptr;
    }
    // Written as a negated comparison so that a NaN width is refused too.
    if (!(baked.tileWidth > 0) || baked.maxTiles < int(baked.tiles.size()) || baked.maxPolysPerTile < 1) {
        why = "the mesh's layout is unsound";
        return nullptr;
    }
    for (const auto& t : baked.tiles)
        if (why = checkTile(t, baked.maxPolysPerTile); !why.empty()) return nullptr;

    std::unique_ptr<DetourBackend> b(new DetourBackend());
    b->mesh = dtAllocNavMesh();
    dtNavMeshParams params{};
    // Detour reads three consecutive floats from the address of x, here and in the calls below, so
    // Vec3 must stay three packed floats.
    dtVcopy(params.orig, &baked.origin.x);
    params.tileWidth = params.tileHeight = baked.tileWidth;
    params.maxTiles = baked.maxTiles;
    params.maxPolys = baked.maxPolysPerTile;
    if (!b->mesh || dtStatusFailed(b->mesh->init(&params))) {
        why = "Detour refused the mesh's layout";
        return nullptr;
    }
    for (const auto& t : baked.tiles) {
        // The mesh takes ownership through DT_TILE_FREE_DATA and releases the bytes with dtFree,
        // so each tile is copied into memory from dtAlloc. Until addTile succeeds the copy still
        // belongs to this loop, hence the dtFree on failure.
        auto* data = static_cast<unsigned char*>(dtAlloc(int(t.size()), DT_ALLOC_PERM));
        std::memcpy(data, t.data(), t.size());
        if (dtStatusFailed(b->mesh->addTile(data, int(t.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(data);
            why = "Detour refused a tile (two tiles in one place?)";
            return nullptr;
        }
    }
    b->query = dtAllocNavMeshQuery();
    b->crowd = dtAllocCrowd();
    if (!b->query || dtStatusFailed(b->query->init(b->mesh, kMaxQueryNodes)) || !b->crowd ||
        !b->crowd->init(crowdCapacity, kMaxAgentRadius, b->mesh)) {
        why = "Detour could not make its query or its crowd";
        return nullptr;
    }
    // Changes a copy of slot 0 and writes it back. Velocity sampling uses 5 directions in 2 rings,
    // refined over 2 passes; more of any of these costs time for each agent in each update.
    dtObstacleAvoidanceParams avoid = *b->crowd->getObstacleAvoidanceParams(0);
    avoid.adaptiveDivs = 5;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 2;
    b->crowd->setObstacleAvoidanceParams(0, &avoid);
    return b;
}

// halfExtents reaches to both sides of the point, so (1, 2, 1) searches a box 2 wide and 4 high.
// Detour also reports success when the box holds no polygon, leaving ref at 0; test poly before
// using point.
Nearest DetourBackend::nearest(Vec3 point, Vec3 halfExtents) const {
    Nearest n;
    dtPolyRef ref = 0;
    if (dtStatusSucceed(query->findNearestPoly(&point.x, &halfExtents.x, crowd->getFilter(0), &ref,
                                               &n.point.x)))
        n.poly = ref;
    return n;
}

// Works in two stages: a chain of polygons from start to goal, then the shortest line through that
// chain. A start or goal with poly 0 makes Detour fail, which gives an empty list and complete
// false.
std::vector<Vec3> DetourBackend::findPath(const Nearest& from, const Nearest& to, bool& complete) const {
    complete = false;
    dtPolyRef polys[kMaxPath];
    int count = 0;
    const dtQueryFilter* filter = crowd->getFilter(0);
    if (dtStatusFailed(query->findPath(dtPolyRef(from.poly), dtPolyRef(to.poly), &from.point.x,
                                       &to.point.x, filter, polys, &count, kMaxPath)) || count == 0)
        return {};
    Vec3 end = to.point;
    // For an unreachable goal Detour returns the chain to the polygon nearest to it, so the last
    // polygon tells the cases apart. The end point is then pulled onto that polygon, as the line
    // must finish inside the chain.
    complete = polys[count - 1] == dtPolyRef(to.poly);
    if (!complete) query->closestPointOnPoly(polys[count - 1], &to.point.x, &end.x, nullptr);
    std::vector<Vec3> corners(kMaxPath);
    int n = 0;
    query->findStraightPath(&from.point.x, &end.x, polys, count, &corners[0].x, nullptr, nullptr, &n, kMaxPath);
    corners.resize(size_t(n));
    return corners;
}

int DetourBackend::polygonCount() const {
    int n = 0;
    // Detour's public getTile is the const overload, so the mesh is read through a const pointer.
    // Slots without a header hold no tile.
    const dtNavMesh* m = mesh;
    for (int i = 0; i < m->getMaxTiles(); ++i)
        if (const dtMeshTile* t = m->getTile(i); t && t->header) n += t->header->polyCount;
    return n;
}

// Appends without clearing the list. An edge shared by two polygons of a tile comes out twice,
// once from each.
void DetourBackend::edges(std::vector<Vec3>& segments) const {
    const dtNavMesh* m = mesh;
    for (int i = 0; i < m->getMaxTiles(); ++i) {
        const dtMeshTile* t = m->getTile(i);
        if (!t || !t->header) continue;
        for (int p = 0; p < t->header->polyCount; ++p) {
            const dtPoly& poly = t->polys[p];
            for (int k = 0; k < poly.vertCount; ++k) {
                const float* a = &t->verts[poly.verts[k] * 3];
                // The modulo closes the outline: with 4 corners, the last edge runs from corner 3
                // to corner 0.
                const float* b = &t->verts[poly.verts[(k + 1) % poly.vertCount] * 3];
                segments.push_back({a[0], a[1], a[2]});
                segments.push_back({b[0], b[1], b[2]});
            }
        }
    }
}

int DetourBackend::addAgent(Vec3 position, const CrowdAgentParams& params) {
    dtCrowdAgentParams p = crowdParams(params);
    return crowd->addAgent(&position.x, &p);
}

void DetourBackend::removeAgent(int index) { crowd->removeAgent(index); }

void DetourBackend::setParams(int index, const CrowdAgentParams& params) {
    dtCrowdAgentParams p = crowdParams(params);
    crowd->updateAgentParameters(index, &p);
}

// Only files the request; the path is sought during later updates, and agent reports Pending until
// then. A target with poly 0 is refused with false.
bool DetourBackend::requestTarget(int index, const Nearest& target) {
    return crowd->requestMoveTarget(index, dtPolyRef(target.poly), &target.point.x);
}

void DetourBackend::requestVelocity(int index, Vec3 velocity) {
    crowd->requestMoveVelocity(index, &velocity.x);
}

void DetourBackend::clearTarget(int index) { crowd->resetMoveTarget(index); }

void DetourBackend::update(float step) { crowd->update(step, nullptr); }

// An index out of range or without an active agent yields the default state, with target None.
CrowdAgentState DetourBackend::agent(int index) const {
    CrowdAgentState s;
    const dtCrowdAgent* a = crowd->getAgent(index);
    if (!a || !a->active) return s;
    s.position = Vec3(a->npos[0], a->npos[1], a->npos[2]);
    s.velocity = Vec3(a->vel[0], a->vel[1], a->vel[2]);
    s.target = targetState(*a);
    // When the goal cannot be reached, this and pathEnd describe where the path really ends, so
    // comparing lastPoly with the requested polygon reveals a partial path.
    s.lastPoly = a->corridor.getPathCount() > 0 ? a->corridor.getLastPoly() : 0;
    const float* end = a->corridor.getTarget();
    s.pathEnd = Vec3(end[0], end[1], end[2]);
    return s;
}

// Straightens the agent's whole corridor anew, since the crowd itself keeps just the next few
// corners. The returned reference is to the shared scratch buffer: the next call, also through
// remainingDistance, overwrites it, so copy what must last and don't call from two threads at
// once.
const std::vector<Vec3>& DetourBackend::agentCorners(int index) const {
    corners.clear();
    const dtCrowdAgent* a = crowd->getAgent(index);
    if (!a || !a->active || a->corridor.getPathCount() == 0) return corners;
    corners.resize(kMaxPath);
    int n = 0;
    query->findStraightPath(a->corridor.getPos(), a->corridor.getTarget(), a->corridor.getPath(),
                            a->corridor.getPathCount(), &corners[0].x, nullptr, nullptr, &n, kMaxPath);
    corners.resize(size_t(n));
    return corners;
}

// Sums the legs between corners: (0,0,0), (3,0,0), (3,0,4) gives 3 + 4 = 7. An agent without a
// path also gives 0, so 0 alone does not prove arrival.
float DetourBackend::remainingDistance(int index) const {
    const std::vector<Vec3>& c = agentCorners(index);
    float d = 0;
    for (size_t i = 1; i < c.size(); ++i) d += glm::distance(c[i - 1], c[i]);
    return d;
}

int DetourBackend::activeAgents() const {
    int n = 0;
    // getAgentCount is the crowd's capacity, not the number in use, so each slot is tested.
    for (int i = 0; i < crowd->getAgentCount(); ++i) n += crowd->getAgent(i)->active ? 1 : 0;
    return n;
}

}  // namespace iw::nav
