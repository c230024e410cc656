/*
 * Drives the animator hook that lays aiming, looking and recoil over a soldier's arms. Some tests
 * set the soldier's states and aim point directly and call the hook's passes by hand, so each pass
 * advances a known amount of time; others run whole frames through the input handler to see the
 * finished bone pose. The fixture has to step once before it takes the hook pointer, because the
 * soldier owns the hook and every test reads it without a null check.
 */
#include "game/shooter/animator_hook.h"

#include "tests/support/shooter_world.h"

namespace iw {
namespace {

class AnimatorHookTest : public test::ShooterWorld {
protected:
    AnimatorHookTest() {
        makeGround(0);
        makeSoldier();
        step();
        hook = soldier->animHook.get();
        soldier->transform().setRotation(identity());
        // Passes called by hand take their time from here: twelve make 0.6 s, and one recoil pass
        // advances 0.05 * 5 = 0.25 of curve time.
        soldier->delta = 0.05f;
    }
    // The aim point 10 units from the pivot, `degrees` to the right of the soldier's forward.
    void aimOff(float degrees) {
        // The pivot is read at the moment of the call, so the angle holds only until the pivot
        // moves; call this again after moving the soldier.
        soldier->inp.aimPosition =
            hook->aimPivot->position() + angleAxis(degrees, axis::up) * axis::forward * 10.0f;
    }
    void passes(int n) {
        for (int i = 0; i < n; ++i) hook->onIKPass(0);
    }
    MTP::AnimatorHook* hook = nullptr;
};

TEST_F(AnimatorHookTest, WeightsFollowAimingAndHowFarTheAimPointIsOff) {
    // The last three numbers are the weights expected after the passes: right hand, head look and
    // body.
    struct Case { bool aiming; float off; float hand, look, body; };
    const Case cases[] = {
        {false, 0, 0, 1, 0.3f},
        {true, 0, 1, 1, 1},
        {true, 85, 1, 0, 1},   // the right hand holds the aim, the head lets go
        {true, 95, 0, 0, 1},
    };
    for (const Case& c : cases) {
        // The weights start at the end opposite to the expected hand weight, so the hand must
        // travel the whole way in each row. The look weight starts from the same number, so it has
        // to move only in the second and fourth rows.
        hook->m_h_weight = hook->o_h_weight = hook->l_weight = 1 - c.hand;
        soldier->states.isAiming = c.aiming;
        aimOff(c.off);
        passes(12);  // 0.6 s
        EXPECT_NEAR(hook->m_h_weight, c.hand, 0.01f) << c.aiming << " " << c.off;
        // After 0.6 s the look weight may still be up to 0.2 short, while the body weight has to
        // match to float precision.
        EXPECT_NEAR(hook->l_weight, c.look, 0.2f) << c.aiming << " " << c.off;
        EXPECT_FLOAT_EQ(hook->b_weight, c.body) << c.aiming << " " << c.off;
    }
    // Not aiming: the hands let go within a few tenths of a second.
    hook->m_h_weight = hook->o_h_weight = 1;
    soldier->states.isAiming = false;
    // Four passes are 0.2 s.
    passes(4);
    EXPECT_LT(hook->m_h_weight, 0.1f);
    EXPECT_LT(hook->o_h_weight, 0.1f);
    // This flag releases the other hand alone: with aiming back on, the main hand still climbs to
    // full weight.
    hook->disable_o_hand = true;
    soldier->states.isAiming = true;
    aimOff(0);
    passes(12);
    EXPECT_LT(hook->o_h_weight, 0.01f);
    EXPECT_GT(hook->m_h_weight, 0.99f);
}

TEST_F(AnimatorHookTest, ThePivotRidesTheShoulderAndTurnsToTheAimPoint) {
    soldier->inp.aimPosition = {20, 1.4f, 5};
    // A single pass is enough to put the pivot on the shoulder, but the turn is gradual and gets
    // twenty more passes.
    hook->onRootMotionPass();
    EXPECT_NEAR(glm::distance(hook->aimPivot->position(), hook->shoulder->position()), 0, 1e-4f);
    for (int i = 0; i < 20; ++i) hook->onRootMotionPass();
    // Measured from where the pivot ended up, since the direction to the aim point depends on its
    // position.
    const Vec3 toAim = soldier->inp.aimPosition - hook->aimPivot->position();
    EXPECT_LT(angleBetween(hook->aimPivot->forward(), toAim), 1);
}

TEST_F(AnimatorHookTest, AimingDrawsTheHandsOntoTheirTargets) {
    rig->setEnabled(false);
    // MyInputAim is a toggle: this call starts aiming and the second one below ends it.
    handler->MyInputAim();
    step(60);
    Animator& a = animOf(*soldier);
    for (auto [bone, target] : {std::pair{HumanBone::RightHand, hook->rh_target.get()},
                                std::pair{HumanBone::LeftHand, hook->lh_target.get()}})
        EXPECT_LT(glm::distance(a.boneTransform(bone)->position(), target->position()), 0.03f)
            << humanBoneName(bone);
    handler->MyInputAim();
    step(60);
    // With aiming off the animation has the hand again. The distance also proves that the 0.03
    // above came from the hook's pull and not from a clip that happens to hold the hand there.
    EXPECT_GT(glm::distance(a.boneTransform(HumanBone::RightHand)->position(), hook->rh_target->position()), 0.2f);
}

TEST_F(AnimatorHookTest, EquippingHangsBothHandTargetsFromThePivotInTheGunsPoses) {
    auto& rifle = *soldier->weaponManager.mainWeapon;
    // The left target is the rifle's own leftHandIk transform, hung under the pivot so that it
    // turns with the aim.
    EXPECT_EQ(hook->lh_target.get(), rifle.wHook->leftHandIk.get());
    EXPECT_EQ(hook->lh_target->parent(), hook->aimPivot.get());
    EXPECT_NEAR(glm::distance(hook->lh_target->localPosition(), Vec3(-0.1f, -0.1f, 0.5f)), 0, 1e-5f);
    EXPECT_NEAR(hook->lh_target->localEulerAngles().x, 10, 1e-3f);
    EXPECT_EQ(hook->rh_target->parent(), hook->aimPivot.get());
    EXPECT_NEAR(glm::distance(hook->rh_target->localPosition(), Vec3(0, -0.1f, 0.4f)), 0, 1e-5f);
    // The first aim point: a step ahead, at chest height.
    EXPECT_EQ(hook->curWeapon, soldier->weaponManager.curWeapon);
}

TEST_F(AnimatorHookTest, ARecoilKicksAlongTheCurvesAndEndsAtRest) {
    // recoilSpeed 1: curve time 0 to 1 at 5 per second, 0.2 s; recoilZ peaks -0.1 at 0.5.
    hook->RecoilAnim();
    ASSERT_TRUE(hook->recoilInit);
    // recoilZ is halfway to its peak here, -0.05, so the target moves from z 0.4 to 0.35.
    hook->RecoilActual();  // t = 0.25
    EXPECT_FLOAT_EQ(hook->recoilT, 0.25f);
    EXPECT_NEAR(hook->rh_target->localPosition().z, 0.4f - 0.05f, 1e-5f);
    EXPECT_NEAR(hook->offsetRotation.x, 90 * -0.1f, 1e-4f);
    hook->RecoilAnim();  // a shot during the recoil does not restart it
    hook->RecoilActual();  // t = 0.5
    EXPECT_NEAR(hook->rh_target->localPosition().z, 0.3f, 1e-5f);
    hook->RecoilActual();
    hook->RecoilActual();  // t = 1, not beyond the span yet
    EXPECT_TRUE(hook->recoilInit);
    hook->RecoilActual();  // beyond: clamped to 1, ended, the offsets applied once more
    EXPECT_FALSE(hook->recoilInit);
    EXPECT_FLOAT_EQ(hook->recoilT, 1);
    EXPECT_NEAR(hook->rh_target->localPosition().z, 0.4f, 1e-5f);
    hook->RecoilActual();  // nothing more
    hook->RecoilAnim();
    EXPECT_FLOAT_EQ(hook->recoilT, 0);  // the next shot starts a new one
}

TEST_F(AnimatorHookTest, ARecoilOfSpeedZeroEndsAtOnceAndASwitchEndsOneThatRuns) {
    // A copy, so the changed speed and curve do not leak into the weapon data that the second half
    // of the test goes back to.
    auto zero = std::make_shared<MTP::Weapon>(*soldier->weaponManager.curWeapon->weaponActual);
    zero->recoilSpeed = 0;
    // A single key holds -0.3, so the one pass that runs leaves the target at 0.4 - 0.3 = 0.1.
    zero->recoilZ.keys = {{0, -0.3f}};
    soldier->weaponManager.curWeapon->weaponActual = zero;
    hook->RecoilAnim();
    hook->RecoilActual();
    EXPECT_FALSE(hook->recoilInit);
    EXPECT_NEAR(hook->rh_target->localPosition().z, 0.4f - 0.3f, 1e-5f);

    soldier->weaponManager.curWeapon->weaponActual = weapon("Rifle", "RifleModel");
    hook->RecoilAnim();
    hook->RecoilActual();
    ASSERT_TRUE(hook->recoilInit);
    // The switch comes while the target is displaced, so it has to end the recoil and also put the
    // target back in its rest pose. The extra pass after it shows that no offset is left to apply.
    handler->SwitchSecondaryWeapon();
    EXPECT_FALSE(hook->recoilInit);
    EXPECT_NEAR(glm::distance(hook->rh_target->localPosition(), Vec3(0, -0.1f, 0.4f)), 0, 1e-5f);
    hook->RecoilActual();
    EXPECT_NEAR(glm::distance(hook->rh_target->localPosition(), Vec3(0, -0.1f, 0.4f)), 0, 1e-5f);
}

TEST_F(AnimatorHookTest, TheMuzzleSightsOnTheAimPointOnlyWhileAimingNearIt) {
    MTP::WeaponHook& gunHook = *soldier->weaponManager.curWeapon->wHook;
    Transform& muzzle = *gunHook.laserPoint;
    // The muzzle is turned by the hook, so its parent serves as the fixed measure of where the gun
    // points.
    Transform& gunT = *muzzle.parent();
    soldier->states.isAiming = true;
    // 2 to the side at 20 ahead is about 5.7 degrees off the gun's line.
    soldier->inp.aimPosition = muzzle.position() + gunT.forward() * 20.0f + gunT.right() * 2.0f;
    hook->onLateUpdate();
    EXPECT_LT(angleBetween(muzzle.forward(), soldier->inp.aimPosition - muzzle.position()), 0.1f);
    soldier->inp.aimPosition = muzzle.position() - gunT.forward() * 20.0f;  // behind the gun
    // The muzzle still has its turn from the first call, so this one must actively bring it back
    // to the gun's forward.
    hook->onLateUpdate();
    EXPECT_LT(angleBetween(muzzle.forward(), gunT.forward()), 0.01f);
}

}  // namespace
}  // namespace iw
