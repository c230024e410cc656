/*
 * Describes a light's fields by name and keeps the light in its world's render scene while it is
 * enabled.
 */
#include "engine/render/light.h"

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/render_scene.h"

namespace iw {

void Light::describe(TypeBuilder& t) {
    t.field("type", &Light::type)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("spotAngle", &Light::spotAngle)
        .field("cullingMask", &Light::cullingMask);
}

Vec3 Light::direction() const { return transform().forward(); }

// The slot passed here is the one onDisable() removes by, so nothing else may change it in
// between.
void Light::onEnable() { RenderScene::of(world()).lights.add(*this, liveSlot); }
void Light::onDisable() { RenderScene::of(world()).lights.remove(liveSlot); }

}  // namespace iw
