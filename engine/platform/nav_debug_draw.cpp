/*
 * Asks the navigation mesh for its edges and paths as point pairs each frame and turns them into
 * flat ribbons in two meshes. The meshes belong to this service and are shared with the scene
 * objects that show them, so rewriting a mesh changes the picture without touching the objects.
 */
#include "engine/platform/nav_debug_draw.h"

#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/renderer.h"

namespace iw {

namespace {

std::shared_ptr<Material> overlayMaterial(Color c) {
    auto m = std::make_shared<Material>();
    m->shader = "Unlit/Color";
    m->color = c;
    m->blend = BlendMode::Transparent;
    // Ribbons are single flat sheets, so without culling they show from below as well as from
    // above.
    m->cull = CullMode::Off;
    return m;
}

void addShown(SceneObject& o, std::shared_ptr<Mesh> mesh, Color c) {
    o.addComponent<MeshFilter>().setMesh(std::move(mesh));
    o.addComponent<MeshRenderer>().setMaterial(overlayMaterial(c));
}

}  // namespace

NavDebugDraw::NavDebugDraw() : edges(std::make_shared<Mesh>()), paths(std::make_shared<Mesh>()) {}

NavDebugDraw::~NavDebugDraw() = default;

void ribbonMesh(Mesh& mesh, const std::vector<Vec3>& lines, float width, float lift) {
    mesh.vertices.clear();
    mesh.triangles.clear();
    // Points are taken two by two; an odd one at the end is ignored.
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        Vec3 a = lines[i] + Vec3(0, lift, 0), b = lines[i + 1] + Vec3(0, lift, 0);
        // Half the width to each side, level with the ground, at right angles to the segment.
        Vec3 side = normalizeSafe(glm::cross(b - a, axis::up)) * (width / 2);
        int base = int(mesh.vertices.size());
        mesh.vertices.insert(mesh.vertices.end(), {a - side, a + side, b - side, b + side});
        // The two triangles share the diagonal from a + side to b - side. Indices start at base
        // because each ribbon adds four vertices of its own.
        mesh.triangles.insert(mesh.triangles.end(), {base, base + 2, base + 1, base + 1, base + 2, base + 3});
    }
    mesh.normals.assign(mesh.vertices.size(), axis::up);
    mesh.markChanged();
}

void NavDebugDraw::makeObjects() {
    SceneObject& e = world().scene().createObject("Navigation Mesh Debug");
    addShown(e, edges, {0.2f, 1, 0.4f, 0.8f});
    SceneObject& p = world().scene().createObject("Paths", &e);
    addShown(p, paths, {1, 0.85f, 0.1f, 0.9f});
    edgesObject = &e;
    // No real version is expected to equal all ones, so the edges are written again after new
    // objects are made.
    drawnVersion = ~uint64_t(0);
}

void NavDebugDraw::endFrame() {
    NavMesh* nav = world().service<NavMesh>();
    if (!nav) return;
    nav->ready();
    if (!edgesObject) makeObjects();
    edgeLines.clear();
    pathLines.clear();
    nav->debugLines(edgeLines, pathLines);
    // Edges are rebuilt only when the mesh's version changes, while paths below are rebuilt every
    // frame.
    if (drawnVersion != nav->version()) {
        ribbonMesh(*edges, edgeLines, kEdgeWidth, kLift);
        drawnVersion = nav->version();
    }
    // Twice the lift puts paths 0.3 m up, above the edges at 0.15 m.
    ribbonMesh(*paths, pathLines, kPathWidth, kLift * 2);
}

}  // namespace iw
