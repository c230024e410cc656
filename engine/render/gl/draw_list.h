// The order things are drawn in for one camera. Opaque things go front to back, so the depth
// test skips the hidden pixels; transparent things go by sorting order and then back to
// front, so nearer glass blends over farther glass. Cameras draw in increasing depth. Every
// order is total (ties fall back to the order of gathering), so a frame looks the same each
// time, and sorting allocates nothing. Meshes that share a mesh and a material are drawn
// together by one instanced call: opaque ones regrouped, transparent ones only where they are
// neighbours in the back-to-front order, which batching never changes. A skinned mesh has a
// palette of its own and is drawn by a call of its own.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace iw {

class Camera;
class Material;

enum class DrawKind : uint8_t { Mesh, Sprite, Line, Particles };

struct DrawItem {
    DrawKind kind = DrawKind::Mesh;
    const void* source = nullptr;      // the component that draws
    const Material* material = nullptr;
    float depth = 0;                   // along the camera's forward, to the item's centre
    int sortingOrder = 0;
    uint32_t sequence = 0;             // order of gathering
    int32_t slot = -1;                 // an index into the drawing pass's own table
    const void* mesh = nullptr;        // meshes: the mesh drawn, and whether its model matrix
    bool mirrored = false;             // turns corners the other way (the face culled flips)
    int32_t palette = -1;              // a skinned mesh's bone palette; such meshes draw alone
    int32_t position = 0, rank = 0;    // groupOpaque's working: a batch's first and end
};

// Whether two mesh items can be drawn by one instanced call.
bool sameBatch(const DrawItem& a, const DrawItem& b);

void sortOpaque(std::vector<DrawItem>& items);
// Regroups opaque items, in any order, so that each batch (same mesh, material and
// mirroring) is together: batches in the order of their nearest item, and each front to
// back inside (sortOpaque's order). `scratch` is kept by the caller for its memory.
void groupOpaque(std::vector<DrawItem>& items, std::vector<DrawItem>& scratch);
// The end of the run of items from `first` that sameBatch joins.
size_t batchEnd(const std::vector<DrawItem>& items, size_t first);
void sortTransparent(std::vector<DrawItem>& items);
// Cameras in increasing depth; equal depths keep their order in `cameras`.
void orderCameras(std::span<Camera* const> cameras, std::vector<Camera*>& out);

}  // namespace iw
