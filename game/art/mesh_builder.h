// Builds flat-shaded, vertex-coloured low-poly meshes out of closed solids: boxes, prisms,
// cones, lofts through cross-sections, rough spheres. Every face gets its own corners and
// normal, so edges stay sharp; every solid is closed and faces outward (corners clockwise
// seen from outside, the engine's front face), so a mesh made of them is closed too.
#pragma once

#include "engine/core/math.h"
#include "engine/render/mesh.h"

#include <array>
#include <span>
#include <vector>

namespace art {

using iw::Color;
using iw::Mat4;
using iw::Quat;
using iw::Vec2;
using iw::Vec3;

constexpr float kTwoPi = 6.2831853f;

// Turns a solid built along +y (a prism, a cone) to lie along +z: barrels, masts laid down.
inline Quat alongZ() { return iw::angleAxis(90, iw::axis::right); }

class MeshBuilder {
public:
    // Solids are placed through the current transform (identity at first).
    void setTransform(const Mat4& m) { place = m; }
    void resetTransform() { place = Mat4(1); }
    const Mat4& transform() const { return place; }

    // A convex planar face; corners clockwise seen from the side it faces. Corners that
    // coincide are allowed (the face's slivers are left out).
    void face(std::span<const Vec3> corners, Color c);
    void face(std::initializer_list<Vec3> corners, Color c) { face(std::span(corners.begin(), corners.size()), c); }

    // Eight corners of a six-sided solid, numbered x + 2y + 4z (0 the low end of an axis, 1
    // the high end), like a box that may be skewed or tapered (a beach, a bunker).
    void block(const std::array<Vec3, 8>& corners, Color c);
    // An axis-aligned box, turned by `rotation` about its centre.
    void box(Vec3 centre, Vec3 size, Color c, Quat rotation = iw::identity());
    // Two equal parallel polygons along y joined by sides: a prism (or, with `topScale` other
    // than 1, a frustum); `sides` 3 or more. The base is centred at `base`.
    void prism(Vec3 base, float radius, float height, int sides, Color c, float topScale = 1,
               Quat rotation = iw::identity());
    // Cross-sections along +z, each a ring of the same number of points in increasing angle
    // about the z axis (as ellipseRing makes them), joined in order into a solid; the first
    // and last rings are capped. A ring may shrink to a line or a point (a bow, a
    // nose). `colorOfSide(j)` colours the band between ring points j and j + 1.
    template <class F>
    void loft(std::span<const std::vector<Vec3>> rings, F&& colorOfSide, Color capColor);
    // A sphere of triangles (an icosahedron, split `detail` times); `jitter` moves each
    // corner along its radius by up to that share, from `seed`, for rocks.
    void roughSphere(Vec3 centre, float radius, int detail, Color c, float jitter = 0,
                     uint32_t seed = 1);
    // A ring around the y axis: `segments` around, `sides` for its tube.
    void torus(Vec3 centre, float radius, float tube, int segments, int sides, Color c);

    // Another builder's solids, placed through this one's transform.
    void add(const MeshBuilder& other);

    iw::Mesh build() const;
    size_t triangleCount() const { return triangles.size() / 3; }

private:
    void loftSides(std::span<const std::vector<Vec3>> rings, size_t side, Color c);
    void triangle(Vec3 a, Vec3 b, Vec3 c, Color color);

    Mat4 place{1};
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Color> colors;
    std::vector<int> triangles;
};

template <class F>
void MeshBuilder::loft(std::span<const std::vector<Vec3>> rings, F&& colorOfSide, Color capColor) {
    if (rings.size() < 2) return;
    size_t n = rings.front().size();
    for (size_t j = 0; j < n; ++j) loftSides(rings, j, colorOfSide(j));
    // Caps: the first ring seen from behind, the last from the front.
    std::vector<Vec3> first(rings.front().rbegin(), rings.front().rend());
    face(first, capColor);
    face(rings.back(), capColor);
}

// A ring of points around the z axis at depth z: `halfWidth` and `halfHeight` scale a unit
// polygon of `count` corners, the first on +x, in increasing angle toward +y, which is the
// order loft() expects (its last ring's cap then faces +z).
std::vector<Vec3> ellipseRing(float z, float halfWidth, float halfHeight, int count,
                              Vec2 offset = Vec2(0));

}  // namespace art
