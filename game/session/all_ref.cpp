/*
 * Exposes the registry's references by name and finds the registry in the current scene, keeping a
 * handle to it between calls.
 */
#include "game/session/all_ref.h"

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/ui/slider.h"
#include "game/player/character.h"
#include "game/session/health.h"

void AllRef::describe(iw::TypeBuilder& t) {
    t.field("PlayerMain", &AllRef::PlayerMain)
        .field("PlayerHealth", &AllRef::PlayerHealth)
        .field("OnDeathUIOBJ", &AllRef::OnDeathUIOBJ)
        .field("charactermanager", &AllRef::charactermanager)
        .field("CameraManagerObj", &AllRef::CameraManagerObj)
        .field("EnemyHealthSlider", &AllRef::EnemyHealthSlider)
        .field("FXPlayerSound", &AllRef::FXPlayerSound)
        .field("TransformingSound", &AllRef::TransformingSound)
        .field("MissleLaunchSound", &AllRef::MissleLaunchSound);
}

AllRef* AllRef::instance() {
    // A handle into an unloaded scene reads empty, so the next scene's registry is found anew.
    if (!cached) cached = iw::World::current().scene().findFirst<AllRef>();
    // Null when the scene has no registry, so callers must test the result. The handle then stays
    // empty and the next call searches the scene again.
    return cached.get();
}
