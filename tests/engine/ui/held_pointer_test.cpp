// A finger held on an on-screen control is routed every frame of play, and the renderer lists
// the elements every frame: neither may allocate. This file counts the allocations of the
// whole test binary while a flag is set.
#include "engine/ui/canvas_group.h"
#include "engine/ui/joystick.h"

#include "tests/engine/ui/ui_fixture.h"

#include <atomic>
#include <cstdlib>
#include <new>

// The replacements pair malloc with free; GCC cannot see that they belong together.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};
}  // namespace

// Every form of new and delete is replaced, all on malloc and free, so that no allocation made
// by one family is freed by another (a sanitizer reports such a mix).
namespace {
void* allocate(std::size_t size, std::size_t alignment = 0) {
    if (counting) ++allocations;
    size = size ? size : 1;
    if (!alignment) return std::malloc(size);
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}
void* allocateOrThrow(std::size_t size, std::size_t alignment = 0) {
    if (void* p = allocate(size, alignment)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) {
    return allocateOrThrow(size, std::size_t(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return allocateOrThrow(size, std::size_t(a));
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate(size, std::size_t(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
    return allocate(size, std::size_t(a));
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace iw {
namespace {

class HeldPointer : public test::UiTest {};

TEST_F(HeldPointer, RoutingAHeldFingerAllocatesNothing) {
    SceneObject& stickObject = element("Stick", canvas("Canvas"), {300, 300}, {300, 300});
    stickObject.addComponent<Joystick>().movementRange = 100;
    press({350, 300});
    moveTo({360, 310});
    step(3);  // scratch memory reaches its size
    allocations = 0;
    counting = true;
    for (int i = 0; i < 10; ++i) input->readInput();
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(ui->pressedBy(0), &stickObject);
    EXPECT_NEAR(input->axis("Horizontal"), 0.6f, 1e-5);
}

TEST_F(HeldPointer, ListingElementsUnderCanvasGroupsAllocatesNothing) {
    SceneObject& root = canvas("Canvas");
    root.addComponent<CanvasGroup>().alpha = 0.5f;
    SceneObject& panel = element("Panel", root, {300, 300});
    panel.addComponent<CanvasGroup>();
    for (int i = 0; i < 5; ++i) element("Item", panel, {300, 300}).addComponent<Image>();
    std::vector<UIElement> list;
    ui->collectElements(list);  // reaches its size
    allocations = 0;
    counting = true;
    for (int i = 0; i < 10; ++i) ui->collectElements(list);
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(list.size(), 7u);  // the canvas, the panel and its items
    EXPECT_FLOAT_EQ(list.back().group.alpha, 0.5f);
}

}  // namespace
}  // namespace iw
