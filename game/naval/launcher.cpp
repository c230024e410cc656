/*
 * Alternates between two steps while the bullseye is within reach. AcquireTarget moves the
 * bullseye itself and sets _targetReady; a later update then calls Launch, which clears the flag
 * and throws the body.
 */
#include "game/naval/launcher.h"

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/services/random.h"

#include <cmath>

namespace {
constexpr float kDegToRad = 0.017453292f;
}

void Launcher::describe(iw::TypeBuilder& t) {
    t.field("_bullseye", &Launcher::_bullseye)
        .field("_targetRange", &Launcher::_targetRange)
        .field("_angle", &Launcher::_angle)
        .field("_targetReady", &Launcher::_targetReady)
        .method("Launch", &Launcher::Launch)
        .method("AcquireTarget", &Launcher::AcquireTarget);
}

void Launcher::onUpdate() {
    if (!_bullseye) return;
    if (glm::length(_bullseye->position() - transform().position()) >= kReach) return;
    if (_targetReady) Launch();
    else AcquireTarget();
}

iw::Vec3 Launcher::candidate(int index) {
    static constexpr iw::Vec3 points[] = {{0, 0, 0}, {1, 0, 0},  {-1, 0, 0}, {0, 0, 1}, {0, 0, -1},
                                          {1, 0, 1}, {1, 0, -1}, {-1, 0, 1}, {-1, 0, -1}};
    // The clamp keeps an index outside 0 to 8 within the table.
    return points[std::clamp(index, 0, 8)];
}

void Launcher::AcquireTarget() {
    if (!_bullseye) return;
    auto* random = world().service<iw::Random>();
    const int index = random ? random->range(0, 9) : 0;
    // Places the bullseye around the world origin, not around the launcher: index 5 with a range
    // of 5 gives (5, 0, 5). Without a random service the origin itself is used.
    _bullseye->setPosition(candidate(index) * _targetRange);
    _targetReady = true;
}

std::optional<float> Launcher::launchSpeed(float r, float angleDegrees, float g) {
    // Level-ground range formula solved for speed: at 45 degrees s2 is 1, so range 10 under -9.81
    // needs about 9.9. Upward gravity makes the root NaN, which the finite test below turns away.
    const float s2 = std::sin(2 * angleDegrees * kDegToRad);
    if (!(s2 > 0) || !(r > 0)) return std::nullopt;
    const float v = std::sqrt(-r * g / s2);
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

void Launcher::Launch() {
    // Cleared before the early returns, so a throw that is skipped is followed by a new aim point
    // instead of the same attempt again.
    _targetReady = false;
    if (!_bullseye) return;
    const float r = glm::length(_bullseye->position() - transform().position());
    // Must come before transformVector below, which relies on local z pointing at the bullseye.
    transform().lookAt(_bullseye->position());
    auto* physics = world().service<iw::PhysicsWorld>();
    auto* rb = object().getComponent<iw::RigidBody>();
    const float g = physics ? physics->gravity().y : -9.81f;
    const auto v = launchSpeed(r, _angle, g);
    if (!v || !rb) return;  // no real arc: skip rather than send a body off to infinity
    const float a = _angle * kDegToRad;
    rb->setVelocity(transform().transformVector({0, *v * std::sin(a), *v * std::cos(a)}));
}
