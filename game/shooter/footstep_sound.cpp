/*
 * Turns a foot fall reported by an animation clip into one quiet-or-play decision, based on the
 * soldier's current state and movement.
 */
#include "game/shooter/footstep_sound.h"

#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "game/shooter/states_manager.h"

namespace MTP {

void FootstepSound::describe(iw::TypeBuilder& t) {
    // The method is registered by name so that clips can call it.
    t.field("minMove", &FootstepSound::minMove).method("FootStep", &FootstepSound::FootStep);
}

void FootstepSound::FootStep(std::string foot) {
    auto* states = object().getComponent<StatesManager>();
    auto* source = object().getComponent<iw::AudioSource>();
    if (!states || !source || !source->clip) return;
    const ControllerStates& s = states->states;
    if (s.isDead || s.isOnWater || !s.onGround || states->inp.moveAmount < minMove) return;
    // The two feet sound a little apart.
    source->pitch = foot == "Left" ? 0.95f : 1.05f;
    source->playOneShot(source->clip, 1);
}

}  // namespace MTP
