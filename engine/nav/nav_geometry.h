// The walkable geometry of a scene as one triangle soup in world space, gathered from the
// objects marked with a NavMeshSurface, and the hash that keys its baked mesh in the cache.
#pragma once

#include "engine/core/math.h"
#include "engine/nav/nav_mesh_surface.h"

#include <cstdint>
#include <vector>

namespace iw {

class Scene;

struct NavGeometry {
    std::vector<Vec3> vertices;
    std::vector<int> triangles;  // three per triangle, front face (walkable side) up

    size_t triangleCount() const { return triangles.size() / 3; }
    // Adds a triangle list in an object's local space; a mirroring matrix keeps the faces out.
    void add(const Mat4& toWorld, const std::vector<Vec3>& localVertices,
             const std::vector<int>& localTriangles);
    void addBox(const Mat4& toWorld, Vec3 center, Vec3 size);
};

// Everything under the scene's surfaces, each object taken once however many surfaces reach it.
NavGeometry gatherNavGeometry(const Scene& scene);

// FNV-1a over the settings, the geometry and the bake's format version.
uint64_t navGeometryHash(const NavGeometry& geometry, const NavMeshBuildSettings& settings);

}  // namespace iw
