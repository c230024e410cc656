/*
 * Turns triangles into serialized Detour tiles. The Baker's constructor converts the settings from
 * metres to cells and finds the bounds; run then sorts triangles into per-tile buckets, bakes them
 * on several threads and collects the results in key order. Each tile passes through buildTile,
 * from height field to polygons, and createTile packs it for Detour. While the threads run, the
 * geometry, settings, base config and buckets are read but not written. An empty tile without
 * error text means nothing walkable was found there, while one failed tile fails the whole bake.
 */
#include "engine/nav/recast_bake.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <cmath>
#include <map>
#include <memory>

namespace iw {

namespace {

constexpr unsigned char kWalkable = RC_WALKABLE_AREA;
constexpr unsigned short kWalkFlag = 1;  // the default query filter rejects polygons without flags
constexpr int kVertsPerPoly = 6;
constexpr unsigned kMaxThreads = 4;

// Recast objects must go back through their own free functions, not delete. The pointer type picks
// the overload, so early returns in buildTile release what they hold.
struct Deleters {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using Owned = std::unique_ptr<T, Deleters>;

// Ordered by x, then z, which fixes the order of the buckets and so of the baked tiles.
struct TileKey {
    int x, z;
    auto operator<=>(const TileKey&) const = default;
};

class Baker {
public:
    Baker(const NavGeometry& g, const NavMeshBuildSettings& s) : geo(g), set(s) {
        verts.reserve(g.vertices.size() * 3);
        for (Vec3 v : g.vertices) verts.insert(verts.end(), {v.x, v.y, v.z});
        bmin = bmax = g.vertices.empty() ? Vec3(0) : g.vertices[0];
        for (Vec3 v : g.vertices) {
            bmin = glm::min(bmin, v);
            bmax = glm::max(bmax, v);
        }
        base.cs = s.cellSize;
        base.ch = s.cellHeight;
        base.walkableSlopeAngle = s.maxSlope;
        // Height and radius round up and the climb rounds down, so the grid does not grant less
        // clearance or a higher step than asked: 2 m in 0.1 m cells is 20, 0.5 m in 0.25 m cells
        // is 2.
        base.walkableHeight = int(std::ceil(s.agentHeight / s.cellHeight));
        base.walkableClimb = int(std::floor(s.stepHeight / s.cellHeight));
        base.walkableRadius = int(std::ceil(s.agentRadius / s.cellSize));
        base.maxEdgeLen = int(12 / s.cellSize);
        base.maxSimplificationError = 1.3f;
        base.minRegionArea = int(s.minRegionArea / (s.cellSize * s.cellSize));
        base.mergeRegionArea = 20 * 20;
        base.maxVertsPerPoly = kVertsPerPoly;
        base.tileSize = std::max(1, int(s.tileSize / s.cellSize));
        // The border brings in neighbouring geometry, so erosion at a tile's edge sees walls
        // beyond it. With the defaults it is 2 + 3 = 5 cells, and the grid is 128 + 10 = 138 cells
        // a side.
        base.borderSize = base.walkableRadius + 3;
        base.width = base.height = base.tileSize + base.borderSize * 2;
        base.detailSampleDist = s.cellSize * 6;
        base.detailSampleMaxError = s.cellHeight;
        // Taken from the whole cell count and not from set.tileSize, so tiles line up with the
        // grid: 10 m in 0.3 m cells gives 33 cells, or 9.9 m.
        tileWidth = float(base.tileSize) * s.cellSize;
    }

    BakedNavMesh run(std::string& error) {
        BakedNavMesh out;
        out.origin = bmin;
        out.tileWidth = tileWidth;
        if (geo.triangles.empty()) return out;
        bucketTriangles();
        std::vector<const std::pair<const TileKey, std::vector<int>>*> work;
        // These pointers into the map stay valid because buckets is not changed after this.
        for (const auto& b : buckets) work.push_back(&b);
        // Tiles are independent: a few threads bake them, each with its own Recast context.
        std::vector<std::vector<uint8_t>> tiles(work.size());
        std::vector<std::string> errors(work.size());
        std::atomic<size_t> next{0};
        auto worker = [&] {
            rcContext ctx(false);
            // The atomic counter gives each index to one worker, which writes just that slot of
            // tiles and errors, so no lock is needed.
            for (size_t i; (i = next++) < work.size();)
                tiles[i] = buildTile(ctx, work[i]->first, work[i]->second, errors[i]);
        };
        // hardware_concurrency may return 0, which the clamp turns into 1.
        const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
        std::vector<std::thread> pool;
        // The calling thread works too, so counting starts at 1 and a single tile starts no extra
        // thread.
        for (unsigned t = 1; t < std::min<size_t>(threads, work.size()); ++t) pool.emplace_back(worker);
        worker();
        for (auto& t : pool) t.join();
        for (size_t i = 0; i < work.size(); ++i) {
            // Slots are read in key order, so which of several failures is reported does not
            // depend on thread timing.
            if (!errors[i].empty()) {
                error = errors[i];
                return {};
            }
            if (!tiles[i].empty()) out.tiles.push_back(std::move(tiles[i]));
        }
        // Poly references share their bits between tile and polygon indices.
        int tileBits = 1;
        while ((1 << tileBits) < int(out.tiles.size())) ++tileBits;
        out.maxTiles = 1 << tileBits;
        // With 100 tiles, tileBits is 7: room for 128 tiles and 2^15 = 32768 polygons in each.
        // With 5 tiles it is 3, and the cap of 16 applies. Sharing 22 bits leaves 10 of a 32-bit
        // reference for Detour's salt.
        out.maxPolysPerTile = 1 << std::min(22 - tileBits, 16);
        return out;
    }

private:
    // Each triangle goes to every tile its box, widened by the tile border, touches.
    void bucketTriangles() {
        const float border = float(base.borderSize) * base.cs;
        for (size_t t = 0; t < geo.triangleCount(); ++t) {
            Vec3 lo(1e30f), hi(-1e30f);
            for (int k = 0; k < 3; ++k) {
                Vec3 v = geo.vertices[size_t(geo.triangles[t * 3 + k])];
                lo = glm::min(lo, v);
                hi = glm::max(hi, v);
            }
            // A box from 31 m to 31.5 m past bmin, with a 1.25 m border and 32 m tiles, spans
            // 29.75 to 32.75 and so lands in tiles 0 and 1. Indices below 0 are clamped in the
            // loops.
            int x0 = int(std::floor((lo.x - border - bmin.x) / tileWidth));
            int x1 = int(std::floor((hi.x + border - bmin.x) / tileWidth));
            int z0 = int(std::floor((lo.z - border - bmin.z) / tileWidth));
            int z1 = int(std::floor((hi.z + border - bmin.z) / tileWidth));
            for (int z = std::max(0, z0); z <= z1; ++z)
                for (int x = std::max(0, x0); x <= x1; ++x) buckets[{x, z}].push_back(int(t));
        }
    }

    std::vector<uint8_t> buildTile(rcContext& ctx, TileKey key, const std::vector<int>& tris,
                                   std::string& error) {
        rcConfig cfg = base;
        const float border = float(cfg.borderSize) * cfg.cs;
        cfg.bmin[0] = bmin.x + float(key.x) * tileWidth - border;
        cfg.bmin[1] = bmin.y;
        cfg.bmin[2] = bmin.z + float(key.z) * tileWidth - border;
        cfg.bmax[0] = bmin.x + float(key.x + 1) * tileWidth + border;
        cfg.bmax[1] = bmax.y + set.agentHeight;
        cfg.bmax[2] = bmin.z + float(key.z + 1) * tileWidth + border;

        std::vector<int> idx;
        idx.reserve(tris.size() * 3);
        for (int t : tris)
            for (int k = 0; k < 3; ++k) idx.push_back(geo.triangles[size_t(t) * 3 + size_t(k)]);
        // The indices still point into the full vertex array, so nv counts all vertices, not this
        // tile's.
        const int nt = int(tris.size()), nv = int(geo.vertices.size());
        std::vector<unsigned char> areas(tris.size(), 0);

        Owned<rcHeightfield> hf(rcAllocHeightfield());
        if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
            return fail(error, "the height field");
        // Triangles that are too steep keep area 0 but are rasterised all the same, so they still
        // act as obstacles.
        rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, idx.data(), nt, areas.data());
        if (!rcRasterizeTriangles(&ctx, verts.data(), nv, idx.data(), areas.data(), nt, *hf, cfg.walkableClimb))
            return fail(error, "rasterising the triangles");
        // Order matters: this filter can turn low obstacles walkable, and the ledge filter must
        // have its say after that.
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
        rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

        Owned<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
        if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf))
            return fail(error, "the compact height field");
        // The compact field holds its own copy of the spans, so the larger height field can be
        // freed early.
        hf.reset();
        if (chf->spanCount == 0) return {};
        // Erosion comes before the distance field and the regions, so both are built from the
        // shrunken area.
        if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail(error, "eroding the edges");
        if (!rcBuildDistanceField(&ctx, *chf)) return fail(error, "the distance field");
        // Regions need the distance field and leave out the border cells, so neighbouring tiles
        // meet without overlapping.
        if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
            return fail(error, "the regions");

        Owned<rcContourSet> cset(rcAllocContourSet());
        if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
            return fail(error, "the contours");
        if (cset->nconts == 0) return {};
        Owned<rcPolyMesh> pmesh(rcAllocPolyMesh());
        if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
            return fail(error, "the polygons");
        Owned<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
        if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist,
                                             cfg.detailSampleMaxError, *dmesh))
            return fail(error, "the detail mesh");
        if (pmesh->npolys == 0) return {};
        // Detour indexes a tile's vertices with 16 bits and refuses this many; testing here gives
        // an error that names the remedy.
        if (pmesh->nverts >= 0xffff) return fail(error, "a tile with too many vertices (lower tileSize)");
        for (int i = 0; i < pmesh->npolys; ++i) {
            // The flag is set before the area is cleared, since the test reads the area.
            if (pmesh->areas[i] == kWalkable) pmesh->flags[i] = kWalkFlag;
            pmesh->areas[i] = 0;
        }
        return createTile(key, cfg, *pmesh, *dmesh, error);
    }

    std::vector<uint8_t> createTile(TileKey key, const rcConfig& cfg, const rcPolyMesh& pm,
                                    const rcPolyMeshDetail& dm, std::string& error) {
        dtNavMeshCreateParams p{};
        p.verts = pm.verts;
        p.vertCount = pm.nverts;
        p.polys = pm.polys;
        p.polyAreas = pm.areas;
        p.polyFlags = pm.flags;
        p.polyCount = pm.npolys;
        p.nvp = pm.nvp;
        p.detailMeshes = dm.meshes;
        p.detailVerts = dm.verts;
        p.detailVertsCount = dm.nverts;
        p.detailTris = dm.tris;
        p.detailTriCount = dm.ntris;
        // These three are in metres, while cfg holds them in cells.
        p.walkableHeight = set.agentHeight;
        p.walkableRadius = set.agentRadius;
        p.walkableClimb = set.stepHeight;
        p.tileX = key.x;
        // Detour's tile y runs along world z.
        p.tileY = key.z;
        p.tileLayer = 0;
        // The polygon mesh's bounds leave out the border, unlike those in cfg.
        rcVcopy(p.bmin, pm.bmin);
        rcVcopy(p.bmax, pm.bmax);
        p.cs = cfg.cs;
        p.ch = cfg.ch;
        p.buildBvTree = true;
        unsigned char* data = nullptr;
        int size = 0;
        if (!dtCreateNavMeshData(&p, &data, &size)) return fail(error, "the Detour tile");
        std::vector<uint8_t> out(data, data + size);
        // Detour allocated the buffer, so it goes back through dtFree once copied.
        dtFree(data);
        return out;
    }

    // Lets a stage record its error and return an empty tile in one statement.
    std::vector<uint8_t> fail(std::string& error, const char* stage) {
        error = std::string("Recast failed at ") + stage;
        return {};
    }

    // Both are references, so the caller's geometry and settings must outlive the Baker.
    const NavGeometry& geo;
    const NavMeshBuildSettings& set;
    rcConfig base{};
    std::vector<float> verts;
    Vec3 bmin{0}, bmax{0};
    float tileWidth = 0;
    std::map<TileKey, std::vector<int>> buckets;
};

}  // namespace

BakedNavMesh bakeNavMesh(const NavGeometry& geometry, const NavMeshBuildSettings& settings,
                         std::string& error) {
    // run writes error on failure alone, so old text has to go first. The settings should already
    // satisfy check(), as the constructor divides by the cell sizes.
    error.clear();
    return Baker(geometry, settings).run(error);
}

}  // namespace iw
