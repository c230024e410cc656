// The shapes UI images are drawn with: the part of its rectangle that an image's fill covers,
// the nine parts of a sliced image, and a rectangle kept to a picture's aspect.
//
// Fills, as the UI toolkit counts origins:
// - Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. The amount is the share of the
//   width or height.
// - Radial90 turns about a corner (0 bottom left, 1 top left, 2 top right, 3 bottom right),
//   Radial180 about the middle of an edge (0 bottom, 1 left, 2 top, 3 right), Radial360 about
//   the centre, starting toward an edge (0 bottom, 1 right, 2 top, 3 left). The amount is the
//   share of the angle; clockwise is as seen on the screen.
#pragma once

#include "engine/core/math.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"

#include <array>
#include <vector>

namespace iw {

// Appends triangles (three corners each, screen pixels) covering the filled part of `rect`.
void fillTriangles(const ScreenRect& rect, FillMethod method, int origin, bool clockwise,
                   float amount, std::vector<Vec2>& out);

struct Slice {
    ScreenRect rect;
    Vec2 uvMin{0}, uvMax{0};
};

// The nine parts of a rectangle whose picture keeps its borders (left, bottom, right, top, in
// screen pixels) unstretched; borders wider than the rectangle shrink to fit. `uvBorder` is
// the same borders in texture coordinates.
std::array<Slice, 9> nineSlices(const ScreenRect& rect, Vec4 border, Vec2 uvMin, Vec2 uvMax,
                                Vec4 uvBorder);

// The largest rectangle of the given width-to-height aspect inside `rect`, centred.
ScreenRect fitAspect(const ScreenRect& rect, float aspect);

}  // namespace iw
