/*
 * Supplies what drawing one projection takes: a material plus view and projection matrices, worked
 * out from the transform and the public fields at each call, so a changed field needs no refresh
 * step. Enabling enters the projector in the world's RenderScene and disabling takes it out, with
 * liveSlot carrying its place in the list between the two.
 */
#include "engine/render/projector.h"

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_scene.h"
#include "engine/render/renderer.h"

namespace iw {

void Projector::describe(TypeBuilder& t) {
    t.field("material", &Projector::sharedMaterial)
        .field("fieldOfView", &Projector::fieldOfView)
        .field("aspectRatio", &Projector::aspectRatio)
        .field("orthographic", &Projector::orthographic)
        .field("orthographicSize", &Projector::orthographicSize)
        .field("nearClipPlane", &Projector::nearClipPlane)
        .field("farClipPlane", &Projector::farClipPlane)
        .field("ignoreLayers", &Projector::ignoreLayers);
}

Material& Projector::material() { return ownMaterial(own, sharedMaterial.get()); }

// Once `material()` has made the own copy, it hides any later change of sharedMaterial.
const Material* Projector::drawnMaterial() const { return own ? own.get() : sharedMaterial.get(); }

Mat4 Projector::viewMatrix() const { return viewMatrixOf(transform()); }

Mat4 Projector::projectionMatrix() const {
    if (orthographic)
        return orthographicMatrix(orthographicSize, aspectRatio, nearClipPlane, farClipPlane);
    return perspectiveMatrix(fieldOfView, aspectRatio, nearClipPlane, farClipPlane);
}

void Projector::onEnable() { RenderScene::of(world()).projectors.add(*this, liveSlot); }
void Projector::onDisable() { RenderScene::of(world()).projectors.remove(liveSlot); }

}  // namespace iw
