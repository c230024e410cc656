/*
 * Checks the robot form's TPSController: its movement states, ground ray, push, animation
 * parameters, aiming, death and revival. makeRobot builds the camera rig, a player root with a
 * Character and the robot below it, since the controller reads and writes the Character's flags
 * and changes the camera state. Tests then step the world, or call a method directly where only
 * its own effect is to be measured.
 */
#include "game/player/tps_controller.h"

#include "game/player/character.h"
#include "game/player/input_manager.h"
#include "tests/support/naval_world.h"

namespace iw {
namespace {

class RobotTest : public test::NavalWorld {
protected:
    TPSController& makeRobot(Vec3 at, float groundOffset = 0) {
        makeRig();
        SceneObject& root = make("Player");
        // Inactive until the robot is wired in as the starting form, so the Character and the
        // controller wake with each other in place.
        root.setActive(false);
        holder = &root.addComponent<Character>();
        holder->currenctControllerType = "Ship";
        SceneObject& robot = make("Robot", &root);
        robot.transform().setPosition(at);
        auto& rb = robot.addComponent<RigidBody>();
        rb.constraints = Constraints::freezeRotation();
        auto& tps = robot.addComponent<TPSController>();
        tps.groundOffset = groundOffset;
        holder->submarineController = &robot;
        root.setActive(true);
        return tps;
    }
    Character* holder = nullptr;
};

TEST_F(RobotTest, AnEmptyStateListGetsTheBuiltInNormalState) {
    TPSController& tps = makeRobot({0, 0, 0});
    step();
    ASSERT_EQ(tps.charStates.size(), 1u);
    EXPECT_EQ(tps.activeStateID, "Normal");
    EXPECT_FLOAT_EQ(tps.currentState.moveSpeed, 9);
    EXPECT_FLOAT_EQ(tps.currentState.turnSpeed, 10);
    EXPECT_FLOAT_EQ(tps.currentState.jumpPower, 5);
    // The built-in list has no Aiming state, and an unknown id leaves the active one as it was.
    tps.ChangeState("Aiming");
    EXPECT_EQ(tps.activeStateID, "Normal");
    EXPECT_EQ(TPSController::TPS(), &tps);
}

TEST_F(RobotTest, TheGroundRayReachesExactlyItsLength) {
    struct Case { float groundTop; bool grounded; };
    // The ray starts 1 unit above the origin and is 1 unit long.
    for (const Case& c : {Case{0, true}, Case{-0.5f, false}, Case{0.3f, true}}) {
        SCOPED_TRACE(c.groundTop);
        auto& ground = makeGround(c.groundTop);
        TPSController& tps = makeRobot({0, 0, 0});
        step();
        tps.FindGround();
        EXPECT_EQ(tps.grounded, c.grounded);
        EXPECT_EQ(holder->canAttack, c.grounded);
        EXPECT_FLOAT_EQ(tps.playerRigidbody->drag, c.grounded ? 10 : 0);
        if (c.grounded) EXPECT_NEAR(tps.transform().position().y, c.groundTop, 1e-4f);
        world.destroy(tps.object().parent()->transform().object());
        world.destroy(ground.object());
        // makeRobot builds a new rig for each case, so the old one has to go along with the robot
        // and the ground.
        world.destroy(*world.scene().find("CameraRig"));
        step();
    }
}

TEST_F(RobotTest, InTheAirItIsPulledDownEveryFrame) {
    physics->setGravity(Vec3(0));
    TPSController& tps = makeRobot({0, 10, 0});
    step();
    const float before = tps.playerRigidbody->velocity().y;
    // Called directly and without gravity, so the 0.3 is the pull of this one call alone.
    tps.onUpdate();
    EXPECT_NEAR(tps.playerRigidbody->velocity().y, before - 0.3f, 1e-4f);
}

TEST_F(RobotTest, OnGroundItStandsAtItsOffsetAndAnyStickGivesTheFullPush) {
    makeGround(0);
    TPSController& tps = makeRobot({0, 0.5f, 0}, 0.5f);
    // The ray starts at 0.5 + 1 = 1.5, so a length of 1.5 just reaches the ground at 0; a length
    // of 1 would end at 0.5 and find nothing.
    tps.groundCheckDistance = 1.5f;  // long enough to reach below the offset
    step(10);
    EXPECT_TRUE(tps.grounded);
    EXPECT_NEAR(tps.transform().position().y, 0.5f, 0.01f);
    // The sticks have lengths of 0.1, 1 and about 0.99 and must end at the same speed, so only the
    // direction of the stick counts.
    for (Vec2 stick : {Vec2(0, 0.1f), Vec2(0, 1), Vec2(0.7f, 0.7f)}) {
        input->setAxis("Horizontal", stick.x);
        input->setAxis("Vertical", stick.y);
        step(60);
        Vec3 v = tps.playerRigidbody->velocity();
        v.y = 0;
        // A push of 9 per step against a drag of 10 settles at 9 / (10 * 0.02) = 45.
        EXPECT_NEAR(glm::length(v), 45, 2) << stick.x << "," << stick.y;
    }
}

constexpr const char* kRobotClips = R"({"clips": [{"name": "Walk", "length": 1, "tracks": []},
  {"name": "Fall", "length": 1, "loop": false, "tracks": []}]})";
// The parameter and state names must match those that the controller sets and plays; the empty
// clips only give the states something to run.
constexpr const char* kRobotController = R"({"clips": "anim/clips/robot.json",
  "parameters": [{"name": "onGround", "type": "bool"}, {"name": "aiming", "type": "bool"},
                 {"name": "forward", "type": "float"}, {"name": "turn", "type": "float"}],
  "layers": [{"name": "Base", "defaultState": "Locomotion",
    "states": [{"name": "Locomotion", "clip": "Walk"}, {"name": "Death", "clip": "Fall"}]}]})";

TEST_F(RobotTest, AnimationParametersFollowTheRobotAndDamp) {
    addAnimation({{"anim/clips/robot.json", kRobotClips}, {"anim/Robot.json", kRobotController}});
    makeGround(0);
    TPSController& tps = makeRobot({0, 0, 0});
    auto& anim = tps.object().addComponent<Animator>();
    ASSERT_TRUE(anim.loadController("Robot"));
    tps.anim = &anim;
    step(2);
    EXPECT_TRUE(anim.getBool("onGround"));
    EXPECT_TRUE(anim.getBool("aiming"));
    input->setAxis("Vertical", 1);
    step(3);
    EXPECT_GT(anim.getFloat("forward"), 0.05f);
    // After three frames the value is on its way but still short of 1, which shows the damping;
    // two seconds later it has nearly arrived.
    EXPECT_LT(anim.getFloat("forward"), 0.6f);
    step(120);
    EXPECT_GT(anim.getFloat("forward"), 0.9f);
    input->setAxis("Vertical", 0);
    step(120);
    EXPECT_LT(std::abs(anim.getFloat("forward")), 0.1f);
    // Die plays the death state only for this controller type, so it is set before the call.
    holder->currenctControllerType = "Humanoid";
    tps.Die();
    EXPECT_TRUE(anim.currentState().isName("Death"));
    tps.Revive();
    EXPECT_TRUE(anim.currentState().isName("Locomotion"));
}

TEST_F(RobotTest, AimToggleSwitchesCameraAndMovementStates) {
    TPSController& tps = makeRobot({0, 0, 0});
    // The values are id, move speed, turn speed and jump power. The list is filled before the
    // first step, which would otherwise add the built-in Normal state.
    tps.charStates = {{"Normal", 9, 10, 5}, {"Aiming", 4, 20, 0}};
    step();
    tps.Aim();
    EXPECT_TRUE(holder->aiming);
    EXPECT_EQ(tps.activeStateID, "Aiming");
    EXPECT_EQ(CameraManager::singelton->activeStateID, "CharacterAiming");
    tps.Aim();
    EXPECT_EQ(tps.activeStateID, "Normal");
    // Camera and movement states have separate ids: leaving the aim gives "Normal" to the robot
    // and "CharacterNormal" to the rig.
    EXPECT_EQ(CameraManager::singelton->activeStateID, "CharacterNormal");
}

TEST_F(RobotTest, TheAimButtonTogglesTheAimAndIsRecorded) {
    make<InputManager>("Input");
    TPSController& tps = makeRobot({0, 0, 0});
    step();
    tapper->queued = {"Fire2"};
    step();
    EXPECT_TRUE(holder->aiming);
    EXPECT_EQ(InputManager::Instance()->currentInput, "Fire2");
    step(3);
    EXPECT_TRUE(holder->aiming);  // held or not, one press is one toggle
    tapper->queued = {"Fire2"};
    step();
    EXPECT_FALSE(holder->aiming);
    // No Aiming state is listed here, so the aim flag toggles while the movement state remains
    // Normal.
    EXPECT_EQ(tps.activeStateID, "Normal");
}

TEST_F(RobotTest, DeathOutsideAHumanoidSceneOnlyLogs) {
    TPSController& tps = makeRobot({0, 0, 0});
    step();
    tps.Die();
    // Both messages belong to Die: the first is logged on the refused call, the second only once
    // the controller type lets it run.
    EXPECT_TRUE(world.log().contains("Trying to call Die - TPS"));
    EXPECT_FALSE(world.log().contains("Die has run - TPS"));
    holder->currenctControllerType = "Humanoid";
    tps.Die();
    EXPECT_TRUE(world.log().contains("Die has run - TPS"));
}

}  // namespace
}  // namespace iw
