// The root of a piece of on-screen UI: its elements are drawn and touched only while the canvas
// component is enabled and its object active. Canvases with a higher sort order lie on top.
#pragma once

#include "engine/core/component.h"

namespace iw {

class Canvas : public Component {
public:
    static constexpr const char* typeName = "Canvas";
    static void describe(TypeBuilder& t);

    int sortOrder = 0;
    // With a reference resolution the canvas scales with the screen (canvas pixels become
    // screen pixels times the scale factor); with (0, 0) one canvas pixel is one screen pixel.
    Vec2 referenceResolution{0, 0};
    float matchWidthOrHeight = 0;  // 0 scales with the width, 1 with the height

    float scaleFactor(Vec2 screen) const;
    // No canvas above it: it spans the whole screen and orders its subtree.
    bool isRoot() const;
};

}  // namespace iw
