// Draws a sprite in the scene as a textured quad facing along the object's -z, tinted by a
// colour and optionally mirrored.
#pragma once

#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

namespace iw {

class SpriteRenderer : public Renderer {
public:
    static constexpr const char* typeName = "SpriteRenderer";
    static void describe(TypeBuilder& t);

    AssetRef<Sprite> sprite;
    Color color = Color::white();
    bool flipX = false;
    bool flipY = false;

    // The texture coordinates drawn, after flipping: (u left, v bottom, u right, v top).
    Vec4 drawnUV() const;

    void onEnable() override;
    void onDisable() override;

private:
    int32_t liveSlot = -1;
};

}  // namespace iw
