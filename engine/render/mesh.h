// A triangle mesh as plain arrays: vertices, normals, colours, texture coordinates and
// triangles (three vertex indices each). A triangle's front face is the side from which its
// corners run clockwise, so its outward normal is cross(b - a, c - a). Meshes are shared
// assets (JSON files of these fields), generated primitives, or built in code. A skinned
// mesh also has bone weights per vertex and a bind pose per bone (see SkinnedMeshRenderer).
#pragma once

#include "engine/core/math.h"
#include "engine/core/reflection.h"

#include <algorithm>
#include <array>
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

// The bones that move a vertex, up to four, each with its share; unused ones weigh 0.
struct BoneWeight {
    std::array<int, 4> bone{};
    std::array<float, 4> weight{};

    static BoneWeight single(int b) { return {{b, 0, 0, 0}, {1, 0, 0, 0}}; }
    // Two bones, `t` of the way from the first to the second (0.5: half each).
    static BoneWeight blend(int a, int b, float t) { return {{a, b, 0, 0}, {1 - t, t, 0, 0}}; }
    float total() const { return weight[0] + weight[1] + weight[2] + weight[3]; }
    // The same shares scaled to sum to 1; unchanged when they sum to nothing.
    BoneWeight normalized() const;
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
    // Skinning: one weight per vertex, or none for a rigid mesh; per bone, the matrix from
    // the mesh's space into that bone's space in the pose the mesh was modelled in (the
    // inverse of the bone's pose then).
    std::vector<BoneWeight> boneWeights;
    std::vector<Mat4> bindposes;

    // The setters copy into the arrays (reusing their memory) and mark the mesh changed.
    void setVertices(std::span<const Vec3> v);
    void setNormals(std::span<const Vec3> n);
    void setColors(std::span<const Color> c);
    void setUV(std::span<const Vec2> t);
    void setTriangles(std::span<const int> t);
    void clear();
    bool skinned() const { return !boneWeights.empty(); }
    void normalizeBoneWeights();
    // Code that writes the arrays directly calls this, so renderers upload the mesh again.
    void markChanged() { ++id.revision; }
    uint32_t revision() const { return id.revision; }
    // Distinct for every mesh object of the process, copies included, so a GPU copy keyed by
    // it never outlives its mesh even when a new mesh takes the old one's address.
    uint64_t identity() const { return id.value; }

    size_t triangleCount() const { return triangles.size() / 3; }
    // Smooth normals: each vertex gets the area-weighted sum of its triangles' normals.
    void recalculateNormals();
    void recalculateBounds();
    // The box around the vertices, kept up to date with the revision.
    const Bounds& bounds() const;

    // Why the arrays do not form a mesh (an index out of range, arrays of the wrong length, a
    // vertex weighted to no bone or to a bone without a bind pose), or an empty string.
    std::string check() const;

private:
    void computeBounds() const;
    std::string checkBoneWeights() const;

    // A copy takes a new identity; an assignment keeps the target's and counts as a change.
    struct Identity {
        Identity() : value(next()) {}
        Identity(const Identity& o) : value(next()), revision(o.revision) {}
        Identity& operator=(const Identity& o) {
            revision = std::max(revision, o.revision) + 1;
            return *this;
        }
        static uint64_t next();
        uint64_t value;
        uint32_t revision = 0;
    } id;
    mutable uint32_t boundsRevision = ~0u;
    mutable Bounds box;
};

}  // namespace iw
