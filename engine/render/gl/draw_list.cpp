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

bool sameBatch(const DrawItem& a, const DrawItem& b) {
    return a.kind == DrawKind::Mesh && b.kind == DrawKind::Mesh && a.palette < 0 && b.palette < 0 &&
           a.mesh == b.mesh && a.material == b.material && a.mirrored == b.mirrored;
}

// Each item's rank is the position of its batch's nearest item: sorting by (batch, position)
// finds it, and sorting by (rank, position) puts the batches in place.
void groupOpaque(std::vector<DrawItem>& items, std::vector<DrawItem>& scratch) {
    for (size_t i = 0; i < items.size(); ++i) items[i].position = int32_t(i);
    scratch.assign(items.begin(), items.end());
    auto byBatch = [](const DrawItem& a, const DrawItem& b) {
        if (a.mesh != b.mesh) return std::less<const void*>()(a.mesh, b.mesh);
        if (a.material != b.material) return std::less<const Material*>()(a.material, b.material);
        if (a.mirrored != b.mirrored) return a.mirrored < b.mirrored;
        // Skinned ones after the rigid ones, so they do not split the rigid batch.
        if ((a.palette >= 0) != (b.palette >= 0)) return a.palette < b.palette;
        return a.position < b.position;
    };
    std::sort(scratch.begin(), scratch.end(), byBatch);
    for (size_t i = 0; i < scratch.size();) {
        size_t end = batchEnd(scratch, i);
        for (size_t j = i; j < end; ++j) items[size_t(scratch[j].position)].rank = scratch[i].position;
        i = end;
    }
    std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.position < b.position;
    });
}

size_t batchEnd(const std::vector<DrawItem>& items, size_t first) {
    size_t end = first + 1;
    while (end < items.size() && sameBatch(items[first], items[end])) ++end;
    return end;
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
