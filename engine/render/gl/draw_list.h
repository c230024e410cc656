// The order things are drawn in for one camera. Opaque things go front to back, so the depth
// test skips the hidden pixels; transparent things go by sorting order and then back to
// front, so nearer glass blends over farther glass. Cameras draw in increasing depth. Every
// order is total (ties fall back to the order of gathering), so a frame looks the same each
// time, and sorting allocates nothing.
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
};

void sortOpaque(std::vector<DrawItem>& items);
void sortTransparent(std::vector<DrawItem>& items);
// Cameras in increasing depth; equal depths keep their order in `cameras`.
void orderCameras(std::span<Camera* const> cameras, std::vector<Camera*>& out);

}  // namespace iw
