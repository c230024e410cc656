// A body that lobs itself at a bullseye: while the bullseye is near it alternately picks a new
// aim point around the origin and launches along a ballistic arc of a fixed angle.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <optional>

class Launcher : public iw::Component {
public:
    static constexpr const char* typeName = "Launcher";
    static void describe(iw::TypeBuilder& t);

    static constexpr float kReach = 60;  // units; beyond this the launcher waits

    iw::Ref<iw::Transform> _bullseye;
    float _targetRange = 0;
    float _angle = 0;  // degrees above the horizon
    bool _targetReady = false;

    void onUpdate() override;
    void Launch();
    void AcquireTarget();

    // The launch speed for range `r` at `angleDegrees` under vertical gravity `g`; none when
    // the arc has no real, finite solution (angle not in (0, 90), g not downward, r zero).
    static std::optional<float> launchSpeed(float r, float angleDegrees, float g);
    // The nine aim offsets, the centre first.
    static iw::Vec3 candidate(int index);
};
