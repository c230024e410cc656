// Where a UI element sits on the screen: anchors in its parent's rectangle, a pivot, and a
// position and size in canvas pixels. A root canvas spans the whole screen; the screen's
// origin is its bottom left corner, y going up.
#pragma once

#include "engine/core/component.h"

namespace iw {

class Canvas;

struct ScreenRect {
    Vec2 min{0};
    Vec2 max{0};
    Vec2 size() const { return max - min; }
    Vec2 centre() const { return (min + max) * 0.5f; }
    // Includes the lower edges and excludes the upper ones, so neighbours never share a point.
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y;
    }
};

class UIRect : public Component {
public:
    static constexpr const char* typeName = "UIRect";
    static void describe(TypeBuilder& t);

    // Anchors are fractions of the parent's rectangle. With equal anchors sizeDelta is the
    // size; with spread anchors it is added to the anchored span.
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};           // fraction of the element's own rectangle
    Vec2 anchoredPosition{0, 0};      // canvas pixels from the anchors' point to the pivot
    Vec2 sizeDelta{100, 100};         // canvas pixels

    ScreenRect screenRect() const;
    Vec2 screenPivot() const;
    // Moves the element so that its pivot lies on the given screen point (a crosshair).
    void setScreenPosition(Vec2 pixels);
    // Screen pixels per canvas pixel, from the root canvas.
    float scaleFactor() const;
};

// The topmost canvas at or above the object, or none.
Canvas* rootCanvasOf(const SceneObject& object);
// The rectangle an object's children are placed in: its own, or the screen for a root canvas
// and for objects outside any UI.
ScreenRect layoutRect(const SceneObject& object);

}  // namespace iw
