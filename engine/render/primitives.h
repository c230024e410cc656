// Meshes of the common shapes, made by code: centred on the origin, every face outward, with
// normals and texture coordinates. Curved shapes are surfaces of revolution about y.
#pragma once

#include "engine/render/mesh.h"

#include <span>
#include <string_view>

namespace iw {

Mesh makeBox(Vec3 size = Vec3(1));
Mesh makeSphere(float radius = 0.5f, int segments = 24, int rings = 16);
// `height` from end to end along y, caps included.
Mesh makeCapsule(float radius = 0.5f, float height = 2, int segments = 24, int capRings = 8);
Mesh makeCylinder(float radius = 0.5f, float height = 2, int segments = 24);
// The base at y = -height/2, the apex at y = +height/2.
Mesh makeCone(float radius = 0.5f, float height = 1, int segments = 24);
// In the xz plane, facing up (+y); `segments` squares along each side.
Mesh makePlane(Vec2 size = Vec2(10), int segments = 10);
// In the xy plane, facing -z: toward a camera that looks along +z.
Mesh makeQuad(Vec2 size = Vec2(1));

// The names scene data uses for the primitives in their default sizes: "Box", "Sphere",
// "Capsule", "Cylinder", "Cone", "Plane", "Quad".
std::span<const char* const> primitiveNames();
bool isPrimitiveName(std::string_view name);
// The primitive of that name in its default size; an empty mesh for an unknown name.
Mesh makePrimitive(std::string_view name);

}  // namespace iw
