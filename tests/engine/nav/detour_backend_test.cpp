/*
 * Bakes a small real mesh, spoils one thing in its single tile and checks that DetourBackend::load
 * returns null with the exact reason. Layout turns the tile's raw bytes into typed pointers, and a
 * Fault pairs one edit with the reason it must produce. The whole mesh is loaded first, so a later
 * refusal can come only from the edit.
 */
#include "engine/nav/detour_backend.h"
#include "engine/nav/recast_bake.h"

#include <DetourNavMesh.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace iw::nav {
namespace {

BakedNavMesh smallMesh() {
    NavGeometry g;
    g.addBox(Mat4(1), {0, -0.5f, 0}, {20, 1, 20});
    g.addBox(Mat4(1), {0, 1, 0}, {2, 2, 2});  // a block, so the tile has several polygons
    std::string error;
    BakedNavMesh m = bakeNavMesh(g, NavMeshBuildSettings{}, error);
    EXPECT_EQ(error, "");
    return m;
}

// Where the parts of a tile start, as dtCreateNavMeshData lays them out.
struct Layout {
    // The header is copied, so offsets and counts keep their original values even after a fault
    // edits the live one. The bytes are held by reference, so edits land in the mesh itself.
    explicit Layout(std::vector<uint8_t>& t) : bytes(t) { std::memcpy(&header, t.data(), sizeof header); }
    // Rounds up to a multiple of four: 101 becomes 104, 104 stays.
    static size_t a4(size_t n) { return (n + 3) & ~size_t(3); }
    size_t polys() const { return a4(sizeof(dtMeshHeader)) + a4(12 * size_t(header.vertCount)); }
    size_t details() const {
        return polys() + a4(sizeof(dtPoly) * size_t(header.polyCount)) +
               a4(sizeof(dtLink) * size_t(header.maxLinkCount));
    }
    dtPoly* poly(int i) { return reinterpret_cast<dtPoly*>(bytes.data() + polys()) + i; }
    dtPolyDetail* detail(int i) { return reinterpret_cast<dtPolyDetail*>(bytes.data() + details()) + i; }
    dtMeshHeader* liveHeader() { return reinterpret_cast<dtMeshHeader*>(bytes.data()); }

    std::vector<uint8_t>& bytes;
    dtMeshHeader header;
};

struct Fault {
    const char* name;
    std::function<void(Layout&)> apply;
    const char* reason;
};

class TileFault : public ::testing::TestWithParam<Fault> {};

TEST_P(TileFault, IsRefusedBeforeDetourReadsIt) {
    BakedNavMesh mesh = smallMesh();
    ASSERT_EQ(mesh.tiles.size(), 1u);
    std::string why;
    ASSERT_NE(DetourBackend::load(mesh, 8, why), nullptr) << why;

    Layout tile(mesh.tiles[0]);
    // The detail overflow fault writes to polygon 1, so one polygon would not do.
    ASSERT_GT(tile.header.polyCount, 1);
    GetParam().apply(tile);
    EXPECT_EQ(DetourBackend::load(mesh, 8, why), nullptr);
    EXPECT_EQ(why, GetParam().reason);
}

// Vertex indices start at 0, so vertCount is the first bad one. Neighbours are stored plus one,
// with 0 for none, so polyCount is still valid and polyCount + 1 is not. The huge vertBase would
// wrap round to a small number if a count were added in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Faults, TileFault,
    ::testing::Values(
        Fault{"magic", [](Layout& t) { t.liveHeader()->magic ^= 1; }, "a tile has a bad header"},
        Fault{"more polygons", [](Layout& t) { t.liveHeader()->polyCount += 1; },
              "a tile has unsound counts"},
        Fault{"cut", [](Layout& t) { t.bytes.resize(t.bytes.size() - 4); },
              "a tile's size does not match its counts"},
        Fault{"vertex", [](Layout& t) { t.poly(0)->verts[1] = uint16_t(t.header.vertCount); },
              "a polygon names a missing vertex"},
        Fault{"neighbour", [](Layout& t) { t.poly(0)->neis[0] = uint16_t(t.header.polyCount + 1); },
              "a polygon names a missing neighbour"},
        Fault{"detail overflow", [](Layout& t) { t.detail(1)->vertBase = 0xffffffffu; },
              "a polygon's detail lies outside its tile"},
        Fault{"detail triangles", [](Layout& t) { t.detail(0)->triCount = uint8_t(t.header.detailTriCount + 1); },
              "a polygon's detail lies outside its tile"}),
    [](const auto& info) {
        // GoogleTest takes only letters, digits and underscores in these names, so "more polygons"
        // becomes "more_polygons".
        std::string n = info.param.name;
        for (char& c : n) c = c == ' ' ? '_' : c;
        return n;
    });

TEST(DetourBackend, AMeshWithoutTilesIsRefused) {
    std::string why;
    EXPECT_EQ(DetourBackend::load(BakedNavMesh{}, 8, why), nullptr);
    EXPECT_EQ(why, "the mesh has no walkable place");
}

}  // namespace
}  // namespace iw::nav
