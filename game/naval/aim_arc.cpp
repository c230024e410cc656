/*
 * Rebuilds the line every frame from the first cannon's launch velocity and gravity, or empties it
 * when the ship is not aiming or no launch velocity comes back.
 */
#include "game/naval/aim_arc.h"

#include "engine/core/world.h"
#include "engine/render/line_renderer.h"
#include "game/naval/battle_ship.h"
#include "game/naval/cannon.h"

#include <algorithm>
#include <cmath>

void AimArc::describe(iw::TypeBuilder& t) {
    t.field("ship", &AimArc::ship).field("points", &AimArc::points);
}

void AimArc::onLateUpdate() {
    auto* line = object().getComponent<iw::LineRenderer>();
    if (!line) return;
    // A ship that has died is disabled with its aiming flag possibly still set, so the flag alone
    // would not be enough.
    const bool aiming = ship && ship->isActiveAndEnabled() && ship->input.aiming &&
                        !ship->cannons.empty() && ship->cannons.front();
    if (!aiming) {
        line->setPositionCount(0);
        return;
    }
    const Cannon& cannon = *ship->cannons.front();
    iw::Vec3 target = ship->aimPoint();
    target.y = 0;
    const iw::Vec3 from = cannon.shotOrigin();
    const auto v = cannon.launchVelocity(target, from);
    if (!v) {
        line->setPositionCount(0);
        return;
    }
    // The whole flight: up to the apex, then down to the water.
    const float g = cannon.gravity;
    // Gravity must be negative and the apex height, counted from the muzzle, positive. With
    // gravity -10, apex 20 and the muzzle at height 25, the climb takes 2 seconds and the fall of
    // 45 units takes 3.
    const float up = std::sqrt(-2 * cannon.cannonBallHeight / g);
    const float down = std::sqrt(2 * ((target.y - from.y) - cannon.cannonBallHeight) / g);
    // At least two points, since the step below divides by n - 1.
    const int n = std::max(points, 2);
    line->setPositionCount(n);
    for (int i = 0; i < n; ++i) {
        // Equal time steps: the first point is the muzzle at time 0, the last the end of the fall.
        const float t = (up + down) * float(i) / float(n - 1);
        line->setPosition(i, from + *v * t + iw::Vec3(0, 0.5f * g * t * t, 0));
    }
}
