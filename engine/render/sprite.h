// A sprite: a rectangle of a texture (in pixels) with borders for nine-slicing. Sprites are
// shared assets, referenced from images and sprite renderers by path.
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
            .field("border", &Sprite::border);
    }

    std::string texture;       // texture file, or "" for a plain white texture
    Vec2 textureSize{1, 1};    // pixels
    Vec4 rect{0, 0, 1, 1};     // x, y, width, height in pixels of the texture
    Vec4 border{0, 0, 0, 0};   // left, bottom, right, top in pixels
};

}  // namespace iw
