/*
 * Keeps a sprite renderer on its world's list of sprite renderers while it is enabled, with
 * liveSlot as its place there, and works out the texture coordinates to draw.
 */
#include "engine/render/sprite_renderer.h"

#include "engine/core/world.h"
#include "engine/render/render_scene.h"

#include <utility>

namespace iw {

void SpriteRenderer::describe(TypeBuilder& t) {
    Renderer::describe(t);
    t.field("sprite", &SpriteRenderer::sprite)
        .field("color", &SpriteRenderer::color)
        .field("flipX", &SpriteRenderer::flipX)
        .field("flipY", &SpriteRenderer::flipY);
}

Vec4 SpriteRenderer::drawnUV() const {
    Vec4 uv = sprite ? sprite->uvRect() : Vec4(0, 0, 1, 1);
    // Swapping the ends mirrors the picture, not the quad: u from 0 to 0.25 becomes 0.25 to 0.
    if (flipX) std::swap(uv.x, uv.z);
    if (flipY) std::swap(uv.y, uv.w);
    return uv;
}

void SpriteRenderer::onEnable() { RenderScene::of(world()).spriteRenderers.add(*this, liveSlot); }
void SpriteRenderer::onDisable() { RenderScene::of(world()).spriteRenderers.remove(liveSlot); }

}  // namespace iw
