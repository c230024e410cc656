// A sprite: a rectangle of a texture (in pixels) with borders for nine-slicing. Sprites are
// shared assets, referenced from images and sprite renderers by path. Texture pixels count
// from the bottom left, as texture coordinates do.
#pragma once

#include "engine/core/math.h"
#include "engine/core/reflection.h"

#include <string>

namespace iw {

struct Sprite {
    static const char* assetKind() { return "sprite"; }
    static void describeRecord(RecordBuilder<Sprite>& r) {
        r.field("texture", &Sprite::texture)
            .field("textureSize", &Sprite::textureSize)
            .field("rect", &Sprite::rect)
            .field("border", &Sprite::border)
            .field("pixelsPerUnit", &Sprite::pixelsPerUnit)
            .field("pivot", &Sprite::pivot);
    }

    std::string texture;        // texture file, or "" for a plain white texture
    Vec2 textureSize{1, 1};     // pixels
    Vec4 rect{0, 0, 1, 1};      // x, y, width, height in pixels of the texture
    Vec4 border{0, 0, 0, 0};    // left, bottom, right, top in pixels
    float pixelsPerUnit = 100;  // texture pixels per world unit, for sprites in the scene
    Vec2 pivot{0.5f, 0.5f};     // the sprite's origin as a fraction of its rectangle

    // The rectangle in texture coordinates: (u min, v min, u max, v max), 0 to 1.
    Vec4 uvRect() const { return toUV(rect.x, rect.y, rect.x + rect.z, rect.y + rect.w); }
    // The rectangle inside the borders, in texture coordinates; the whole rectangle when the
    // sprite has no borders.
    Vec4 innerUVRect() const {
        return toUV(rect.x + border.x, rect.y + border.y, rect.x + rect.z - border.z,
                    rect.y + rect.w - border.w);
    }
    // The sprite's size in world units.
    Vec2 worldSize() const { return Vec2(rect.z, rect.w) / pixelsPerUnit; }

private:
    Vec4 toUV(float x0, float y0, float x1, float y1) const {
        Vec2 size = glm::max(textureSize, Vec2(1e-6f));
        return {x0 / size.x, y0 / size.y, x1 / size.x, y1 / size.y};
    }
};

}  // namespace iw
