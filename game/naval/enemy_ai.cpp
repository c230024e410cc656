/*
 * Runs a turret in two parts that meet through rootAI. EnemyAI keeps playerInRange from its
 * trigger and PlayerTarget from the player's current controller; EnemyCannons reads both, turns,
 * waits out the aim delay and then casts a ray for the hit. Die settles the objective and starts
 * the topple, which onPhysicsStep carries on until the body lies on its side.
 */
#include "game/naval/enemy_ai.h"

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/particle_system.h"
#include "engine/ui/slider.h"
#include "game/naval/battle_ship.h"
#include "game/naval/layers.h"
#include "game/player/character.h"
#include "game/session/event_manager.h"
#include "game/session/level_manager.h"

#include <glm/gtx/norm.hpp>

namespace {

bool isPlayer(const iw::Collider& c) { return c.object().tag == "Player"; }

}  // namespace

void EnemyAI::describe(iw::TypeBuilder& t) {
    t.field("deathEffectt", &EnemyAI::deathEffectt)
        .field("PlayerTarget", &EnemyAI::PlayerTarget)
        .field("_rigidBody", &EnemyAI::_rigidBody)
        .field("playerInRange", &EnemyAI::playerInRange)
        .field("health", &EnemyAI::health)
        .method("Die", &EnemyAI::Die);
}

void EnemyAI::onStart() {
    if (deathEffectt) deathEffectt->stop();
    health = object().getComponent<Health>();
    _rigidBody = object().getComponent<iw::RigidBody>();
}

void EnemyAI::onUpdate() {
    Character* player = Character::Instance();
    if (!player) return;
    // Taken afresh each frame, because the player's current controller can change. While there is
    // none, the last target stays.
    if (player->currentController) PlayerTarget = &player->currentController->transform();
    if (iw::Slider* bar = player->enemyHealthSlider.get()) {
        bar->object().setActive(playerInRange);
        // Comes after the bar was shown or hidden, so a turret without Health still switches it
        // but leaves its values alone.
        if (!health) return;
        bar->setMaxValue(health->StartingHealth());
        bar->setValue(health->CurrentHealth());
    }
}

void EnemyAI::onPhysicsStep() {
    if (died && !toppled) holdCentreOfMass();
}

// The weight stays at the world point chosen at death while the body tips, so the point is
// taken into the body's own frame on every step. Held on, that far weight would roll the
// turret along the ground for ever; once it lies on its side it gets its own weight back and
// comes to rest.
void EnemyAI::holdCentreOfMass() {
    iw::RigidBody* rb = _rigidBody.get();
    if (!rb) return;
    // The y of the turned up axis is the cosine of the tilt, so 0.2 is passed at about 78 degrees
    // from upright.
    if ((rb->rotation() * iw::axis::up).y < kLyingUp) {
        toppled = true;
        rb->resetCenterOfMass();
        // Clears the motion gathered under the far weight, which would otherwise carry on after
        // the weight is back in place.
        rb->setVelocity(iw::Vec3(0));
        rb->setAngularVelocity(iw::Vec3(0));
        return;
    }
    // Undoing the body's rotation turns the world offset into a local one. Right after death that
    // is 100 units along the body's own right; as the body tips, the local point changes while the
    // world point stays.
    const iw::Vec3 local = glm::inverse(rb->rotation()) * (comWorld - rb->position());
    // Compares squared lengths, and writes only when the point has moved by more than the
    // tolerance.
    if (glm::length2(local - rb->centerOfMass()) > BattleShip::kComTolerance * BattleShip::kComTolerance)
        rb->setCenterOfMass(local);
}

void EnemyAI::onTriggerEnter(iw::Collider& other) {
    if (isPlayer(other)) playerInRange = true;
}

void EnemyAI::onTriggerExit(iw::Collider& other) {
    if (isPlayer(other)) playerInRange = false;
}

void EnemyAI::Die() {
    // Later calls stop here, so one turret lowers the objective count once and raises one event.
    if (died) return;
    died = true;
    if (iw::RigidBody* rb = _rigidBody.get()) {
        // Gravity and free axes are both needed for the body to tip; the lower drag then lets it
        // fall with little to slow it.
        rb->useGravity = true;
        rb->constraints = iw::Constraints::none();
        comWorld = rb->position() + transform().right() * kToppleOffset;
        // Shifts the weight at once instead of waiting for the next physics step.
        holdCentreOfMass();
        rb->drag /= 3;
        rb->angularDrag = 0;
        // A sleeping body is not simulated and would stay upright.
        rb->wakeUp();
    }
    if (deathEffectt) deathEffectt->play();
    if (LevelManager* level = LevelManager::instance.get()) {
        // Lowered first, so that the level check sees the new count.
        level->Objectives -= 1;
        level->OnLevelCheck();
    }
    EventManager::TriggerEvent("EnemyKilled");
}

void EnemyCannons::describe(iw::TypeBuilder& t) {
    t.field("damageAmount", &EnemyCannons::damageAmount)
        .field("rootAI", &EnemyCannons::rootAI)
        .field("attacking", &EnemyCannons::attacking)
        .field("muzzle", &EnemyCannons::muzzle)
        .field("attackMask", &EnemyCannons::attackMask)
        .field("muzzleFlash", &EnemyCannons::muzzleFlash)
        .field("shell", &EnemyCannons::shell)
        .field("shellSpeed", &EnemyCannons::shellSpeed);
}

void EnemyCannons::onStart() {
    rootAI = object().getComponentInParent<EnemyAI>(true);
    // The player's forms are on their own layer, which the shot must reach as well.
    attackMask = int(layers::kBodyMask | iw::layerBit(layers::kPlayer));
}

void EnemyCannons::onUpdate() {
    EnemyAI* ai = rootAI.get();
    if (!ai || (ai->health && ai->health->IsDead())) return;
    if (attacking || !ai->playerInRange || !ai->PlayerTarget) return;
    const iw::Vec3 d = ai->PlayerTarget->position() - transform().position();
    // The direction is fixed here and used after the 3 s delay, so the shot goes toward where the
    // player was when aim was taken.
    startSequence(Fire(d));
    // The cannon turns about the vertical only, while the shot keeps the full slope. A player
    // straight above or below leaves no flat direction to look along, so the rotation then stays
    // as it is.
    const iw::Vec3 flat{d.x, 0, d.z};
    if (glm::length2(flat) > 0) transform().setRotation(iw::lookRotation(flat, iw::axis::up));
}

iw::Sequence EnemyCannons::Fire(iw::Vec3 attackDirection) {
    // Holds onUpdate back from starting a second shot during the delay; once it is cleared, a
    // later update can take aim again.
    attacking = true;
    co_await iw::WaitSeconds{kAimDelay};
    Shoot(attackDirection);
    attacking = false;
}

void EnemyCannons::Shoot(iw::Vec3 shootDirection) {
    const iw::Vec3 from = muzzle ? muzzle->position() : transform().position();
    ++shots;
    if (muzzleFlash) muzzleFlash->play();
    auto* physics = world().service<iw::PhysicsWorld>();
    // A zero direction cannot be normalized. The shot has been counted and its flash played by
    // this point.
    if (!physics || glm::length2(shootDirection) == 0) return;
    const iw::Vec3 dir = glm::normalize(shootDirection);
    const auto hit = physics->raycast(from, dir, kShotRange, iw::LayerMask(attackMask));
    if (shell) {
        // On a miss the shell is flown the full 100 units.
        const iw::Vec3 to = hit ? hit->point : from + dir * kShotRange;
        iw::SceneObject& flying = scene().instantiate(*shell, from, iw::lookRotation(dir));
        flying.setActive(true);
        startSequence(FlyShell(&flying, from, to));
    }
    if (!hit || !hit->object) return;
    // Looks up the hierarchy as well, since the collider struck may sit on a child of the object
    // that holds the Health.
    if (Health* target = hit->object->getComponentInParent<Health>(true)) target->TakeDamage(damageAmount);
}

// The shot itself is instant; the shell only shows its path, at the shell's own speed.
iw::Sequence EnemyCannons::FlyShell(iw::Ref<iw::SceneObject> flying, iw::Vec3 from, iw::Vec3 to) {
    const float length = glm::length(to - from);
    // A full 100 units at speed 120 takes about 0.83 s. A speed of zero or less gives duration 0,
    // which skips the loop and its division and removes the shell at once.
    const float duration = shellSpeed > 0 ? length / shellSpeed : 0;
    float t = 0;
    // The reference is tested again after each wait, as the shell may have been destroyed in the
    // meantime.
    while (flying && t < duration) {
        flying->transform().setPosition(from + (to - from) * (t / duration));
        co_await iw::NextFrame{};
        t += time().delta;
    }
    if (flying) iw::destroy(*flying);
}
