/*
 * Gathers the level's fixed shapes under each enabled NavMeshSurface into one list of world-space
 * triangles, and hashes that list with the bake settings. gatherNavGeometry starts a walk at each
 * surface, addTree visits the objects below it, and boxes, round shapes and meshes all end in
 * NavGeometry::add, which transforms vertices and shifts indices. A set of visited objects, shared
 * by the surfaces, keeps overlapping ones from adding an object twice. navGeometryHash depends on
 * the order of the lists, so a change in the walk's order changes the key as well.
 */
#include "engine/nav/nav_geometry.h"

#include "engine/core/scene.h"
#include "engine/nav/nav_cache.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh_filter.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>

namespace iw {

namespace {

// Bumped whenever the baked data or the way it is baked changes, so old caches go stale.
constexpr uint64_t kBakeFormat = 1;

constexpr int kRoundSegments = 12;  // around a sphere or capsule
constexpr int kRoundRings = 6;      // from pole to pole

// A sphere, or a capsule when halfLength > 0 (its straight part along local y).
void addRound(NavGeometry& g, const Mat4& toWorld, float radius, float halfLength) {
    std::vector<Vec3> v;
    std::vector<int> t;
    for (int ring = 0; ring <= kRoundRings; ++ring) {
        float polar = std::numbers::pi_v<float> * float(ring) / kRoundRings;
        // Rings above the middle move up by halfLength and those below move down, while the middle
        // ring stays at 0. With radius 0.5 and halfLength 0.5 the poles lie at 1 and -1, a total
        // height of 2.
        float y = std::cos(polar) * radius + (ring < kRoundRings / 2 ? halfLength : ring > kRoundRings / 2 ? -halfLength : 0);
        float r = std::sin(polar) * radius;
        for (int s = 0; s < kRoundSegments; ++s) {
            float a = 2 * std::numbers::pi_v<float> * float(s) / kRoundSegments;
            v.push_back({r * std::cos(a), y, r * std::sin(a)});
        }
    }
    for (int ring = 0; ring < kRoundRings; ++ring)
        for (int s = 0; s < kRoundSegments; ++s) {
            int a = ring * kRoundSegments + s;
            // The modulo joins the last segment to the first: on ring 0, segment 11 pairs with
            // vertex 0, not 12.
            int b = ring * kRoundSegments + (s + 1) % kRoundSegments;
            int c = a + kRoundSegments, d = b + kRoundSegments;
            // Wound so that cross(b - a, c - a) points outwards, as in addBox. On the pole rings
            // all vertices meet in one point, so one triangle of each quad there has practically
            // no area.
            t.insert(t.end(), {a, b, c, b, d, c});
        }
    g.add(toWorld, v, t);
}

// Turns local y onto the capsule's axis. Which way it points along that axis is of no matter, as
// both ends are alike.
Mat4 capsuleAxisMatrix(CapsuleAxis axis) {
    if (axis == CapsuleAxis::X) return glm::mat4_cast(angleAxis(90, axis::forward));
    if (axis == CapsuleAxis::Z) return glm::mat4_cast(angleAxis(90, axis::right));
    return Mat4(1);
}

void addCollider(NavGeometry& g, const Collider& c) {
    if (!c.enabled() || c.isTrigger) return;
    if (c.object().getComponentInParent<RigidBody>(true)) return;  // moves: not level geometry
    const Mat4 toWorld = c.object().transform().localToWorld();
    ColliderShape s = c.shape();
    switch (s.kind) {
        case ColliderShape::Kind::Box:
            g.addBox(toWorld, s.center, s.size);
            break;
        case ColliderShape::Kind::Sphere:
            addRound(g, glm::translate(toWorld, s.center), s.radius, 0);
            break;
        case ColliderShape::Kind::Capsule:
            // The rotation stands rightmost so that it acts first, about the capsule's own centre.
            // Height 2 and radius 0.5 give a half length of 0.5; a height below the diameter is
            // clamped to 0 and gives a sphere.
            addRound(g, glm::translate(toWorld, s.center) * capsuleAxisMatrix(s.direction),
                     s.radius, std::max(0.0f, s.height / 2 - s.radius));
            break;
        case ColliderShape::Kind::Mesh:
            if (s.vertices && s.indices) g.add(toWorld, *s.vertices, *s.indices);
            break;
    }
}

// An object with both a collider and a mesh adds both when the surface asks for both. Disabled
// filters, and meshes whose check reports a problem, add nothing.
void addObject(NavGeometry& g, const SceneObject& o, const NavMeshSurface& surface) {
    if (surface.useColliders) o.forEachComponent<Collider>([&](const Collider& c) { addCollider(g, c); });
    if (surface.useMeshes)
        o.forEachComponent<MeshFilter>([&](const MeshFilter& f) {
            const Mesh* m = f.enabled() ? f.sharedMesh() : nullptr;
            if (m && m->check().empty()) g.add(o.transform().localToWorld(), m->vertices, m->triangles);
        });
}

void addTree(NavGeometry& g, const SceneObject& o, const NavMeshSurface& surface,
             std::unordered_set<const SceneObject*>& seen) {
    // The first surface to reach an object decides, by its own settings, what is added. The walk
    // goes on below an object already seen, because the earlier surface may have left out its
    // children.
    if (seen.insert(&o).second) addObject(g, o, surface);
    if (!surface.includeChildren) return;
    for (const SceneObject* k : o.children()) addTree(g, *k, surface, seen);
}

}  // namespace

void NavGeometry::add(const Mat4& toWorld, const std::vector<Vec3>& localVertices,
                      const std::vector<int>& localTriangles) {
    // Taken before the vertices are appended: incoming indices count from 0, so with 8 vertices
    // already present, local index 2 becomes 10.
    const int base = int(vertices.size());
    for (Vec3 p : localVertices) vertices.push_back(Vec3(toWorld * Vec4(p, 1)));
    // A mirroring transform, such as a scale of -1 on one axis, reverses the winding; swapping two
    // corners restores the side each triangle faces.
    const bool mirrored = glm::determinant(Mat4(toWorld)) < 0;
    // One or two indices left over at the end are ignored.
    for (size_t i = 0; i + 2 < localTriangles.size(); i += 3) {
        int a = localTriangles[i], b = localTriangles[i + 1], c = localTriangles[i + 2];
        if (mirrored) std::swap(b, c);
        triangles.insert(triangles.end(), {base + a, base + b, base + c});
    }
}

void NavGeometry::addBox(const Mat4& toWorld, Vec3 center, Vec3 size) {
    Vec3 h = size * 0.5f;
    std::vector<Vec3> v;
    // Bits 0, 1 and 2 of the number pick the positive side in x, y and z, so corner 6 (binary 110)
    // is at -x, +y, +z. The face table relies on this numbering.
    for (int i = 0; i < 8; ++i)
        v.push_back(center + Vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z));
    // Each face's corners run so that cross(b - a, c - a) points out of the box.
    static const std::vector<int> faces = {
        2, 6, 3, 3, 6, 7,  // top (+y)
        0, 1, 4, 1, 5, 4,  // bottom
        1, 3, 5, 3, 7, 5,  // +x
        0, 4, 2, 2, 4, 6,  // -x
        4, 5, 6, 5, 7, 6,  // +z
        0, 2, 1, 1, 2, 3,  // -z
    };
    add(toWorld, v, faces);
}

NavGeometry gatherNavGeometry(const Scene& scene) {
    NavGeometry g;
    std::unordered_set<const SceneObject*> seen;
    for (const NavMeshSurface* s : scene.findAll<NavMeshSurface>(true))
        if (s->enabled()) addTree(g, s->object(), *s, seen);
    return g;
}

uint64_t navGeometryHash(const NavGeometry& geometry, const NavMeshBuildSettings& s) {
    // Each call continues from the previous hash, so format, settings, vertices and triangles all
    // shape the key. A new build setting that affects the bake must join the fields, or caches
    // baked with another value would still match.
    uint64_t h = fnv1a(&kBakeFormat, sizeof kBakeFormat);
    const float fields[] = {s.agentRadius, s.agentHeight, s.stepHeight, s.maxSlope,
                            s.cellSize,    s.cellHeight,  s.tileSize,   s.minRegionArea};
    h = fnv1a(fields, sizeof fields, h);
    h = fnv1a(geometry.vertices.data(), geometry.vertices.size() * sizeof(Vec3), h);
    h = fnv1a(geometry.triangles.data(), geometry.triangles.size() * sizeof(int), h);
    return h;
}

}  // namespace iw
