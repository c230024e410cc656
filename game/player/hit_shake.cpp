/*
 * Keeps one jolt value that kick raises and onLateUpdate turns into a fading sine sway. The
 * applied offset is remembered so that it can be taken off before the next one, or on disabling.
 */
#include "game/player/hit_shake.h"

#include "engine/core/world.h"

#include <algorithm>
#include <cmath>

void HitShake::describe(iw::TypeBuilder& t) {
    t.field("reach", &HitShake::reach).field("amplitude", &HitShake::amplitude).field("decay", &HitShake::decay);
}

void HitShake::onStart() { _instance = this; }

float HitShake::joltAt(float distance, float strength) const {
    if (!(reach > 0) || !(distance < reach)) return 0;
    // With reach 60, a blast of strength 1 at distance 15 gives 0.75.
    return strength * (1 - distance / reach);
}

void HitShake::kick(iw::Vec3 where, float strength) {
    HitShake* shake = _instance.get();
    if (!shake || !shake->enabled()) return;
    const float d = glm::length(where - shake->transform().position());
    // Blasts add up, but the cap at 1 bounds the sway.
    shake->jolt = std::min(1.0f, shake->jolt + shake->joltAt(d, strength));
}

void HitShake::onLateUpdate() {
    // Undo last frame's sway first, so whatever places the camera keeps its say.
    transform().setLocalPosition(transform().localPosition() - offset);
    offset = iw::Vec3(0);
    if (jolt <= 0) return;
    phase += time().unscaledDelta * 40;
    // Squaring softens the tail: at amplitude 0.6, a jolt of 0.5 sways 0.15 units, not 0.3.
    const float s = amplitude * jolt * jolt;
    offset = {std::sin(phase) * s, std::sin(phase * 1.37f + 1) * s, 0};
    transform().setLocalPosition(transform().localPosition() + offset);
    jolt = std::max(0.0f, jolt - decay * time().unscaledDelta);
}

void HitShake::onDisable() {
    transform().setLocalPosition(transform().localPosition() - offset);
    offset = iw::Vec3(0);
    jolt = 0;
}
