// Shakes the camera it sits on when an explosion goes off nearby: the closer the blast, the
// harder the jolt, dying away within a moment.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

class HitShake : public iw::Component {
public:
    static constexpr const char* typeName = "HitShake";
    static void describe(iw::TypeBuilder& t);

    float reach = 60;       // units; blasts farther away are not felt
    float amplitude = 0.6f; // units of sway at a full jolt
    float decay = 1.8f;     // jolt lost per second

    // A blast of `strength` (1: a shell) at `where`; felt by the scene's shaking camera.
    static void kick(iw::Vec3 where, float strength = 1);
    // The jolt a blast at `distance` gives, from 0 (out of reach) to `strength`.
    float joltAt(float distance, float strength) const;
    float trauma() const { return jolt; }

    void onStart() override;
    void onLateUpdate() override;
    void onDisable() override;

private:
    static inline iw::Ref<HitShake> _instance;
    float jolt = 0;
    float phase = 0;
    iw::Vec3 offset{0};
};
