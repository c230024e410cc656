// One gun of a warship: fires a short burst of shells at a point on the water, each with a
// random spread and a launch velocity that makes it rise a fixed height and come down there.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <optional>

namespace iw {
class RigidBody;
}

class Cannon : public iw::Component {
public:
    static constexpr const char* typeName = "Cannon";
    static void describe(iw::TypeBuilder& t);

    iw::Ref<iw::RigidBody> cannonProjectile;
    iw::Ref<iw::SceneObject> muzzleFlash;
    int burstCount = 2;
    float aimThreshold = 0;  // radius of each shot's added spread
    iw::Ref<iw::Transform> muzzlePoint;
    iw::Vec3 targetPosition{0};
    float cannonBallHeight = 10;  // units every shot rises above its start
    float gravity = -9.8f;        // units per second squared, imposed on the world

    void Fire(iw::Vec3 position);
    // The launch velocity from `from` to `target`; none when the arc has no real solution
    // (target above the apex, gravity not downward, no flight time).
    std::optional<iw::Vec3> launchVelocity(iw::Vec3 target, iw::Vec3 from) const;
    iw::Vec3 CalculateLaunchVelocity(iw::Vec3 target, const iw::RigidBody& ball) const;
    // Where a shot fired now would start.
    iw::Vec3 shotOrigin() const;
    int shotsFired() const { return fired; }

private:
    iw::Sequence StartFiring();
    int fired = 0;
};
