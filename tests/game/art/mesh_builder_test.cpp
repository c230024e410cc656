/*
 * Builds small solids with MeshBuilder and measures the finished meshes with the checks in
 * mesh_check.h. Most shapes have a volume known from geometry, so a wrong size, a hole or a face
 * turned inward shows up as a number or an open edge. Lofts and rough spheres are held to being
 * closed with a positive volume. One test damages a good box on purpose, to prove that the checks
 * themselves notice.
 */
#include "game/art/mesh_builder.h"
#include "tests/game/art/mesh_check.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

namespace art {
namespace {

using test::normalsAgree;
using test::openEdge;
using test::signedVolume;

const Color kGrey{0.5f, 0.5f, 0.5f, 1};

// The volume comes last because it means something only for a closed mesh whose faces agree. The
// mesh's own check runs first, since the others index vertices through its triangles.
void expectSolid(const iw::Mesh& m, float volume, float tolerance) {
    EXPECT_EQ(m.check(), "");
    EXPECT_EQ(openEdge(m), "");
    EXPECT_TRUE(normalsAgree(m));
    EXPECT_NEAR(signedVolume(m), volume, tolerance);
}

TEST(MeshBuilder, ABoxIsClosedAndFacesOutward) {
    MeshBuilder b;
    b.box({1, 2, 3}, {2, 3, 4}, kGrey);
    iw::Mesh m = b.build();
    // Six faces of two triangles each; the volume below is 2 * 3 * 4 = 24.
    EXPECT_EQ(m.triangleCount(), 12u);
    expectSolid(m, 24, 1e-4f);
    EXPECT_EQ(m.bounds().center, iw::Vec3(1, 2, 3));
    EXPECT_EQ(m.bounds().size(), iw::Vec3(2, 3, 4));
}

TEST(MeshBuilder, ATurnedBoxKeepsItsVolume) {
    MeshBuilder b;
    b.box({0, 0, 0}, {2, 1, 1}, kGrey, iw::angleAxis(33, glm::normalize(iw::Vec3(1, 2, 3))));
    expectSolid(b.build(), 2, 1e-4f);
}

TEST(MeshBuilder, PrismsConesAndFrustumsHaveTheirVolumes) {
    const float pi = 3.14159265f;
    struct Case {
        int sides;
        float topScale;
        float volume;
    };
    // Regular polygon area n/2 r^2 sin(2pi/n); a frustum's volume h/3 (A1 + A2 + sqrt(A1 A2)).
    for (Case c : {Case{4, 1, 2 * 2}, Case{4, 0, 2 * 2 / 3.0f}, Case{6, 0.5f, 0},
                   Case{32, 1, 0}}) {
        // The radius is 1 and the height 2. Four sides with a top scale of 1 give base and top
        // areas of 2, so 2/3 * (2 + 2 + 2) = 4. A top scale of 0 makes a pyramid: 2/3 * 2, about
        // 1.33.
        float base = c.sides / 2.0f * std::sin(2 * pi / c.sides);
        float top = base * c.topScale * c.topScale;
        float expected = 2.0f / 3.0f * (base + top + std::sqrt(base * top));
        MeshBuilder b;
        b.prism({0, 0, 0}, 1, 2, c.sides, kGrey, c.topScale);
        expectSolid(b.build(), expected, 1e-3f);
    }
}

TEST(MeshBuilder, AMirroringTransformStillFacesOutward) {
    MeshBuilder b;
    // A mirroring reverses the order of a triangle's corners, so the builder has to turn it back.
    // If it did not, the faces would point inward and the volume below would be negative; the box
    // alone must contribute 1.
    b.setTransform(glm::scale(iw::Mat4(1), iw::Vec3(-1, 1, 1)));
    b.prism({0.5f, 0, 0}, 0.3f, 1, 5, kGrey, 0.4f);
    b.box({2, 0, 0}, {1, 1, 1}, kGrey);
    iw::Mesh m = b.build();
    EXPECT_EQ(openEdge(m), "");
    EXPECT_TRUE(normalsAgree(m));
    EXPECT_GT(signedVolume(m), 1.0f);
    EXPECT_LT(m.bounds().max().x, 0.0f);  // everything went to the other side
}

TEST(MeshBuilder, ALoftThroughRingsIsClosedAndCapped) {
    std::vector<std::vector<iw::Vec3>> rings = {ellipseRing(-2, 1, 1, 8), ellipseRing(0, 1.5f, 1, 8),
                                                ellipseRing(2, 1, 0.5f, 8)};
    MeshBuilder b;
    b.loft(std::span<const std::vector<iw::Vec3>>(rings), [](size_t) { return kGrey; }, kGrey);
    iw::Mesh m = b.build();
    EXPECT_EQ(openEdge(m), "");
    EXPECT_TRUE(normalsAgree(m));
    EXPECT_GT(signedVolume(m), 0);
}

TEST(MeshBuilder, ALoftMayNarrowToAPointOrALine) {
    // The last ring has no radius, so its six points coincide. The sides there shrink from quads
    // to triangles, and the edges that remain must still pair up.
    std::vector<std::vector<iw::Vec3>> rings = {ellipseRing(-2, 1, 1, 6), ellipseRing(0, 1, 1, 6),
                                                ellipseRing(2, 0, 0, 6)};
    MeshBuilder point;
    point.loft(std::span<const std::vector<iw::Vec3>>(rings), [](size_t) { return kGrey; }, kGrey);
    EXPECT_EQ(openEdge(point.build()), "");
    rings.back() = ellipseRing(2, 0, 1, 6);  // a vertical stem, like a bow
    MeshBuilder line;
    line.loft(std::span<const std::vector<iw::Vec3>>(rings), [](size_t) { return kGrey; }, kGrey);
    iw::Mesh m = line.build();
    EXPECT_EQ(openEdge(m), "");
    EXPECT_GT(signedVolume(m), 0);
}

TEST(MeshBuilder, LoftBandsTakeTheirOwnColours) {
    std::vector<std::vector<iw::Vec3>> rings = {ellipseRing(0, 1, 1, 4), ellipseRing(1, 1, 1, 4)};
    const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    MeshBuilder b;
    b.loft(std::span<const std::vector<iw::Vec3>>(rings), [&](size_t band) { return band == 1 ? red : blue; }, kGrey);
    iw::Mesh m = b.build();
    // Band 1 runs from +y to -x: its triangles sit at x < 0, y > 0.
    for (size_t t = 0; t < m.triangles.size(); t += 3) {
        // The triangle's centre tells which band it lies in. One with corners (0,1,0), (-1,0,0)
        // and (0,1,1) has its centre at (-1/3, 2/3, 1/3), inside the limits. The end caps lie at z
        // = 0 and z = 1, so the z limits leave them out.
        iw::Vec3 c = (m.vertices[size_t(m.triangles[t])] + m.vertices[size_t(m.triangles[t + 1])] +
                      m.vertices[size_t(m.triangles[t + 2])]) / 3.0f;
        bool inBand = c.x < -0.1f && c.y > 0.1f && c.z > 0.01f && c.z < 0.99f;
        if (inBand) {
            EXPECT_EQ(m.colors[size_t(m.triangles[t])], red);
        }
    }
}

TEST(MeshBuilder, RoughSpheresAndRingsAreClosed) {
    MeshBuilder sphere;
    sphere.roughSphere({0, 0, 0}, 2, 2, kGrey, 0.2f, 5);
    iw::Mesh s = sphere.build();
    // 320 is 20 * 4 * 4, the count for an icosahedron whose faces are split in four twice.
    EXPECT_EQ(s.triangleCount(), 320u);
    EXPECT_EQ(openEdge(s), "");
    EXPECT_GT(signedVolume(s), 0);
    MeshBuilder ring;
    ring.torus({0, 0, 0}, 3, 0.5f, 32, 12, kGrey);
    // The expected volume comes to about 14.06. The tolerance of 0.1 also covers the small loss
    // from the 32 straight segments around the ring.
    const float pi = 3.14159265f;
    // 2 pi^2 R r^2 for the round ring; twelve-sided tubes hold about 5% less.
    expectSolid(ring.build(), 2 * pi * pi * 3 * 0.25f * 0.95f, 0.1f);
}

TEST(MeshBuilder, TheSameSeedMakesTheSameRock) {
    MeshBuilder a, b, c;
    a.roughSphere({0, 0, 0}, 1, 1, kGrey, 0.3f, 9);
    b.roughSphere({0, 0, 0}, 1, 1, kGrey, 0.3f, 9);
    c.roughSphere({0, 0, 0}, 1, 1, kGrey, 0.3f, 10);
    // Positions are compared exactly: the same seed must repeat them to the last bit, and another
    // seed must change at least one.
    EXPECT_EQ(a.build().vertices, b.build().vertices);
    EXPECT_NE(a.build().vertices, c.build().vertices);
}

TEST(MeshBuilder, AddingAnotherBuilderPlacesItsSolids) {
    MeshBuilder part;
    part.box({0, 0, 0}, {1, 1, 1}, kGrey);
    MeshBuilder all;
    // The transform in force when a part is added decides where it goes. The first box spans x
    // from 4.5 to 5.5, and after the reset the second lies around the origin, so the two stay
    // apart and their volumes add up to 2.
    all.setTransform(glm::translate(iw::Mat4(1), iw::Vec3(5, 0, 0)));
    all.add(part);
    all.resetTransform();
    all.add(part);
    iw::Mesh m = all.build();
    EXPECT_EQ(m.triangleCount(), 24u);
    expectSolid(m, 2, 1e-4f);
    EXPECT_NEAR(m.bounds().max().x, 5.5f, 1e-5f);
}

TEST(MeshChecks, CatchAMissingAndAFlippedFace) {
    MeshBuilder b;
    b.box({0, 0, 0}, {1, 1, 1}, kGrey);
    iw::Mesh m = b.build();
    iw::Mesh open = m;
    // Without its last triangle the box has edges that have lost their partners.
    open.triangles.resize(open.triangles.size() - 3);
    EXPECT_NE(openEdge(open), "");
    iw::Mesh flipped = m;
    // Swapping two corners turns one triangle over. Its edges then run the same way as its
    // neighbours' edges, and its normals point against its new facing.
    std::swap(flipped.triangles[1], flipped.triangles[2]);
    EXPECT_NE(openEdge(flipped), "");
    EXPECT_FALSE(normalsAgree(flipped));
    // With all triangles turned over, the edges pair up again and openEdge finds nothing. The sign
    // of the volume gives it away, which is why a closed mesh is not enough for the solids above.
    iw::Mesh inside = m;
    for (size_t t = 0; t < inside.triangles.size(); t += 3) std::swap(inside.triangles[t + 1], inside.triangles[t + 2]);
    EXPECT_EQ(openEdge(inside), "");
    EXPECT_LT(signedVolume(inside), 0);
}

TEST(MeshBuilder, FacesOfCoincidingCornersLeaveOutTheirSlivers) {
    MeshBuilder b;
    // The first two corners coincide, so one of the quad's two triangles has no area and is left
    // out.
    b.face({iw::Vec3(0, 0, 0), iw::Vec3(0, 0, 0), iw::Vec3(1, 0, 0), iw::Vec3(0, 0, 1)}, kGrey);
    EXPECT_EQ(b.triangleCount(), 1u);
}

}  // namespace
}  // namespace art
