/*
 * Resolves anchored layout into screen pixels on demand. screenRect asks layoutRect for the
 * rectangle around it, which in turn asks the nearest UIRect above, so the recursion climbs to a
 * root canvas or the top of the hierarchy and starts from the screen size. No result is cached.
 */
#include "engine/ui/ui_rect.h"

#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/render/display.h"
#include "engine/ui/canvas.h"

namespace iw {

void UIRect::describe(TypeBuilder& t) {
    t.field("anchorMin", &UIRect::anchorMin)
        .field("anchorMax", &UIRect::anchorMax)
        .field("pivot", &UIRect::pivot)
        .field("anchoredPosition", &UIRect::anchoredPosition)
        .field("sizeDelta", &UIRect::sizeDelta);
}

Canvas* rootCanvasOf(const SceneObject& object) {
    Canvas* root = nullptr;
    // The climb does not stop at the first canvas: each higher one replaces it, so the topmost
    // wins.
    for (const SceneObject* o = &object; o; o = o->parent())
        if (auto* c = o->getComponent<Canvas>()) root = c;
    return root;
}

ScreenRect layoutRect(const SceneObject& object) {
    Vec2 screen = screenSize(object.scene().world());
    for (const SceneObject* o = &object; o; o = o->parent()) {
        if (auto* c = o->getComponent<Canvas>(); c && c->isRoot()) break;
        // Objects without a rectangle between UI elements pass their parent's through.
        if (auto* r = o->getComponent<UIRect>()) return r->screenRect();
    }
    return {Vec2(0), screen};
}

float UIRect::scaleFactor() const {
    Canvas* root = rootCanvasOf(object());
    return root ? root->scaleFactor(screenSize(world())) : 1.0f;
}

ScreenRect UIRect::screenRect() const {
    if (auto* c = object().getComponent<Canvas>(); c && c->isRoot())
        return {Vec2(0), screenSize(world())};
    SceneObject* parent = object().parent();
    ScreenRect outer = parent ? layoutRect(*parent) : ScreenRect{Vec2(0), screenSize(world())};
    float scale = scaleFactor();
    Vec2 lo = outer.min + anchorMin * outer.size();
    Vec2 hi = outer.min + anchorMax * outer.size();
    // Along one axis, with a parent of 0 to 800, anchors and pivot at 0.5, sizeDelta 100,
    // anchoredPosition 10 and scale 2: the size is 200, the pivot lands on 420 and the rectangle
    // spans 320 to 520.
    Vec2 size = hi - lo + sizeDelta * scale;
    Vec2 pivotAt = lo + (hi - lo) * pivot + anchoredPosition * scale;
    ScreenRect r;
    r.min = pivotAt - size * pivot;
    r.max = r.min + size;
    return r;
}

Vec2 UIRect::screenPivot() const {
    ScreenRect r = screenRect();
    return r.min + r.size() * pivot;
}

void UIRect::setScreenPosition(Vec2 pixels) {
    float scale = scaleFactor();
    anchoredPosition += (pixels - screenPivot()) / scale;
}

}  // namespace iw
