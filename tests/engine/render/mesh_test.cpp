/*
 * Checks the Mesh arrays, the primitive generators and the sharing of meshes between MeshFilters.
 * The generated shapes are judged by geometry as well as by counts: a closed surface, outward
 * faces, volume and bounds, each computed here from the raw vertices and indices. Further tests
 * cover recalculated normals, cached bounds and the messages of check(), and the last ones show
 * when a filter copies a shared mesh before it is changed.
 */
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/primitives.h"

#include "tests/engine/render/render_world.h"

#include <glm/gtc/constants.hpp>

#include <cmath>
#include <functional>
#include <map>
#include <tuple>

namespace iw {
namespace {

constexpr float kPi = glm::pi<float>();

// Here t is the offset of the triangle's first index, not the triangle's number. The result is not
// normalised: its length is twice the area, and its direction follows the winding.
Vec3 faceNormal(const Mesh& m, size_t t) {
    Vec3 a = m.vertices[m.triangles[t]], b = m.vertices[m.triangles[t + 1]],
         c = m.vertices[m.triangles[t + 2]];
    return glm::cross(b - a, c - a);
}

// The volume enclosed, by the divergence theorem: positive when every face points outward.
float signedVolume(const Mesh& m) {
    float v = 0;
    for (size_t t = 0; t < m.triangles.size(); t += 3) {
        Vec3 a = m.vertices[m.triangles[t]], b = m.vertices[m.triangles[t + 1]],
             c = m.vertices[m.triangles[t + 2]];
        // This is the signed volume of the tetrahedron from the origin to the triangle; the parts
        // outside the shape cancel when the surface is closed.
        v += glm::dot(a, glm::cross(b, c)) / 6;
    }
    return v;
}

// Each edge, with vertices welded by position, runs once each way: the surface is closed
// and every pair of neighbouring triangles is wound the same way.
std::string openOrMiswoundEdge(const Mesh& m) {
    // Rounding to steps of 0.0001 welds vertices that share a place but differ in normal or uv,
    // such as those at a box corner or along a seam.
    auto key = [](Vec3 p) {
        return std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f),
                               std::lround(p.z * 1e4f));
    };
    std::map<std::tuple<long, long, long>, int> ids;
    auto id = [&](int v) {
        // A position seen for the first time gets the next number; a known one keeps the number it
        // has.
        return ids.try_emplace(key(m.vertices[v]), int(ids.size())).first->second;
    };
    std::map<std::pair<int, int>, int> edges;
    // Triangle a, b, c adds the directed edges a-b, b-c and c-a.
    for (size_t t = 0; t < m.triangles.size(); t += 3)
        for (int e = 0; e < 3; ++e)
            ++edges[{id(m.triangles[t + e]), id(m.triangles[t + (e + 1) % 3])}];
    for (auto [edge, count] : edges) {
        auto back = edges.find({edge.second, edge.first});
        // Neighbours wound alike run their shared edge in opposite directions. A missing way back
        // means a hole, and a count of 2 means that two triangles run the edge the same way.
        if (count != 1 || back == edges.end() || back->second != 1)
            return str("edge ", edge.first, "-", edge.second, " runs ", count, " times one way");
    }
    return "";
}

// A generator and what its mesh must measure. The extents are half sizes.
struct Shape {
    const char* name;
    std::function<Mesh()> make;
    size_t vertices;
    size_t triangles;
    float volume;     // of the ideal shape
    float tolerance;  // share of the volume the faceted mesh may miss
    Vec3 extents;
};

// Counts follow from the generators' layout: curved shapes have rings of segments + 1
// vertices (the seam repeats), and the triangles meeting at a pole have no partner.
const Shape kShapes[] = {
    {"Box",
     [] {
         // Each of the 6 faces has its own 4 vertices, so that normals stay flat: 24 vertices and
         // 12 triangles. The volume is 2 * 3 * 4 = 24, exact but for rounding.
         return makeBox({2, 3, 4});
     },
     24,
     12,
     24,
     1e-5f,
     {1, 1.5f, 2}},
    {"Sphere",
     [] { return makeSphere(1, 24, 16); },
     17 * 25,
     16 * 48 - 48,
     4 * kPi / 3,
     0.03f,
     {1, 1, 1}},
    {"Capsule",
     [] { return makeCapsule(0.5f, 3, 24, 8); },
     18 * 25,
     17 * 48 - 48,
     kPi * 0.25f * 2 + 4 * kPi * 0.125f / 3,
     0.03f,
     {0.5f, 1.5f, 0.5f}},
    {"Cylinder",
     [] { return makeCylinder(1, 2, 24); },
     6 * 25,
     24 + 48 + 24,
     2 * kPi,
     0.02f,
     {1, 1, 1}},
    {"Cone", [] { return makeCone(1, 3, 24); }, 4 * 25, 24 + 24, kPi, 0.02f, {1, 1.5f, 1}},
};

void PrintTo(const Shape& s, std::ostream* os) { *os << s.name; }

class Primitive : public ::testing::TestWithParam<Shape> {};

TEST_P(Primitive, HasTheCountsOfItsLayout) {
    Mesh m = GetParam().make();
    // For the sphere, 16 bands lie between 17 rings of 25 vertices, which makes 425. Each band
    // would have 48 triangles, and the two bands at the poles lose 24 each: 768 - 48 = 720.
    EXPECT_EQ(m.vertices.size(), GetParam().vertices);
    EXPECT_EQ(m.triangleCount(), GetParam().triangles);
    EXPECT_EQ(m.normals.size(), m.vertices.size());
    EXPECT_EQ(m.uv.size(), m.vertices.size());
    EXPECT_EQ(m.check(), "");
}

TEST_P(Primitive, IsClosedAndWoundConsistently) {
    // The volume and facing checks rely on this property: a hole would make the enclosed volume
    // meaningless.
    EXPECT_EQ(openOrMiswoundEdge(GetParam().make()), "");
}

TEST_P(Primitive, EveryFacePointsOutward) {
    Mesh m = GetParam().make();
    for (size_t t = 0; t < m.triangles.size(); t += 3) {
        Vec3 n = faceNormal(m, t);
        Vec3 centroid = (m.vertices[m.triangles[t]] + m.vertices[m.triangles[t + 1]] +
                         m.vertices[m.triangles[t + 2]]) /
                        3.0f;
        // Every shape is convex around the origin.
        EXPECT_GT(glm::dot(n, centroid), 0) << "triangle " << t / 3;
        for (int k = 0; k < 3; ++k) {
            Vec3 vn = m.normals[m.triangles[t + k]];
            EXPECT_NEAR(glm::length(vn), 1, 1e-5);
            // Smooth normals may lean away from the face, but by less than 90 degrees, or the
            // lighting would turn inside out.
            EXPECT_GT(glm::dot(vn, n), 0) << "vertex normal against its face, triangle " << t / 3;
        }
    }
    float v = signedVolume(m);
    EXPECT_GT(v, 0);
    // The tolerance is a share of the volume because flat facets cut inside the curve. The
    // capsule, for example, is a cylinder of height 3 - 1 = 2 and a sphere of radius 0.5, together
    // about 2.09.
    EXPECT_NEAR(v, GetParam().volume, GetParam().volume * GetParam().tolerance);
}

TEST_P(Primitive, IsCentredWithTheBoundsOfItsSize) {
    Mesh m = GetParam().make();
    // Extents are measured from the centre, so a cylinder of height 2 has 1 in y.
    Vec3 c = m.bounds().center, e = m.bounds().extents;
    EXPECT_NEAR(glm::length(c), 0, 1e-5);
    EXPECT_NEAR(e.x, GetParam().extents.x, 1e-5);
    EXPECT_NEAR(e.y, GetParam().extents.y, 1e-5);
    EXPECT_NEAR(e.z, GetParam().extents.z, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Shapes, Primitive, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FlatPrimitives, ThePlaneFacesUpAndTheQuadFacesTowardACameraLookingAlongZ) {
    // The plane has 5 cells a side, hence 6 * 6 = 36 vertices and 5 * 5 * 2 = 50 triangles; the
    // quad is a single cell.
    struct Case {
        Mesh mesh;
        Vec3 facing;
        size_t vertices, triangles;
    } cases[] = {{makePlane({10, 4}, 5), axis::up, 36, 50},
                 {makeQuad({2, 1}), -axis::forward, 4, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.mesh.vertices.size(), c.vertices);
        EXPECT_EQ(c.mesh.triangleCount(), c.triangles);
        for (size_t t = 0; t < c.mesh.triangles.size(); t += 3)
            EXPECT_NEAR(glm::dot(glm::normalize(faceNormal(c.mesh, t)), c.facing), 1, 1e-5);
        for (Vec3 n : c.mesh.normals) EXPECT_EQ(n, c.facing);
    }
    // The second size component runs along z: half of 4 is 2.
    EXPECT_NEAR(makePlane({10, 4}, 5).bounds().extents.z, 2, 1e-6);
}

TEST(MeshArrays, RecalculatedNormalsAverageTheFacesAroundAVertex) {
    // Two triangles folded along the x axis, sharing that edge: one facing up, one toward -z.
    Mesh m;
    const Vec3 v[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
    // The index order sets the facing: 0, 2, 1 gives +y, and 0, 1, 3 gives -z.
    const int t[] = {0, 2, 1, 0, 1, 3};
    m.setVertices(v);
    m.setTriangles(t);
    m.recalculateNormals();
    EXPECT_NEAR(glm::dot(m.normals[2], axis::up), 1, 1e-6);
    EXPECT_NEAR(glm::dot(m.normals[3], -axis::forward), 1, 1e-6);
    // Both triangles have an area of one half, so the shared normal lies midway whether or not
    // faces are weighted by area.
    Vec3 shared = glm::normalize(Vec3(0, 1, -1));
    EXPECT_NEAR(glm::dot(m.normals[0], shared), 1, 1e-6);
    EXPECT_NEAR(glm::dot(m.normals[1], shared), 1, 1e-6);
}

TEST(MeshArrays, BoundsFollowEveryChange) {
    Mesh m = makeBox();
    uint32_t before = m.revision();
    // Asking for the bounds before the change matters: a cached value would be caught by the
    // checks below.
    EXPECT_NEAR(m.bounds().extents.x, 0.5f, 1e-6);
    const Vec3 v[] = {{-1, 0, 0}, {3, 2, 0}, {0, 0, 5}};
    m.setVertices(v);
    EXPECT_GT(m.revision(), before);
    EXPECT_EQ(m.bounds().min(), Vec3(-1, 0, 0));
    EXPECT_EQ(m.bounds().max(), Vec3(3, 2, 5));
    m.vertices[0] = {-9, 0, 0};
    // A direct write to the array goes past the setters, so the mesh has to be told before its
    // bounds are read again.
    m.markChanged();
    EXPECT_EQ(m.bounds().min().x, -9);
    EXPECT_TRUE(m.bounds().contains({0, 1, 1}));
    // The highest vertex is at y = 2, so a point at y = 3 is outside.
    EXPECT_FALSE(m.bounds().contains({0, 3, 1}));
}

TEST(MeshArrays, CheckNamesWhatIsWrong) {
    // Each case spoils a fresh valid triangle in one way and looks for a part of the message, so
    // the rest of the wording is free.
    struct Case {
        const char* expected;
        std::function<void(Mesh&)> spoil;
    } cases[] = {
        {"triangle index 2 is 9, outside its 3 vertices", [](Mesh& m) { m.triangles[2] = 9; }},
        {"triangle index 0 is -1", [](Mesh& m) { m.triangles[0] = -1; }},
        {"not a multiple of three", [](Mesh& m) { m.triangles.push_back(0); }},
        {"2 normals for 3 vertices", [](Mesh& m) { m.normals.pop_back(); }},
        {"4 colours for 3 vertices", [](Mesh& m) { m.colors.assign(4, Color{}); }},
        {"1 texture coordinates for 3 vertices", [](Mesh& m) { m.uv.resize(1); }},
    };
    for (const Case& c : cases) {
        Mesh m;
        m.vertices = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
        m.triangles = {0, 1, 2};
        // Gives the mesh its 3 normals, so that removing one leaves the mismatch of 2 against 3.
        m.recalculateNormals();
        EXPECT_EQ(m.check(), "");
        c.spoil(m);
        EXPECT_NE(m.check().find(c.expected), std::string::npos) << m.check();
    }
}

TEST(PrimitiveNames, NameEveryShapeAndNothingElse) {
    for (const char* name : primitiveNames()) {
        EXPECT_TRUE(isPrimitiveName(name));
        EXPECT_GT(makePrimitive(name).triangleCount(), 0u) << name;
    }
    EXPECT_FALSE(isPrimitiveName("Teapot"));
    // An unknown name yields an empty mesh, so callers can test for it by its vertices.
    EXPECT_TRUE(makePrimitive("Teapot").vertices.empty());
}

using MeshFilters = test::RenderWorld;

TEST_F(MeshFilters, FiltersOfOnePrimitiveShareItUntilOneChangesItsOwnCopy) {
    auto& a = make<MeshFilter>("a");
    auto& b = make<MeshFilter>("b");
    a.setPrimitive("Sphere");
    b.setPrimitive("Sphere");
    ASSERT_NE(a.sharedMesh(), nullptr);
    EXPECT_EQ(a.sharedMesh(), b.sharedMesh());
    // Asking for the mesh to change it makes a private copy, as the sphere is shared with b.
    Mesh& own = a.mesh();
    EXPECT_NE(&own, b.sharedMesh());
    EXPECT_EQ(a.sharedMesh(), &own);
    own.vertices[0] = {9, 9, 9};
    EXPECT_NE(b.sharedMesh()->vertices[0], Vec3(9, 9, 9));
    // The copy is made once; a second call returns the same one, and earlier edits are kept.
    EXPECT_EQ(&a.mesh(), &own);
}

TEST_F(MeshFilters, AMeshBuiltInCodeIsShownAsItIsAndKeptWhenChanged) {
    auto& f = make<MeshFilter>("cone");
    auto built = std::make_shared<Mesh>(makeCone());
    f.setMesh(built);
    EXPECT_EQ(f.sharedMesh(), built.get());
    // A mesh handed over with setMesh belongs to the filter, so changing it needs no copy and the
    // caller's pointer sees the edits.
    EXPECT_EQ(&f.mesh(), built.get());
    auto asset = std::make_shared<Mesh>(makeBox());
    f.setSharedMesh(asset);
    EXPECT_EQ(f.sharedMesh(), asset.get());
    // One given through setSharedMesh is copied on the first request to change it, which leaves
    // the asset as it was.
    EXPECT_NE(&f.mesh(), asset.get());
    EXPECT_TRUE(make<MeshFilter>("empty").sharedMesh() == nullptr);
}

TEST_F(MeshFilters, AnUnknownPrimitiveIsReportedWithTheKnownNames) {
    auto& f = make<MeshFilter>("odd");
    f.setPrimitive("Teapot");
    // The filter is left without a mesh, and the log names the object so that the scene can be
    // corrected.
    EXPECT_EQ(f.sharedMesh(), nullptr);
    EXPECT_TRUE(world.log().contains(
        "MeshFilter on odd: no primitive is named \"Teapot\" (the primitives are Box, Sphere, "
        "Capsule, Cylinder, Cone, Plane, Quad)"));
}

}  // namespace
}  // namespace iw
