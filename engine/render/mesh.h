// A triangle mesh as plain arrays: vertices, normals, colours, texture coordinates and
// triangles (three vertex indices each). A triangle's front face is the side from which its
// corners run clockwise, so its outward normal is cross(b - a, c - a). Meshes are shared
// assets (JSON files of these fields), generated primitives, or built in code.
#pragma once

#include "engine/core/math.h"
#include "engine/core/reflection.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace iw {

struct Bounds {
    Vec3 center{0};
    Vec3 extents{0};  // half the size along each axis
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }
    bool contains(Vec3 p) const;
};

class Mesh {
public:
    static const char* assetKind() { return "mesh"; }
    static void describeRecord(RecordBuilder<Mesh>& r);

    std::vector<Vec3> vertices;
    std::vector<Vec3> normals;   // one per vertex, or none
    std::vector<Color> colors;   // one per vertex, or none (white)
    std::vector<Vec2> uv;        // one per vertex, or none
    std::vector<int> triangles;  // three indices per triangle

    // The setters copy into the arrays (reusing their memory) and mark the mesh changed.
    void setVertices(std::span<const Vec3> v);
    void setNormals(std::span<const Vec3> n);
    void setColors(std::span<const Color> c);
    void setUV(std::span<const Vec2> t);
    void setTriangles(std::span<const int> t);
    void clear();
    // Code that writes the arrays directly calls this, so renderers upload the mesh again.
    void markChanged() { ++revisionCount; }
    uint32_t revision() const { return revisionCount; }

    size_t triangleCount() const { return triangles.size() / 3; }
    // Smooth normals: each vertex gets the area-weighted sum of its triangles' normals.
    void recalculateNormals();
    void recalculateBounds();
    // The box around the vertices, kept up to date with the revision.
    const Bounds& bounds() const;

    // Why the arrays do not form a mesh (an index out of range, arrays of the wrong length),
    // or an empty string.
    std::string check() const;

private:
    void computeBounds() const;

    uint32_t revisionCount = 0;
    mutable uint32_t boundsRevision = ~0u;
    mutable Bounds box;
};

}  // namespace iw
