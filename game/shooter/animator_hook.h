// Bends the soldier's animated body toward the aim: a pivot at the right shoulder turns to the
// aim point, the hands are drawn by inverse kinematics onto targets hanging from it, head and
// upper body look at the aim point, and each shot kicks the right-hand target back along the
// gun's recoil curves. The states manager adds it to the soldier's object at start.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <memory>

namespace iw {
class Animator;
}

namespace MTP {

class StatesManager;
struct RunTimeWeapons;

class AnimatorHook : public iw::Component {
public:
    static constexpr const char* typeName = "MTP.AnimatorHook";
    static void describe(iw::TypeBuilder& t);

    static constexpr float kAimHeight = 1.4f;  // the first aim point's height above the feet
    // The muzzle is turned onto the aim point when the gun points within this of it (degrees).
    static constexpr float kSightTrueAngle = 25;

    iw::Ref<iw::Animator> anim;
    iw::Ref<StatesManager> states;
    std::shared_ptr<RunTimeWeapons> curWeapon;
    float m_h_weight = 0, o_h_weight = 0, l_weight = 0, b_weight = 0, f_weight = 0;
    iw::Ref<iw::Transform> rh_target, lh_target, shoulder, aimPivot, l_foot, r_foot;
    bool disable_o_hand = false, disable_m_hand = false;
    float recoilT = 0;
    iw::Vec3 offsetPosition{0}, offsetRotation{0};  // rotation in degrees
    iw::Vec3 basePosition{0}, baseRotation{0};
    bool recoilInit = false;

    void Init(StatesManager& st);
    void EquipWeapon(const std::shared_ptr<RunTimeWeapons>& rw);
    void RecoilAnim();
    void RecoilActual();

    void onRootMotionPass() override;
    void onIKPass(int layer) override;
    // After the pose: the muzzle sights along the aim line, so shots and the laser go where
    // the player aims however closely the hands reached their targets.
    void onLateUpdate() override;

private:
    float aimAngle() const;
    float step() const;
};

}  // namespace MTP
