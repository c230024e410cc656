/*
 * Turns meshes into vertex and index buffers on the GPU and keeps them until they go unused for a
 * while. A lookup uploads only when the mesh is new or has changed; the upload interleaves the
 * attributes in scratch arrays, merges identical vertices and then fills the buffers. Each lookup
 * also stamps the entry with the frame number, by which eviction later judges its age. The scratch
 * arrays are shared between uploads, so their contents last only for one.
 */
#include "engine/render/gl/mesh_cache.h"

#include <cstring>

namespace iw {

namespace {

constexpr int kFloatsPerVertex = 12;  // position 3, normal 3, colour 4, uv 2
constexpr int kSkinFloats = 8;        // bone indices 4, weights 4

// Smooth normals of the mesh as Mesh::recalculateNormals makes them, into a scratch array.
void smoothNormals(const Mesh& m, std::vector<Vec3>& out) {
    out.assign(m.vertices.size(), Vec3(0));
    // Testing t + 2 skips one or two leftover indices and avoids the unsigned wrap that size() - 2
    // would give on an empty list.
    for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
        int a = m.triangles[t], b = m.triangles[t + 1], c = m.triangles[t + 2];
        // The cross product is left at its full length, twice the triangle's area, so large
        // triangles pull a shared vertex's normal harder than small ones.
        Vec3 n = glm::cross(m.vertices[size_t(b)] - m.vertices[size_t(a)],
                            m.vertices[size_t(c)] - m.vertices[size_t(a)]);
        out[size_t(a)] += n;
        out[size_t(b)] += n;
        out[size_t(c)] += n;
    }
    for (auto& n : out) n = normalizeSafe(n);
}

// Records the layout into the bound vertex array, reading from the bound GL_ARRAY_BUFFER, so both
// must be bound first. The stride is 48 bytes for a rigid mesh and 80 for a skinned one.
void describeLayout(bool skinned) {
    const int floats = kFloatsPerVertex + (skinned ? kSkinFloats : 0);
    const GLsizei stride = GLsizei(floats * sizeof(float));
    const GLuint locations[] = {0, 1, 2, 3, MeshCache::kBoneLocation, MeshCache::kWeightLocation};
    const int sizes[] = {3, 3, 4, 2, 4, 4};
    size_t offset = 0;
    for (size_t i = 0; i < (skinned ? 6u : 4u); ++i) {
        glEnableVertexAttribArray(locations[i]);
        glVertexAttribPointer(locations[i], sizes[i], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset * sizeof(float)));
        offset += size_t(sizes[i]);
    }
    // A vertex array is reused when its mesh changes; without this, a mesh that lost its bone
    // weights would keep the skin attributes enabled with the old stride.
    if (!skinned) {
        glDisableVertexAttribArray(MeshCache::kBoneLocation);
        glDisableVertexAttribArray(MeshCache::kWeightLocation);
    }
}

// Grows a buffer to fit, or refills it in place.
void fill(GLenum target, size_t& capacity, size_t bytes, const void* data) {
    if (bytes > capacity) {
        glBufferData(target, GLsizeiptr(bytes), data, GL_DYNAMIC_DRAW);
        capacity = bytes;
    } else if (bytes > 0) {
        glBufferSubData(target, 0, GLsizeiptr(bytes), data);
    }
}

}  // namespace

// Merges vertices whose bytes are equal, compacting the array in place and rewriting the indices,
// which must all be below the old vertex count. Vertices A, B, A, C become A, B, C with the map 0,
// 1, 0, 2. As bytes are compared, 0.0 and -0.0 stay apart. The stride counts floats, and the
// result is the number of vertices kept.
size_t weldVertices(std::vector<float>& vertices, size_t stride, std::vector<uint32_t>& indices,
                    std::vector<uint32_t>& table) {
    const size_t n = stride ? vertices.size() / stride : 0;
    const size_t bytes = stride * sizeof(float);
    // The slot count stays a power of two so that the mask below can replace a modulo, and at
    // least twice n, so a probe always meets an empty slot and ends. For n = 100 it is 256.
    size_t slots = 16;
    while (slots < 2 * n) slots *= 2;
    // Open addressing: each slot holds a kept vertex's index plus one, 0 when empty. The
    // table's second half maps every old vertex to its kept one.
    table.assign(slots + n, 0);
    uint32_t* remap = table.data() + slots;
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
        const float* v = vertices.data() + i * stride;
        uint64_t h = 1469598103934665603ull;  // FNV-1a over the vertex's bytes
        const auto* b = reinterpret_cast<const unsigned char*>(v);
        for (size_t k = 0; k < bytes; ++k) h = (h ^ b[k]) * 1099511628211ull;
        size_t slot = size_t(h) & (slots - 1);
        while (table[slot] && std::memcmp(vertices.data() + (table[slot] - 1) * stride, v, bytes) != 0)
            slot = (slot + 1) & (slots - 1);
        if (!table[slot]) {
            // kept never exceeds i, so the move overwrites only vertices that have already been
            // handled.
            if (kept != i) std::memmove(vertices.data() + kept * stride, v, bytes);
            table[slot] = uint32_t(++kept);
        }
        remap[i] = table[slot] - 1;
    }
    vertices.resize(kept * stride);
    for (uint32_t& index : indices) index = remap[index];
    return kept;
}

void packSkin(const BoneWeight& raw, float out[8]) {
    BoneWeight w = raw.normalized();
    for (size_t k = 0; k < 4; ++k) {
        // An influence without weight gets bone 0, so vertices that differ only in an unused bone
        // index become byte-equal and can be merged.
        bool used = w.weight[k] > 0;
        out[k] = used ? float(w.bone[k]) : 0.0f;
        out[4 + k] = used ? w.weight[k] : 0.0f;
    }
}

const MeshCache::Entry& MeshCache::get(const Mesh& mesh, uint64_t frame) {
    auto [it, added] = entries.try_emplace(&mesh);
    Entry& e = it->second;
    // The key is the mesh's address, which a later mesh may occupy again; the identity tells the
    // two apart, and the revision reveals changes to the same mesh.
    if (added || e.identity != mesh.identity() || e.revision != mesh.revision()) {
        upload(mesh, e);
        e.identity = mesh.identity();
        e.revision = mesh.revision();
    }
    e.lastUsed = frame;
    return e;
}

void MeshCache::upload(const Mesh& m, Entry& e) {
    // The index buffer's binding is part of the vertex array's state, so it is bound once here; on
    // later uploads, binding the vertex array brings it back. The GL_ARRAY_BUFFER binding is not,
    // so both branches set it.
    if (!e.vao) {
        glGenVertexArrays(1, &e.vao);
        glGenBuffers(1, &e.vbo);
        glGenBuffers(1, &e.ibo);
        glBindVertexArray(e.vao);
        glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.ibo);
    } else {
        glBindVertexArray(e.vao);
        glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
    }
    size_t n = m.vertices.size();
    // Skinning needs exactly one weight set per vertex; n > 0 keeps an empty mesh, whose counts
    // match at zero, rigid.
    e.skinned = m.boneWeights.size() == n && n > 0;
    describeLayout(e.skinned);
    const size_t floats = size_t(kFloatsPerVertex + (e.skinned ? kSkinFloats : 0));
    // An attribute whose count differs from the vertex count is ignored as a whole and replaced:
    // smooth normals, white, or a uv of zero.
    bool hasNormals = m.normals.size() == n, hasColors = m.colors.size() == n,
         hasUV = m.uv.size() == n;
    if (!hasNormals) smoothNormals(m, normalScratch);
    const std::vector<Vec3>& normals = hasNormals ? m.normals : normalScratch;
    vertexScratch.resize(n * floats);
    float* v = vertexScratch.data();
    for (size_t i = 0; i < n; ++i, v += floats) {
        Vec3 p = m.vertices[i], nr = normals[i];
        Color c = hasColors ? m.colors[i] : Color::white();
        Vec2 t = hasUV ? m.uv[i] : Vec2(0);
        const float all[kFloatsPerVertex] = {p.x, p.y, p.z, nr.x, nr.y, nr.z,
                                             c.r, c.g, c.b, c.a, t.x, t.y};
        std::memcpy(v, all, sizeof all);
        if (e.skinned) packSkin(m.boneWeights[i], v + kFloatsPerVertex);
    }
    // Indices out of range would read outside the buffer: such a mesh draws nothing.
    indexScratch.clear();
    if (m.check().empty())
        for (int i : m.triangles) indexScratch.push_back(uint32_t(i));
    // Welding comes before the fills because it shrinks the vertex array and renumbers the
    // indices; the index count stays the same.
    weldVertices(vertexScratch, floats, indexScratch, weldTable);
    fill(GL_ARRAY_BUFFER, e.vertexBytes, vertexScratch.size() * sizeof(float), vertexScratch.data());
    fill(GL_ELEMENT_ARRAY_BUFFER, e.indexBytes, indexScratch.size() * sizeof(uint32_t),
         indexScratch.data());
    e.indexCount = GLsizei(indexScratch.size());
    // Unbinding keeps a later index buffer binding from being recorded into this mesh's vertex
    // array.
    glBindVertexArray(0);
}

void MeshCache::evict(uint64_t frame) {
    for (auto it = entries.begin(); it != entries.end();) {
        // The subtraction is unsigned, so frame must not be behind lastUsed, or the age wraps to a
        // huge number. An entry exactly kKeepFrames old stays.
        if (frame - it->second.lastUsed > kKeepFrames) {
            Entry& e = it->second;
            glDeleteVertexArrays(1, &e.vao);
            glDeleteBuffers(1, &e.vbo);
            glDeleteBuffers(1, &e.ibo);
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}

// Needs the GL context current. With the entries gone, the next lookup of any mesh uploads it
// afresh.
void MeshCache::release() {
    for (auto& [mesh, e] : entries) {
        glDeleteVertexArrays(1, &e.vao);
        glDeleteBuffers(1, &e.vbo);
        glDeleteBuffers(1, &e.ibo);
    }
    entries.clear();
}

}  // namespace iw
