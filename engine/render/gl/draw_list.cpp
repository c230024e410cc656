#include "engine/render/gl/draw_list.h"

#include "engine/render/camera.h"

#include <algorithm>

namespace iw {

void sortOpaque(std::vector<DrawItem>& items) {
    std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.depth != b.depth) return a.depth < b.depth;
        if (a.material != b.material) return std::less<const Material*>()(a.material, b.material);
        return a.sequence < b.sequence;
    });
}

void sortTransparent(std::vector<DrawItem>& items) {
    std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.sequence < b.sequence;
    });
}

void orderCameras(std::span<Camera* const> cameras, std::vector<Camera*>& out) {
    out.assign(cameras.begin(), cameras.end());
    // Insertion sort: stable, in place, and a scene has a handful of cameras.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && out[j]->depth < out[j - 1]->depth; --j) std::swap(out[j], out[j - 1]);
}

}  // namespace iw
