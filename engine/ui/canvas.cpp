/*
 * Works out how much a canvas is scaled for a given screen size, and whether another canvas lies
 * above it.
 */
#include "engine/ui/canvas.h"

#include "engine/core/scene_object.h"

#include <cmath>

namespace iw {

void Canvas::describe(TypeBuilder& t) {
    t.field("sortOrder", &Canvas::sortOrder)
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
}

float Canvas::scaleFactor(Vec2 screen) const {
    // Covers the unset (0, 0) and keeps zero and negative sizes out of the division and the
    // logarithm.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    if (screen.x <= 0 || screen.y <= 0) return 1;
    // Blending the two ratios in log space keeps the scale between them, as phones expect.
    float byWidth = std::log2(screen.x / referenceResolution.x);
    float byHeight = std::log2(screen.y / referenceResolution.y);
    // For ratios of 2 and 8 and a match of 0.5, the logs 1 and 3 blend to 2, giving a factor of 4
    // where a plain average gives 5.
    return std::exp2(lerp(byWidth, byHeight, matchWidthOrHeight));
}

bool Canvas::isRoot() const {
    for (SceneObject* p = object().parent(); p; p = p->parent())
        if (p->getComponent<Canvas>()) return false;
    return true;
}

}  // namespace iw
