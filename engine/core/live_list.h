// The live components of one kind (enabled, on an active object), kept in a plain array so
// that a renderer or a mixer walks them every frame without searching the scene. Each item
// keeps its own slot number, so leaving is O(1): the last entry moves into the gap.
#pragma once

#include "engine/core/assert.h"

#include <cstdint>
#include <span>
#include <vector>

namespace iw {

template <class T>
class LiveList {
public:
    // `slot` lives in the item and is -1 while the item is not in a list.
    void add(T& item, int32_t& slot) {
        IW_ASSERT(slot < 0, "item joins a live list twice");
        slot = int32_t(items.size());
        items.push_back(&item);
        slots.push_back(&slot);
    }
    void remove(int32_t& slot) {
        if (slot < 0) return;
        IW_ASSERT(size_t(slot) < items.size() && slots[size_t(slot)] == &slot,
                  "slot of another live list");
        size_t at = size_t(slot);
        items[at] = items.back();
        slots[at] = slots.back();
        *slots[at] = int32_t(at);
        items.pop_back();
        slots.pop_back();
        slot = -1;
    }
    std::span<T* const> all() const { return items; }
    size_t size() const { return items.size(); }
    bool empty() const { return items.empty(); }

private:
    std::vector<T*> items;
    std::vector<int32_t*> slots;
};

}  // namespace iw
