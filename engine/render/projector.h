// Projects a material's texture onto the scene along the object's forward, like a slide
// projector (underwater caustics, blob shadows): a perspective or orthographic frustum with
// near and far planes. Changing the material through `material()` works on the projector's
// own copy, as renderers do.
#pragma once

#include "engine/core/component.h"
#include "engine/render/material.h"

#include <memory>

namespace iw {

class Projector : public Component {
public:
    static constexpr const char* typeName = "Projector";
    static void describe(TypeBuilder& t);

    AssetRef<Material> sharedMaterial;
    float fieldOfView = 60;  // vertical, degrees
    float aspectRatio = 1;
    bool orthographic = false;
    float orthographicSize = 10;  // half the frustum's height, world units
    float nearClipPlane = 0.1f;
    float farClipPlane = 100;
    int ignoreLayers = 0;  // layers the projection skips, one bit per layer

    Material& material();
    const Material* drawnMaterial() const;
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix() const;

    void onEnable() override;
    void onDisable() override;

private:
    std::shared_ptr<Material> own;
    int32_t liveSlot = -1;
};

}  // namespace iw
