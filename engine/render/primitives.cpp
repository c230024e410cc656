#include "engine/render/primitives.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <utility>

namespace iw {

namespace {

// Appends vertices and triangles; each triangle is wound to face the way its vertex normals
// point, so no shape has to get the order of its corners right by hand.
class Builder {
public:
    explicit Builder(Mesh& mesh) : m(mesh) {}

    int vertex(Vec3 p, Vec3 n, Vec2 t) {
        m.vertices.push_back(p);
        m.normals.push_back(n);
        m.uv.push_back(t);
        return int(m.vertices.size()) - 1;
    }

    // Skips triangles without area, such as those that meet at a pole.
    void triangle(int i, int j, int k) {
        Vec3 a = m.vertices[i], e1 = m.vertices[j] - a, e2 = m.vertices[k] - a;
        Vec3 g = glm::cross(e1, e2);
        if (glm::dot(g, g) <= 1e-10f * glm::dot(e1, e1) * glm::dot(e2, e2)) return;
        Vec3 outward = m.normals[i] + m.normals[j] + m.normals[k];
        if (glm::dot(g, outward) < 0) std::swap(j, k);
        m.triangles.insert(m.triangles.end(), {i, j, k});
    }

    // Corners in order around the quad, either way round.
    void quad(int i, int j, int k, int l) {
        triangle(i, j, k);
        triangle(i, k, l);
    }

private:
    Mesh& m;
};

// One ring of a surface of revolution: its radius and height, the normal's radial and
// vertical parts, and whether it joins the ring before it (false starts a hard edge).
struct Ring {
    float radius;
    float y;
    Vec2 normal;
    bool joinPrevious;
};

Mesh lathe(std::span<const Ring> rings, int segments) {
    Mesh mesh;
    Builder b(mesh);
    segments = std::max(segments, 3);
    const int perRing = segments + 1;  // the seam vertex repeats for its texture coordinate
    for (size_t r = 0; r < rings.size(); ++r) {
        const Ring& ring = rings[r];
        float v = rings.size() > 1 ? 1.0f - float(r) / float(rings.size() - 1) : 0.0f;
        for (int s = 0; s <= segments; ++s) {
            float angle = glm::two_pi<float>() * float(s) / float(segments);
            Vec3 dir(std::cos(angle), 0, std::sin(angle));
            Vec3 n = normalizeSafe(dir * ring.normal.x + axis::up * ring.normal.y);
            b.vertex(dir * ring.radius + axis::up * ring.y, n, {float(s) / float(segments), v});
        }
        if (r == 0 || !ring.joinPrevious) continue;
        int above = int(r - 1) * perRing, below = int(r) * perRing;
        for (int s = 0; s < segments; ++s)
            b.quad(above + s, above + s + 1, below + s + 1, below + s);
    }
    mesh.markChanged();
    return mesh;
}

// Rings along a circular arc from polar angle `from` to `to` (0 is straight up), centred at
// height `centerY`.
void addArc(std::vector<Ring>& rings, float radius, float centerY, float from, float to, int steps,
            bool joinFirst) {
    for (int i = 0; i <= steps; ++i) {
        float phi = from + (to - from) * float(i) / float(steps);
        Vec2 n(std::sin(phi), std::cos(phi));
        rings.push_back({radius * n.x, centerY + radius * n.y, n, joinFirst || i > 0});
    }
}

constexpr const char* kPrimitiveNames[] = {"Box",  "Sphere", "Capsule", "Cylinder",
                                           "Cone", "Plane",  "Quad"};

}  // namespace

Mesh makeBox(Vec3 size) {
    Mesh mesh;
    Builder b(mesh);
    Vec3 half = size * 0.5f;
    const Vec3 axes[3] = {axis::right, axis::up, axis::forward};
    for (int a = 0; a < 3; ++a) {
        for (float side : {1.0f, -1.0f}) {
            Vec3 n = axes[a] * side, u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
            int first = int(mesh.vertices.size());
            for (Vec2 c : {Vec2(-1, -1), Vec2(1, -1), Vec2(1, 1), Vec2(-1, 1)})
                b.vertex((n + u * c.x + v * c.y) * half, n, (c + 1.0f) * 0.5f);
            b.quad(first, first + 1, first + 2, first + 3);
        }
    }
    mesh.markChanged();
    return mesh;
}

Mesh makeSphere(float radius, int segments, int rings) {
    std::vector<Ring> profile;
    addArc(profile, radius, 0, 0, glm::pi<float>(), std::max(rings, 2), false);
    return lathe(profile, segments);
}

Mesh makeCapsule(float radius, float height, int segments, int capRings) {
    float halfCylinder = std::max(height * 0.5f - radius, 0.0f);
    int steps = std::max(capRings, 1);
    std::vector<Ring> profile;
    addArc(profile, radius, halfCylinder, 0, glm::half_pi<float>(), steps, false);
    addArc(profile, radius, -halfCylinder, glm::half_pi<float>(), glm::pi<float>(), steps, true);
    return lathe(profile, segments);
}

Mesh makeCylinder(float radius, float height, int segments) {
    float h = height * 0.5f;
    const Ring profile[] = {
        {0, h, {0, 1}, false},        {radius, h, {0, 1}, true},   // top cap
        {radius, h, {1, 0}, false},   {radius, -h, {1, 0}, true},  // side
        {radius, -h, {0, -1}, false}, {0, -h, {0, -1}, true},      // bottom cap
    };
    return lathe(profile, segments);
}

Mesh makeCone(float radius, float height, int segments) {
    float h = height * 0.5f;
    Vec2 side = glm::normalize(Vec2(height, radius));
    const Ring profile[] = {
        {0, h, side, false},
        {radius, -h, side, true},  // side up to the apex
        {radius, -h, {0, -1}, false},
        {0, -h, {0, -1}, true},  // base
    };
    return lathe(profile, segments);
}

Mesh makePlane(Vec2 size, int segments) {
    Mesh mesh;
    Builder b(mesh);
    segments = std::max(segments, 1);
    const int perRow = segments + 1;
    for (int z = 0; z <= segments; ++z) {
        for (int x = 0; x <= segments; ++x) {
            Vec2 t(float(x) / float(segments), float(z) / float(segments));
            b.vertex({(t.x - 0.5f) * size.x, 0, (t.y - 0.5f) * size.y}, axis::up, t);
        }
    }
    for (int z = 0; z < segments; ++z) {
        for (int x = 0; x < segments; ++x) {
            int i = z * perRow + x;
            b.quad(i, i + 1, i + 1 + perRow, i + perRow);
        }
    }
    mesh.markChanged();
    return mesh;
}

Mesh makeQuad(Vec2 size) {
    Mesh mesh;
    Builder b(mesh);
    Vec3 n = -axis::forward;
    for (Vec2 c : {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)})
        b.vertex({(c.x - 0.5f) * size.x, (c.y - 0.5f) * size.y, 0}, n, c);
    b.quad(0, 1, 2, 3);
    mesh.markChanged();
    return mesh;
}

std::span<const char* const> primitiveNames() { return kPrimitiveNames; }

bool isPrimitiveName(std::string_view name) {
    return std::ranges::find(kPrimitiveNames, name) != std::end(kPrimitiveNames);
}

Mesh makePrimitive(std::string_view name) {
    if (name == "Box") return makeBox();
    if (name == "Sphere") return makeSphere();
    if (name == "Capsule") return makeCapsule();
    if (name == "Cylinder") return makeCylinder();
    if (name == "Cone") return makeCone();
    if (name == "Plane") return makePlane();
    if (name == "Quad") return makeQuad();
    return {};
}

}  // namespace iw
