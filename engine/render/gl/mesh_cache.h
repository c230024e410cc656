// GPU copies of meshes: one vertex array per mesh, uploaded again when the mesh changes, and
// freed when no camera has drawn the mesh for a few seconds. Copies are kept by the mesh's
// address and checked against its identity, so a mesh made anew each frame in the place of
// the last one (a light cone) reuses that one's buffers. Vertices are interleaved as
// position, normal, colour and texture coordinates (attribute locations 0 to 3); a skinned
// mesh adds its four bone indices and four weights, normalised (locations 12 and 13).
// Corners repeated with the same attributes (a flat-shaded face's) are sent once.
#pragma once

#include "engine/render/gl/gl_api.h"
#include "engine/render/mesh.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace iw {

// A vertex's skin as the skinned programs read it: four bone indices (as floats) and four
// weights summing to 1; an unused influence points at bone 0 with no weight, so the shader
// never reads outside the palette.
void packSkin(const BoneWeight& w, float out[8]);

// Merges vertices of `stride` floats whose attributes are the same bit for bit and points
// the indices at the first of each, so the vertex stage shades a repeated corner once (a
// software renderer pays for every vertex). Triangles keep their order and their corners'
// values, so the picture is unchanged. `table` is working memory kept by the caller. Returns
// the vertices kept; the indices must be in range.
size_t weldVertices(std::vector<float>& vertices, size_t stride, std::vector<uint32_t>& indices,
                    std::vector<uint32_t>& table);

class MeshCache {
public:
    struct Entry {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
        size_t vertexBytes = 0, indexBytes = 0;  // buffer capacities
        uint64_t identity = 0;  // of the mesh last uploaded into these buffers
        uint32_t revision = 0;
        uint64_t lastUsed = 0;
        bool skinned = false;
    };

    static constexpr uint64_t kKeepFrames = 300;
    static constexpr GLuint kBoneLocation = 12, kWeightLocation = 13;

    MeshCache() = default;
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;
    ~MeshCache() { release(); }

    // The GPU copy of the mesh, brought up to date.
    const Entry& get(const Mesh& mesh, uint64_t frame);
    // Frees the copies not drawn in the last kKeepFrames frames.
    void evict(uint64_t frame);
    void release();
    size_t size() const { return entries.size(); }

private:
    void upload(const Mesh& mesh, Entry& e);

    std::unordered_map<const Mesh*, Entry> entries;
    std::vector<float> vertexScratch;
    std::vector<uint32_t> indexScratch;
    std::vector<uint32_t> weldTable;
    std::vector<Vec3> normalScratch;
};

}  // namespace iw
