#include "engine/render/gl/draw_list.h"

#include "engine/render/camera.h"

#include <algorithm>

namespace iw {

namespace {

// Front to back as sortOpaque orders them.
bool nearer(const DrawItem& a, const DrawItem& b) {
    if (a.depth != b.depth) return a.depth < b.depth;
    if (a.material != b.material) return std::less<const Material*>()(a.material, b.material);
    return a.sequence < b.sequence;
}

}  // namespace

void sortOpaque(std::vector<DrawItem>& items) { std::sort(items.begin(), items.end(), nearer); }

bool sameBatch(const DrawItem& a, const DrawItem& b) {
    return a.kind == DrawKind::Mesh && b.kind == DrawKind::Mesh && a.palette < 0 && b.palette < 0 &&
           a.mesh == b.mesh && a.material == b.material && a.mirrored == b.mirrored;
}

// One sort puts each batch together, front to back inside, so a batch's first item is its
// nearest; the heads, appended to the scratch list, are then sorted front to back and each
// batch copied out behind its head.
void groupOpaque(std::vector<DrawItem>& items, std::vector<DrawItem>& scratch) {
    const size_t n = items.size();
    scratch.assign(items.begin(), items.end());
    std::sort(scratch.begin(), scratch.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.mesh != b.mesh) return std::less<const void*>()(a.mesh, b.mesh);
        if (a.material != b.material) return std::less<const Material*>()(a.material, b.material);
        if (a.mirrored != b.mirrored) return a.mirrored < b.mirrored;
        // Skinned ones after the rigid ones, so they do not split the rigid batch.
        if ((a.palette >= 0) != (b.palette >= 0)) return a.palette < b.palette;
        return nearer(a, b);
    });
    for (size_t i = 0; i < n;) {
        size_t end = batchEnd(scratch, i);
        DrawItem head = scratch[i];
        head.position = int32_t(i);
        head.rank = int32_t(end);
        scratch.push_back(head);
        i = end;
    }
    std::sort(scratch.begin() + long(n), scratch.end(), nearer);
    size_t out = 0;
    for (size_t h = n; h < scratch.size(); ++h)
        for (int32_t j = scratch[h].position; j < scratch[h].rank; ++j) items[out++] = scratch[size_t(j)];
    scratch.resize(n);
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
