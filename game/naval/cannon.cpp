/*
 * Turns one Fire call into a timed burst. Fire stores the target and starts StartFiring, which for
 * each shot shifts the target by a random spread, asks launchVelocity for an arc from shotOrigin
 * and sends off a clone of the shell. The target lives in a member, so it carries over from shot
 * to shot.
 */
#include "game/naval/cannon.h"

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/render/particle_system.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/services/random.h"
#include "game/session/shared_players.h"

#include <cmath>

void Cannon::describe(iw::TypeBuilder& t) {
    t.field("cannonProjectile", &Cannon::cannonProjectile)
        .field("muzzleFlash", &Cannon::muzzleFlash)
        .field("burstCount", &Cannon::burstCount)
        .field("aimThreshold", &Cannon::aimThreshold)
        .field("muzzlePoint", &Cannon::muzzlePoint)
        .field("cannonBallHeight", &Cannon::cannonBallHeight)
        .field("gravity", &Cannon::gravity);
}

void Cannon::Fire(iw::Vec3 position) {
    // The arc is worked out with this component's gravity, so the world must use the same value or
    // the shells would miss. It applies to the whole physics world.
    if (auto* physics = world().service<iw::PhysicsWorld>()) physics->setGravity({0, gravity, 0});
    targetPosition = position;
    startSequence(StartFiring());
}

iw::Vec3 Cannon::shotOrigin() const {
    const iw::Transform& m = muzzlePoint ? *muzzlePoint : transform();
    return m.position() + m.forward();
}

std::optional<iw::Vec3> Cannon::launchVelocity(iw::Vec3 target, iw::Vec3 from) const {
    const float h = cannonBallHeight, g = gravity;
    const iw::Vec3 d(target.x - from.x, 0, target.z - from.z);
    const float dy = target.y - from.y;
    // Time to climb h, then time to fall from the apex to the target. With h 10, g -9.8 and a
    // level target each is about 1.43 s, vy is 14, and a target 20 units away needs 7 units per
    // second across.
    const float t1 = std::sqrt(-2 * h / g);
    const float t2 = std::sqrt(2 * (dy - h) / g);
    const float vy = std::sqrt(-2 * g * h);
    const iw::Vec3 v = d / (t1 + t2) + iw::Vec3(0, vy, 0) * -iw::signOf(g);
    // A target above the apex makes t2 NaN; the negated comparison catches that too, since NaN > 0
    // is false.
    if (!(t1 + t2 > 0) || !std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
        return std::nullopt;
    return v;
}

iw::Vec3 Cannon::CalculateLaunchVelocity(iw::Vec3 target, const iw::RigidBody& ball) const {
    return launchVelocity(target, ball.position()).value_or(iw::Vec3(0));
}

iw::Sequence Cannon::StartFiring() {
    for (int i = 0; i < burstCount; ++i) {
        iw::Random* random = world().service<iw::Random>();
        const iw::Vec3 spread = random ? random->insideUnitSphere() : iw::Vec3(0);
        // The spread is added to the stored target, so each shot strays from the previous shot's
        // point.
        targetPosition += spread * aimThreshold;
        // Drops the height given to Fire as well as the vertical part of the spread, which keeps
        // the aim at height 0.
        targetPosition.y = 0;
        const iw::Transform& muzzle = muzzlePoint ? *muzzlePoint : transform();
        // Templates wait switched off in the scene; their clones are switched on.
        if (muzzleFlash)
            scene().instantiate(*muzzleFlash, muzzle.position(), transform().rotation()).setActive(true);
        // A shot with no real arc is left out; the burst keeps its sound and its rhythm.
        const iw::Vec3 from = shotOrigin();
        if (auto v = launchVelocity(targetPosition, from); v && cannonProjectile) {
            iw::SceneObject& shell =
                scene().instantiate(cannonProjectile->object(), from, iw::identity());
            shell.setActive(true);
            if (auto* body = shell.getComponent<iw::RigidBody>()) {
                body->setVelocity(iw::Vec3(0));
                body->setVelocity(*v);
            }
            // Counts shells really launched; a shot without an arc or a template is not included.
            ++fired;
        }
        if (SoundManager* sounds = SoundManager::Instance())
            sounds->PlayEffect(sounds->missileLaunch.get());
        co_await iw::WaitSeconds{0.3};
    }
}
