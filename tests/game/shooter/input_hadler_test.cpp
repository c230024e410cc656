/*
 * Feeds axes, buttons and direct handler calls through whole frames and checks what reaches the
 * soldier: movement values, stance flags, camera state, aim point and the weapon in hand. A
 * handler call records a wish, and a following frame carries it into the soldier's inp and states,
 * which is why the tests step between a call and a check of those flags. Tests that place the
 * camera themselves first disable the rig, so that it does not move the camera back. The last test
 * needs no input and calls a state behaviour directly.
 */
#include "game/shooter/input_hadler.h"

#include "engine/input/input.h"
#include "game/shooter/change_state_bool.h"
#include "game/shooter/soldier_keyboard.h"
#include "tests/support/shooter_world.h"

namespace iw {
namespace {

class InputHadlerTest : public test::ShooterWorld {
protected:
    InputHadlerTest() {
        makeGround(0);
        makeSoldier();
        step(2);
    }
    // The axes stay at these values after the frame, so a later step still sees the stick held
    // until it is set again.
    void stick(float h, float v) {
        input->setAxis("Horizontal", h);
        input->setAxis("Vertical", v);
        step();
    }
    const MTP::InputVariables& inp() const { return soldier->inp; }
    const MTP::ControllerStates& flags() const { return soldier->states; }
};

TEST_F(InputHadlerTest, StickFillsTheMovementValuesAlongTheCameraHolder) {
    struct Case { float h, v, amount, length; };
    // The amount is the sum of both axes' sizes, cut at 1: 0.6 + 0.6 gives 1, and -0.2 gives 0.2.
    // The direction has length 1 however light the push, except at rest, where it stays zero
    // instead of being normalised.
    for (Case c : {Case{0.6f, 0.6f, 1, 1}, Case{0.3f, 0, 0.3f, 1}, Case{0, -0.2f, 0.2f, 1}, Case{0, 0, 0, 0}}) {
        stick(c.h, c.v);
        EXPECT_FLOAT_EQ(inp().moveAmount, c.amount) << c.h << "," << c.v;
        EXPECT_NEAR(glm::length(inp().moveDirection), c.length, 1e-5f) << c.h << "," << c.v;
        EXPECT_FLOAT_EQ(inp().horizontal, c.h);
    }
    // At rest the physics driver still points the turn at the holder's forward (the frame's
    // turn then takes the movement direction when not aiming).
    handler->onPhysicsStep();
    EXPECT_NEAR(glm::distance(inp().rotateDirection, rig->transform().forward()), 0, 1e-5f);
}

TEST_F(InputHadlerTest, AHolderLookingDownMovesFlatButTurnsWithItsTilt) {
    rig->setEnabled(false);
    rig->transform().setRotation(fromEuler({30, 0, 0}));
    handler->MyInputAim();
    stick(0, 1);
    // The holder's forward has y = -sin 30 = -0.5. Movement drops that part and is scaled back to
    // length 1, where a plain projection would leave 0.87; the turn direction keeps it.
    EXPECT_FLOAT_EQ(inp().moveDirection.y, 0);
    EXPECT_NEAR(glm::length(inp().moveDirection), 1, 1e-5f);
    EXPECT_LT(inp().rotateDirection.y, -0.4f);
}

TEST_F(InputHadlerTest, FiringNeedsAimingAndCrouchIsAToggle) {
    handler->InputFIRE1(true);
    step();
    EXPECT_FALSE(flags().isShooting);
    // The press is logged even though shooting is refused, so the log shows the press and not a
    // shot.
    EXPECT_TRUE(world.log().contains("-----True"));
    handler->MyInputAim();
    // Fire has been held since before aiming began, so aiming alone is enough to start the
    // shooting without a new press.
    step();
    EXPECT_TRUE(flags().isAiming);
    EXPECT_TRUE(flags().isShooting);
    handler->InputFIRE2(false);  // the argument is ignored: it toggles
    step();
    EXPECT_FALSE(flags().isAiming);
    EXPECT_FALSE(flags().isShooting);

    tap("Jump");
    EXPECT_TRUE(flags().isCrouching);
    tap("Jump");
    EXPECT_FALSE(flags().isCrouching);
}

TEST_F(InputHadlerTest, OutsideAHumanoidSceneButtonsAreNotReadButTheRecordStillIs) {
    player->currenctControllerType = "Ship";
    handler->InputSWIM(true);
    handler->InputFIRE3(true);
    tap("Jump");
    // Of the wishes made above, swim and crouch are off after the frame, while the run wish still
    // reaches the soldier's flags.
    EXPECT_FALSE(handler->crouchInput);
    EXPECT_FALSE(handler->swimInput);
    EXPECT_TRUE(flags().isRunning);
    stick(0, 1);
    EXPECT_FLOAT_EQ(inp().moveAmount, 1);
}

TEST_F(InputHadlerTest, CameraStateTogglesBetweenAimingAndNormal) {
    // This moves the camera state and isController together; the soldier's own aiming flag is a
    // separate wish, set through MyInputAim.
    handler->ChangeCameraState();
    EXPECT_EQ(rig->activeStateID, "HumanAiming");
    EXPECT_FALSE(rig->isController);
    handler->ChangeCameraState();
    EXPECT_EQ(rig->activeStateID, "Human");
    EXPECT_TRUE(rig->isController);
    // Back into the aiming state first, so that the reset has something to undo. Unlike the
    // toggle, the reset has one outcome, the normal state.
    handler->ChangeCameraState();
    handler->ResetCameraState();
    EXPECT_EQ(rig->activeStateID, "Human");
    EXPECT_FALSE(handler->isAiming);
}

TEST_F(InputHadlerTest, TheAimPointFollowsTheCameraCentreEveryFrame) {
    // A wall 30 units ahead of the camera, in line with its centre ray.
    rig->setEnabled(false);
    Transform& cam = camera->transform();
    cam.setPosition({0, 5, -5});
    cam.setRotation(identity());
    auto& wall = make<BoxCollider>("Wall");
    wall.size = {20, 20, 1};
    // The wall is 1 thick and centred 30 ahead, so the ray meets its near face at 30 - 0.5 = 29.5.
    wall.transform().setPosition(cam.position() + cam.forward() * 30.0f);
    wall.transform().setRotation(cam.rotation());
    // Physics has to take in the moved wall before the next frame casts its ray.
    physics->syncTransforms();
    step();
    EXPECT_NEAR(glm::distance(inp().aimPosition, cam.position() + cam.forward() * 29.5f), 0, 0.05f);
    // Turned away: a far point along the ray.
    rig->transform().setRotation(rig->transform().rotation() * angleAxis(180, axis::up));
    step();
    // With nothing in the way the aim point lies 100 along the ray. The camera is read after the
    // turn, because turning the rig carries it along.
    EXPECT_NEAR(glm::distance(inp().aimPosition, cam.position() + cam.forward() * 100.0f), 0, 0.05f);
}

TEST_F(InputHadlerTest, TheAimRayLooksPastTheSoldiersOwnCollider) {
    // The camera sits right behind the soldier, looking through its capsule at a wall.
    rig->setEnabled(false);
    Transform& cam = camera->transform();
    // Only 2 units behind the soldier, so a ray stopped by the capsule would give a point less
    // than 2 ahead. The wall's near face is at 20.5 - 0.5 = 20.
    cam.setPosition(soldier->transform().position() + Vec3(0, 1, -2));
    cam.setRotation(identity());
    auto& wall = make<BoxCollider>("Wall");
    wall.size = {20, 20, 1};
    wall.transform().setPosition(cam.position() + Vec3(0, 0, 20.5f));
    physics->syncTransforms();
    step();
    EXPECT_NEAR(inp().aimPosition.z, cam.position().z + 20, 0.05f);
}

TEST_F(InputHadlerTest, SwitchingWeaponsRefusesTheGunInHandAndWhileAiming) {
    auto rifle = soldier->weaponManager.mainWeapon;
    auto carbine = soldier->weaponManager.secondaryWeapon;
    ASSERT_TRUE(rifle && carbine);
    // The rifle is already in hand, so nothing changes and the switch animation must not start.
    handler->SwitchMainWeapon();
    EXPECT_EQ(soldier->weaponManager.curWeapon, rifle);
    EXPECT_FALSE(animOf(*soldier).currentState().isName("Switch"));
    handler->MyInputAim();
    step();
    handler->SwitchSecondaryWeapon();
    EXPECT_EQ(soldier->weaponManager.curWeapon, rifle);
    // Toggles aiming off again; the same switch that was refused a moment ago now goes through.
    handler->MyInputAim();
    step();
    handler->SwitchSecondaryWeapon();
    EXPECT_EQ(soldier->weaponManager.curWeapon, carbine);
    // The gun put away is only deactivated, so its model is there for the next switch.
    EXPECT_FALSE(rifle->modelInstance->activeSelf());
    EXPECT_TRUE(carbine->modelInstance->activeSelf());
    EXPECT_EQ(animOf(*soldier).getInteger("weaponType"), 2);
    EXPECT_TRUE(animOf(*soldier).currentState().isName("Switch"));
}

TEST_F(InputHadlerTest, TheKeyboardPressesTheButtonsTargetsOnItsEdges) {
    soldier->object().addComponent<MTP::SoldierKeyboard>();
    tap("Fire2");  // aims and brings the camera over the shoulder
    EXPECT_TRUE(handler->aimInput);
    EXPECT_EQ(rig->activeStateID, "HumanAiming");
    // The wish is set by the press and cleared by the release one frame later, so it is checked on
    // both sides of the step.
    tap("Fire1");  // down this frame, up the next
    EXPECT_TRUE(handler->fireInput);
    step();
    EXPECT_FALSE(handler->fireInput);
    // A finger on the on-screen button is not undone by a keyboard at rest.
    handler->InputFIRE1(true);
    step(5);
    EXPECT_TRUE(handler->fireInput);
}

TEST_F(InputHadlerTest, ChangeStateBoolWritesItsValueThenItsInverse) {
    MTP::ChangeStateBool b;
    b.stateName = "crouch";
    b.state = true;
    // With this set, leaving the state flips the stored value without writing it. The flip shows
    // at the next entry, which writes false.
    b.resetOnExit = true;
    Animator& a = animOf(*soldier);
    AnimatorStateInfo info;
    b.onStateEnter(a, info, 0);
    EXPECT_TRUE(a.getBool("crouch"));
    b.onStateExit(a, info, 0);
    EXPECT_TRUE(a.getBool("crouch"));  // leaving does not touch the parameter
    b.onStateEnter(a, info, 0);
    EXPECT_FALSE(a.getBool("crouch"));
}

}  // namespace
}  // namespace iw
