/*
 * Switches off collisions between the sea object's own layer and each valid layer listed in scene
 * data, once, at creation.
 */
#include "game/naval/sea_surface.h"

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

void SeaSurface::describe(iw::TypeBuilder& t) {
    t.field("passThroughLayers", &SeaSurface::passThroughLayers);
}

void SeaSurface::onCreate() {
    auto* physics = world().service<iw::PhysicsWorld>();
    if (!physics) return;
    for (int layer : passThroughLayers) {
        if (layer < 0 || layer >= iw::kLayerCount) {
            log().error(iw::str("SeaSurface on ", object().name, ": no layer number ", layer));
            continue;
        }
        // This applies to the pair of layers, so it covers everything else that shares this
        // object's layer.
        physics->setLayerCollision(object().layer, layer, false);
    }
}
