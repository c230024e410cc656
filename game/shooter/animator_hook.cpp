/*
 * Drives the soldier's aim pose from the aim point and state flags kept by StatesManager. Init
 * must come first, since it builds the pivot and right-hand target the rest works on; EquipWeapon
 * then loads a gun's hand poses into the targets. The root motion pass turns the pivot, and the IK
 * pass pulls the hands onto their targets and the head toward the aim point. RecoilAnim arms a
 * kick, RecoilActual plays it on the right-hand target, and the late update lines up the muzzle.
 */
#include "game/shooter/animator_hook.h"

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "game/shooter/states_manager.h"
#include "game/shooter/weapon_hook.h"

namespace MTP {

namespace {

constexpr float kPivotTurn = 15;  // per second
constexpr float kLookBlend = 3;   // per second
constexpr float kHandBlend = 9;   // per second
constexpr float kLookLimit = 80;  // degrees off the soldier's forward the head still turns
constexpr float kHandLimit = 90;  // degrees the right hand still holds the aim
constexpr float kRecoilRate = 5;  // curve time per second
constexpr float kRecoilTurn = 90; // degrees per unit of recoilY

}  // namespace

void AnimatorHook::describe(iw::TypeBuilder& t) {
    t.field("disable_o_hand", &AnimatorHook::disable_o_hand)
        .field("disable_m_hand", &AnimatorHook::disable_m_hand);
}

// Before Init there is no delta to read, and a step of 0 holds the blends still.
float AnimatorHook::step() const { return states ? states->delta : 0; }

void AnimatorHook::Init(StatesManager& st) {
    states = &st;
    anim = st.anim;
    iw::SceneObject& pivot = scene().createObject("Aim Pivot", &object());
    aimPivot = &pivot.transform();
    // Hanging from the pivot, the target swings with the aim while its local pose stays the gun's
    // own offset.
    rh_target = &scene().createObject("Right Hand Target", &pivot).transform();
    if (anim) {
        shoulder = anim->boneTransform(iw::HumanBone::RightShoulder);
        l_foot = anim->boneTransform(iw::HumanBone::LeftFoot);
        r_foot = anim->boneTransform(iw::HumanBone::RightFoot);
    }
    // Seeds the aim one unit ahead at kAimHeight: standing at (0, 0, 0) and facing +z gives (0,
    // 1.4, 1).
    iw::Vec3 aim = transform().position() + transform().forward();
    aim.y += kAimHeight;
    st.inp.aimPosition = aim;
}

void AnimatorHook::EquipWeapon(const std::shared_ptr<RunTimeWeapons>& rw) {
    if (!rw || !rw->weaponActual) return;
    const Weapon& w = *rw->weaponActual;
    // A recoil of the gun put away ends here; the new gun starts at its rest pose.
    recoilInit = false;
    if (rw->wHook && rw->wHook->leftHandIk && aimPivot) {
        lh_target = rw->wHook->leftHandIk;
        lh_target->setParent(aimPivot.get(), true);
        if (w.o_h_IK) {
            lh_target->setLocalPosition(w.o_h_IK->pos);
            lh_target->setLocalEulerAngles(w.o_h_IK->rot);
        }
    }
    if (rh_target && w.m_h_IK) {
        rh_target->setLocalPosition(w.m_h_IK->pos);
        rh_target->setLocalEulerAngles(w.m_h_IK->rot);
    }
    curWeapon = rw;
}

void AnimatorHook::onRootMotionPass() {
    if (!aimPivot || !shoulder || !states) return;
    aimPivot->setPosition(shoulder->position());
    const iw::Vec3 toAim = states->inp.aimPosition - aimPivot->position();
    // An aim point right at the shoulder gives no direction to turn to, so the pivot keeps its
    // rotation.
    if (iw::normalizeSafe(toAim) == iw::Vec3(0)) return;
    aimPivot->setRotation(
        iw::slerp(aimPivot->rotation(), iw::lookRotation(toAim), step() * kPivotTurn));
}

// Reads states without a check, so the caller must have made one, as onIKPass does.
float AnimatorHook::aimAngle() const {
    const iw::Vec3 from = aimPivot ? aimPivot->position() : transform().position();
    return iw::angleBetween(transform().forward(), states->inp.aimPosition - from);
}

void AnimatorHook::onIKPass(int) {
    if (!anim || !states) return;
    const bool aiming = states->states.isAiming;
    const float angle = aimAngle();
    const float dt = step();
    b_weight = aiming ? 1.0f : 0.3f;
    // Each weight closes a share of its gap per step: at a delta of 0.02 the look moves 6% of the
    // way and the hands 18%. The look needs no aiming but the hands do, and the right one also
    // lets go beyond kHandLimit.
    l_weight = iw::lerp(l_weight, angle < kLookLimit ? 1.0f : 0.0f, dt * kLookBlend);
    o_h_weight = iw::lerp(o_h_weight, aiming && !disable_o_hand ? 1.0f : 0.0f, dt * kHandBlend);
    m_h_weight = iw::lerp(m_h_weight, aiming && !disable_m_hand && angle <= kHandLimit ? 1.0f : 0.0f,
                          dt * kHandBlend);
    anim->setLookAtWeight(l_weight, b_weight, 1, 1, 1);
    anim->setLookAtPosition(states->inp.aimPosition);
    if (lh_target) {
        anim->setIKPositionWeight(iw::IKGoal::LeftHand, o_h_weight);
        anim->setIKRotationWeight(iw::IKGoal::LeftHand, o_h_weight);
        anim->setIKPosition(iw::IKGoal::LeftHand, lh_target->position());
        anim->setIKRotation(iw::IKGoal::LeftHand, lh_target->rotation());
    }
    if (rh_target) {
        anim->setIKPositionWeight(iw::IKGoal::RightHand, m_h_weight);
        anim->setIKRotationWeight(iw::IKGoal::RightHand, m_h_weight);
        anim->setIKPosition(iw::IKGoal::RightHand, rh_target->position());
        anim->setIKRotation(iw::IKGoal::RightHand, rh_target->rotation());
    }
}

// A shot during a running kick does not restart it. The base pose is read from the gun's data and
// not from the moved target, so repeated kicks cannot add up to a drift.
void AnimatorHook::RecoilAnim() {
    if (recoilInit || !curWeapon || !curWeapon->weaponActual) return;
    const Weapon& w = *curWeapon->weaponActual;
    basePosition = w.m_h_IK ? w.m_h_IK->pos : iw::Vec3(0);
    baseRotation = w.m_h_IK ? w.m_h_IK->rot : iw::Vec3(0);
    recoilT = 0;
    offsetPosition = iw::Vec3(0);
    recoilInit = true;
}

// Has to be called on every step of a kick. With a recoilSpeed of 1 and a delta of 0.02, recoilT
// grows by 0.1 a call, so the kick lasts about 0.2 seconds.
void AnimatorHook::RecoilActual() {
    if (!recoilInit) return;
    if (!curWeapon || !curWeapon->weaponActual) {
        recoilInit = false;
        return;
    }
    const Weapon& w = *curWeapon->weaponActual;
    recoilT += step() * kRecoilRate;
    // The last step samples the curves exactly at recoilSpeed and the hand stays there, so curves
    // that do not end at 0 leave it off its rest pose.
    if (recoilT > w.recoilSpeed) {
        recoilT = w.recoilSpeed;
        recoilInit = false;
    }
    offsetPosition = iw::Vec3(0, 0, w.recoilZ.evaluate(recoilT));
    offsetRotation = iw::Vec3(kRecoilTurn * w.recoilY.evaluate(recoilT), 0, 0);
    if (!rh_target) return;
    rh_target->setLocalPosition(basePosition + offsetPosition);
    rh_target->setLocalEulerAngles(baseRotation + offsetRotation);
}

void AnimatorHook::onLateUpdate() {
    if (!states || !curWeapon || !curWeapon->wHook || !curWeapon->wHook->laserPoint) return;
    iw::Transform& muzzle = *curWeapon->wHook->laserPoint;
    iw::Transform* gun = muzzle.parent();
    if (!gun || states->states.isDead) return;
    const iw::Vec3 toAim = states->inp.aimPosition - muzzle.position();
    // The angle is measured from the gun because the muzzle was itself turned on earlier frames.
    // At 10 degrees off, the muzzle turns to the aim point; at 30 it falls back in line with the
    // gun.
    const bool onAim = states->states.isAiming && iw::normalizeSafe(toAim) != iw::Vec3(0) &&
                       iw::angleBetween(gun->forward(), toAim) < kSightTrueAngle;
    muzzle.setRotation(onAim ? iw::lookRotation(toAim, gun->up()) : gun->rotation());
}

}  // namespace MTP
