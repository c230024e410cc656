/*
 * Holds the mesh arrays and a revision number that tells when data derived from them is stale.
 * Each function here that rewrites an array ends in markChanged, and bounds() rebuilds its cached
 * box only when the revision has moved on since the last time. The arrays may disagree while a
 * mesh is being built; check() finds that and returns the first reason as text.
 */
#include "engine/render/mesh.h"

#include <atomic>

#include "engine/core/log.h"

#include <cmath>

namespace iw {

uint64_t Mesh::Identity::next() {
    // Only a source of unique numbers: nothing reads it back.
    static std::atomic<uint64_t> counter{0};
    // Incrementing first makes 1 the first number given out, and the atomic keeps numbers distinct
    // across threads.
    return ++counter;
}

BoneWeight BoneWeight::normalized() const {
    float sum = total();
    // Written as a negation so that a NaN sum also returns early. Weights 2, 1, 1, 0 sum to 4 and
    // become 0.5, 0.25, 0.25, 0.
    if (!(sum > 0)) return *this;
    BoneWeight w = *this;
    for (float& x : w.weight) x /= sum;
    return w;
}

bool Bounds::contains(Vec3 p) const {
    Vec3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

void Mesh::describeRecord(RecordBuilder<Mesh>& r) {
    r.field("vertices", &Mesh::vertices)
        .field("normals", &Mesh::normals)
        .field("colors", &Mesh::colors)
        .field("uv", &Mesh::uv)
        .field("triangles", &Mesh::triangles);
}

// The span must not view this mesh's own array, because assign may overwrite what it reads. The
// other arrays keep their lengths, so check() can fail until they are set to match.
void Mesh::setVertices(std::span<const Vec3> v) {
    vertices.assign(v.begin(), v.end());
    markChanged();
}

void Mesh::setNormals(std::span<const Vec3> n) {
    normals.assign(n.begin(), n.end());
    markChanged();
}

void Mesh::setColors(std::span<const Color> c) {
    colors.assign(c.begin(), c.end());
    markChanged();
}

void Mesh::setUV(std::span<const Vec2> t) {
    uv.assign(t.begin(), t.end());
    markChanged();
}

void Mesh::setTriangles(std::span<const int> t) {
    triangles.assign(t.begin(), t.end());
    markChanged();
}

void Mesh::clear() {
    vertices.clear();
    normals.clear();
    colors.clear();
    uv.clear();
    triangles.clear();
    boneWeights.clear();
    bindposes.clear();
    markChanged();
}

void Mesh::normalizeBoneWeights() {
    for (BoneWeight& w : boneWeights) w = w.normalized();
    markChanged();
}

void Mesh::recalculateNormals() {
    normals.assign(vertices.size(), Vec3(0));
    // Adding to t avoids the unsigned wrap that size() - 2 would have on an empty list, and leaves
    // out an incomplete last triangle. The indices are used unchecked, so they must lie within the
    // vertices.
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        int i = triangles[t], j = triangles[t + 1], k = triangles[t + 2];
        // The cross product's length is twice the area: larger faces weigh more.
        Vec3 n = glm::cross(vertices[j] - vertices[i], vertices[k] - vertices[i]);
        normals[i] += n;
        normals[j] += n;
        normals[k] += n;
    }
    for (Vec3& n : normals) n = normalizeSafe(n);
    markChanged();
}

// Rebuilds the box even at an unchanged revision, which helps after direct writes without
// markChanged.
void Mesh::recalculateBounds() { computeBounds(); }

void Mesh::computeBounds() const {
    boundsRevision = id.revision;
    if (vertices.empty()) {
        box = {};
        return;
    }
    Vec3 lo = vertices.front(), hi = vertices.front();
    for (const Vec3& v : vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    box = {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

const Bounds& Mesh::bounds() const {
    // The cached revision starts at the largest value and the mesh's at 0, so the first call
    // computes the box.
    if (boundsRevision != id.revision) computeBounds();
    return box;
}

std::string Mesh::checkBoneWeights() const {
    for (size_t v = 0; v < boneWeights.size(); ++v) {
        const BoneWeight& w = boneWeights[v];
        for (size_t k = 0; k < 4; ++k) {
            if (!(w.weight[k] >= 0))
                return str("vertex ", v, " has a bone weight of ", w.weight[k]);
            // The bone index matters only where the weight is above zero; unused slots may hold
            // any number.
            if (w.weight[k] > 0 && (w.bone[k] < 0 || size_t(w.bone[k]) >= bindposes.size()))
                return str("vertex ", v, " is weighted to bone ", w.bone[k], ", but the mesh has ",
                           bindposes.size(), " bind poses");
        }
        if (!(w.total() > 0)) return str("vertex ", v, " is weighted to no bone");
    }
    return "";
}

std::string Mesh::check() const {
    size_t n = vertices.size();
    auto wrongLength = [n](size_t size) { return size != 0 && size != n; };
    if (wrongLength(normals.size()))
        return str("it has ", normals.size(), " normals for ", n, " vertices");
    if (wrongLength(colors.size()))
        return str("it has ", colors.size(), " colours for ", n, " vertices");
    if (wrongLength(uv.size()))
        return str("it has ", uv.size(), " texture coordinates for ", n, " vertices");
    if (wrongLength(boneWeights.size()))
        return str("it has ", boneWeights.size(), " bone weights for ", n, " vertices");
    if (std::string why = checkBoneWeights(); !why.empty()) return why;
    if (triangles.size() % 3 != 0)
        return str("its ", triangles.size(), " triangle indices are not a multiple of three");
    for (size_t t = 0; t < triangles.size(); ++t) {
        if (triangles[t] < 0 || size_t(triangles[t]) >= n)
            return str("triangle index ", t, " is ", triangles[t], ", outside its ", n,
                       " vertices");
    }
    return "";
}

}  // namespace iw
