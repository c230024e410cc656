/*
 * Stores a line's points and answers queries about their world position, width and colour. The
 * line is listed in its world's render scene between onEnable() and onDisable(), with liveSlot
 * linking the two calls.
 */
#include "engine/render/line_renderer.h"

#include "engine/core/assert.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/colors.h"
#include "engine/render/render_scene.h"

namespace iw {

void LineRenderer::describe(TypeBuilder& t) {
    // The base class adds its own fields first, then the line's follow.
    Renderer::describe(t);
    t.field("positions", &LineRenderer::positions)
        .field("startWidth", &LineRenderer::startWidth)
        .field("endWidth", &LineRenderer::endWidth)
        .field("startColor", &LineRenderer::startColor)
        .field("endColor", &LineRenderer::endColor)
        .field("useWorldSpace", &LineRenderer::useWorldSpace)
        .field("loop", &LineRenderer::loop);
}

void LineRenderer::setPositionCount(int count) {
    IW_ASSERT(count >= 0, "a line cannot have a negative number of points");
    // Existing points keep their values; shrinking drops those at the end.
    positions.resize(size_t(count), Vec3(0));
}

void LineRenderer::setPosition(int index, Vec3 p) {
    IW_ASSERT(index >= 0 && index < positionCount(), "line point index out of range");
    positions[size_t(index)] = p;
}

Vec3 LineRenderer::getPosition(int index) const {
    IW_ASSERT(index >= 0 && index < positionCount(), "line point index out of range");
    return positions[size_t(index)];
}

void LineRenderer::setPositions(std::span<const Vec3> points) {
    // Replaces the whole list, so the point count becomes that of the span, and an empty span
    // clears the line.
    positions.assign(points.begin(), points.end());
}

Vec3 LineRenderer::worldPosition(int index) const {
    // getPosition() also does the range check; the transform is applied at each call, so local
    // points follow the object without being rewritten.
    Vec3 p = getPosition(index);
    return useWorldSpace ? p : transform().transformPoint(p);
}

float LineRenderer::widthAt(float t) const { return lerp(startWidth, endWidth, t); }

Color LineRenderer::colorAt(float t) const { return lerpColor(startColor, endColor, t); }

void LineRenderer::onEnable() { RenderScene::of(world()).lineRenderers.add(*this, liveSlot); }
void LineRenderer::onDisable() { RenderScene::of(world()).lineRenderers.remove(liveSlot); }

}  // namespace iw
