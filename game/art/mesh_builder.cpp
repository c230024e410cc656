/*
 * Turns solids into flat-shaded triangles. The shape methods work out corners in the solid's own
 * space and hand them to face(), which applies the current transform, splits the polygon into a
 * fan and passes each piece to triangle(), where the vertex arrays grow. The transform therefore
 * counts at the moment a solid is added, and changing it later leaves earlier solids where they
 * are. build() hands the collected arrays to a mesh.
 */
#include "game/art/mesh_builder.h"

#include <cmath>
#include <map>

namespace art {

namespace {

Vec3 apply(const Mat4& m, Vec3 p) { return Vec3(m * iw::Vec4(p, 1)); }

}  // namespace

// Point k lies at angle 2*pi*k/count: with count 4, half width 2 and half height 1 the points are
// (2, 0), (0, 1), (-2, 0) and (0, -1), plus the offset.
std::vector<Vec3> ellipseRing(float z, float halfWidth, float halfHeight, int count, Vec2 offset) {
    std::vector<Vec3> ring;
    ring.reserve(size_t(count));
    for (int k = 0; k < count; ++k) {
        float a = kTwoPi * float(k) / float(count);
        ring.push_back({offset.x + halfWidth * std::cos(a), offset.y + halfHeight * std::sin(a), z});
    }
    return ring;
}

// Takes corners that are already placed. The cross product gives both the normal and, as its
// length, twice the area, so the sliver test also prevents a division by zero. Corners are never
// shared between triangles, which keeps the shading flat.
void MeshBuilder::triangle(Vec3 a, Vec3 b, Vec3 c, Color color) {
    Vec3 n = glm::cross(b - a, c - a);
    float len = glm::length(n);
    if (len < 1e-7f) return;  // a sliver where corners coincide
    n /= len;
    int base = int(positions.size());
    for (Vec3 p : {a, b, c}) {
        positions.push_back(p);
        normals.push_back(n);
        colors.push_back(color);
    }
    triangles.insert(triangles.end(), {base, base + 1, base + 2});
}

// Fans out from corner 0, so n corners give n - 2 triangles: five give (0,1,2), (0,2,3) and
// (0,3,4). A face that is not convex would get triangles outside its outline.
void MeshBuilder::face(std::span<const Vec3> corners, Color c) {
    if (corners.size() < 3) return;
    // A mirroring transform turns the corners' order round; swapping keeps the face outward.
    bool mirrored = glm::determinant(glm::mat3(place)) < 0;
    Vec3 a = apply(place, corners[0]);
    for (size_t i = 1; i + 1 < corners.size(); ++i) {
        Vec3 b = apply(place, corners[i]), d = apply(place, corners[i + 1]);
        if (mirrored) triangle(a, d, b, c);
        else triangle(a, b, d, c);
    }
}

// Each face lists its corners as o, o+u, o+u+v, o+v of a box, with cross(u, v) outward.
void MeshBuilder::block(const std::array<Vec3, 8>& k, Color c) {
    // Corner 2 is the low x, high y, low z one; 6 lies along +z from it and 7 along +x from 6, and
    // z cross x is +y.
    face({k[2], k[6], k[7], k[3]}, c);  // +y
    face({k[0], k[1], k[5], k[4]}, c);  // -y
    face({k[1], k[3], k[7], k[5]}, c);  // +x
    face({k[0], k[4], k[6], k[2]}, c);  // -x
    face({k[4], k[5], k[7], k[6]}, c);  // +z
    face({k[0], k[2], k[3], k[1]}, c);  // -z
}

void MeshBuilder::box(Vec3 centre, Vec3 size, Color c, Quat rotation) {
    std::array<Vec3, 8> k;
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick the end of each axis, in the numbering block() expects: i = 5 is high
        // x, low y, high z. Scaling comes before the rotation, so `size` is measured along the
        // box's own axes.
        Vec3 corner{(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f};
        k[size_t(i)] = centre + rotation * (corner * size);
    }
    block(k, c);
}

// The rotation turns about `base`, not the middle. With `topScale` 0 the top corners coincide: the
// top face vanishes and each side keeps one triangle, which makes a cone.
void MeshBuilder::prism(Vec3 base, float radius, float height, int sides, Color c, float topScale,
                        Quat rotation) {
    if (sides < 3) return;
    std::vector<Vec3> bottom, top;
    for (int k = 0; k < sides; ++k) {
        float a = kTwoPi * float(k) / float(sides);
        Vec3 d{std::cos(a), 0, std::sin(a)};
        bottom.push_back(base + rotation * (d * radius));
        top.push_back(base + rotation * (d * radius * topScale + Vec3(0, height, 0)));
    }
    face(bottom, c);  // increasing angle in xz faces -y
    // Reversed, because the order that faces -y for the bottom would turn the top inward.
    std::vector<Vec3> topFace(top.rbegin(), top.rend());
    face(topFace, c);
    for (int k = 0; k < sides; ++k) {
        size_t j = size_t(k), n = size_t((k + 1) % sides);
        face({bottom[j], top[j], top[n], bottom[n]}, c);
    }
}

// Builds the band between ring points j and j + 1 along the whole loft, wrapping from the last
// point to the first. Rings are indexed unchecked, so each needs as many points as the first.
void MeshBuilder::loftSides(std::span<const std::vector<Vec3>> rings, size_t j, Color c) {
    size_t n = rings.front().size(), k = (j + 1) % n;
    for (size_t i = 0; i + 1 < rings.size(); ++i) {
        const auto& a = rings[i];
        const auto& b = rings[i + 1];
        // Split along one diagonal, each half on its own, so a twisted band stays closed.
        face({a[j], a[k], b[k]}, c);
        face({a[j], b[k], b[j]}, c);
    }
}

void MeshBuilder::roughSphere(Vec3 centre, float radius, int detail, Color c, float jitter,
                              uint32_t seed) {
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<Vec3> v = {{-1, t, 0}, {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                           {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (auto& p : v) p = glm::normalize(p);
    std::vector<std::array<int, 3>> tris = {
        {0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
        {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
        {3, 8, 9},  {4, 9, 5},  {2, 4, 11},  {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    // Each pass turns one triangle into four: 20 faces become 80, then 320 at detail 2.
    for (int d = 0; d < detail; ++d) {
        // Neighbouring triangles meet an edge in opposite directions; the ordered key gives both
        // the same midpoint. With two separate midpoints, the jitter would pull the surface apart
        // there.
        std::map<std::pair<int, int>, int> middle;
        auto mid = [&](int a, int b) {
            auto key = std::minmax(a, b);
            auto it = middle.find(key);
            if (it != middle.end()) return it->second;
            v.push_back(glm::normalize(v[size_t(a)] + v[size_t(b)]));
            return middle[key] = int(v.size() - 1);
        };
        std::vector<std::array<int, 3>> next;
        for (auto [a, b, e] : tris) {
            int ab = mid(a, b), be = mid(b, e), ea = mid(e, a);
            next.insert(next.end(), {{a, ab, ea}, {b, be, ab}, {e, ea, be}, {ab, be, ea}});
        }
        tris = std::move(next);
    }
    uint32_t state = seed * 2654435761u + 1;
    auto random01 = [&] {
        // The same seed gives the same rock. The top 24 bits fit a float exactly, so the result is
        // at least 0 and below 1.
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    };
    // `v` keeps the unit directions, which the facing test below needs. A radius of 10 with jitter
    // 0.2 puts corners between 8 and 12 from the centre.
    std::vector<Vec3> placed(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        placed[i] = centre + v[i] * radius * (1 + jitter * (random01() * 2 - 1));
    for (auto [a, b, e] : tris) {
        Vec3 pa = placed[size_t(a)], pb = placed[size_t(b)], pe = placed[size_t(e)];
        // Face away from the centre, whatever order the corner table lists them in.
        if (glm::dot(glm::cross(pb - pa, pe - pa), v[size_t(a)] + v[size_t(b)] + v[size_t(e)]) < 0) std::swap(pb, pe);
        face({pa, pb, pe}, c);
    }
}

void MeshBuilder::torus(Vec3 centre, float radius, float tube, int segments, int sides, Color c) {
    auto at = [&](int i, int j) {
        // The modulo makes the last segment end on exactly the points the first began with, so
        // rounding leaves no gap at the seam.
        float u = kTwoPi * float(i % segments) / float(segments);
        float w = kTwoPi * float(j % sides) / float(sides);
        Vec3 out{std::cos(u), 0, std::sin(u)};
        return centre + out * (radius + tube * std::cos(w)) + Vec3(0, tube * std::sin(w), 0);
    };
    for (int i = 0; i < segments; ++i)
        for (int j = 0; j < sides; ++j) {
            Vec3 a = at(i, j), b = at(i + 1, j), d = at(i + 1, j + 1), e = at(i, j + 1);
            face({a, e, d}, c);
            face({a, d, b}, c);
        }
}

// The other builder's corners already carry its own transform; face() adds this one's and works
// out normals and winding afresh. It must be a different builder, since the loop reads its arrays
// while face() appends to this one's. The first corner's colour stands for the triangle, as
// triangle() gives all three the same.
void MeshBuilder::add(const MeshBuilder& other) {
    for (size_t t = 0; t + 2 < other.triangles.size(); t += 3) {
        const Vec3& a = other.positions[size_t(other.triangles[t])];
        const Vec3& b = other.positions[size_t(other.triangles[t + 1])];
        const Vec3& d = other.positions[size_t(other.triangles[t + 2])];
        face({a, b, d}, other.colors[size_t(other.triangles[t])]);
    }
}

// The arrays are only read, so more solids can be added afterwards and the mesh built again.
iw::Mesh MeshBuilder::build() const {
    iw::Mesh m;
    m.setVertices(positions);
    m.setNormals(normals);
    m.setColors(colors);
    m.setTriangles(triangles);
    m.recalculateBounds();
    return m;
}

}  // namespace art
