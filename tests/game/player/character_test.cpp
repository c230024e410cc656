/*
 * Checks how Character swaps the player between a ship and a robot form: when a switch is refused,
 * what passes from one form to the other, and how the show in between delays the new form. Each
 * test starts from a wired player, waits out the cooldown and calls ChangeToTransfomer, then reads
 * the forms' active flags, the camera rig and the control groups. Without a show animator the
 * switch completes inside that call; with one it ends frames later. Other tests cover the health
 * bar, the water probe and the static instance handles.
 */
#include "game/player/character.h"

#include "engine/ui/canvas_group.h"
#include "engine/ui/slider.h"
#include "game/player/input_manager.h"
#include "game/player/show_morph.h"
#include "game/session/health.h"
#include "tests/support/naval_world.h"

namespace iw {
namespace {

// A player root with a ship and a robot controller, their control groups, the show-piece and
// the follow camera, in a world without gravity so carried velocities stay put.
class SwitchTest : public test::NavalWorld {
protected:
    SwitchTest() {
        physics->setGravity(Vec3(0));
        make<InputManager>("Input");
        rig = &makeRig();
        root = &make("Player");
        // The root stays inactive while it is put together and is activated last, so its
        // components wake with their fields already set.
        root->setActive(false);
        health = &root->addComponent<Health>();
        health->startingHealth = 100;
        ship = &makeForm("Ship");
        robot = &makeForm("Robot");
        robot->setActive(false);
        show = &make("Show", root);
        show->setActive(false);
        character = &root->addComponent<Character>();
        character->currenctControllerType = "Ship";
        character->submarineController = ship;
        character->controllers = {ship, robot};
        // The two groups are in the opposite order to the controllers: index 0 holds the robot's
        // controls and index 1 the ship's.
        for (int i = 0; i < 2; ++i) character->UITypes.emplace_back(&make<CanvasGroup>("UI", nullptr));
        character->DemoTransformation = show;
        character->Cam = rig;
        character->healthSlider = &make<Slider>("Health");
        character->healthSlider->setMaxValue(100);
        root->setActive(true);
    }

    SceneObject& makeForm(const char* name) {
        SceneObject& form = make(name, root);
        form.addComponent<RigidBody>();
        form.addComponent<BoxCollider>();
        return form;
    }
    // A switch is refused for the first 3 seconds. At 60 frames a second that is 180 frames, and
    // one more keeps rounding in the summed time from leaving the timer just short.
    void waitCooldown() { step(181); }
    RigidBody& body(SceneObject* o) { return *o->getComponent<RigidBody>(); }

    CameraManager* rig = nullptr;
    SceneObject* root = nullptr;
    SceneObject* ship = nullptr;
    SceneObject* robot = nullptr;
    SceneObject* show = nullptr;
    Health* health = nullptr;
    Character* character = nullptr;
};

TEST_F(SwitchTest, StartsWithTheStartingControllerAndTheSubmarineCameraState) {
    step();
    EXPECT_EQ(character->currentController.get(), ship);
    EXPECT_EQ(rig->target.get(), &ship->transform());
    // The camera state follows from the starting form being the submarineController, although the
    // controller type is "Ship".
    EXPECT_EQ(rig->activeStateID, "Submarine");
    EXPECT_EQ(Character::Instance(), character);
}

TEST_F(SwitchTest, ASwitchWithinThreeSecondsIsRefusedButRecorded) {
    step();
    while (world.time().time < 2.9) step();
    character->ChangeToTransfomer();
    // The button is recorded before the cooldown is tested, so a refused press still shows up as
    // input.
    EXPECT_EQ(InputManager::Instance()->currentInput, "T");
    EXPECT_EQ(character->currentController.get(), ship);
    EXPECT_TRUE(ship->activeSelf());
    while (character->transformTimer < 3) step();
    character->ChangeToTransfomer();
    EXPECT_EQ(character->currentController.get(), robot);
}

TEST_F(SwitchTest, ShipToRobotAndBackCarriesPoseVelocityCameraAndControls) {
    waitCooldown();
    ship->transform().setPositionAndRotation({5, 0, 7}, angleAxis(30, axis::up));
    body(ship).setVelocity({0, 0, 4});
    step();
    // Read after the step, since the ship has moved on at 4 units a second and the robot must
    // appear where the ship is at the moment of the switch.
    const Vec3 at = ship->transform().position();
    const Vec3 moving = body(ship).velocity();
    character->ChangeToTransfomer();
    // No show animator: the robot takes over in the frame of the switch.
    EXPECT_TRUE(world.log().contains("ShipToRobot"));
    EXPECT_TRUE(robot->activeSelf());
    EXPECT_FALSE(ship->activeSelf());
    EXPECT_FALSE(show->activeSelf());
    EXPECT_NEAR(glm::distance(robot->transform().position(), at), 0, 1e-4f);
    EXPECT_NEAR(angleBetween(robot->transform().forward(), ship->transform().forward()), 0, 0.01f);
    EXPECT_EQ(rig->activeStateID, "CharacterAiming");
    EXPECT_EQ(rig->target.get(), &robot->transform());
    EXPECT_FLOAT_EQ(character->UITypes[0]->alpha, 1);
    EXPECT_FLOAT_EQ(character->UITypes[1]->alpha, 0);
    step();
    // The velocity is compared one step after the switch, once the newly activated body has taken
    // part in the simulation. With gravity at zero nothing else changes it.
    EXPECT_NEAR(glm::distance(body(robot).velocity(), moving), 0, 1e-3f);

    waitCooldown();
    const Vec3 robotAt = robot->transform().position();
    character->ChangeToTransfomer();
    EXPECT_TRUE(world.log().contains("RobotToShip"));
    EXPECT_EQ(character->currentController.get(), ship);
    // The ship comes back 4 units above the robot's position, while the switch to the robot keeps
    // the height.
    EXPECT_NEAR(ship->transform().position().y, robotAt.y + 4, 1e-4f);
    EXPECT_EQ(rig->activeStateID, "Normal");
    EXPECT_FLOAT_EQ(character->UITypes[1]->alpha, 1);
    EXPECT_FLOAT_EQ(character->UITypes[0]->alpha, 0);
}

// The clips move nothing, as only their lengths count here: "Change" runs for 1.5 s without
// looping, so the show has an end to wait for.
constexpr const char* kShowClips = R"({"clips": [{"name": "Still", "length": 1, "tracks": []},
  {"name": "Change", "length": 1.5, "loop": false, "tracks": []}]})";
// The state names must equal the ones that the switch asks for, the same "ShipToRobot" and
// "RobotToShip" that it writes to the log.
constexpr const char* kShowController = R"({"clips": "anim/clips/show.json",
  "layers": [{"name": "Base", "defaultState": "Idle",
    "states": [{"name": "Idle", "clip": "Still"}, {"name": "ShipToRobot", "clip": "Change"},
               {"name": "RobotToShip", "clip": "Change"}]}]})";

TEST_F(SwitchTest, TheShowPlaysToItsEndBeforeTheNewFormTakesOver) {
    addAnimation({{"anim/clips/show.json", kShowClips}, {"anim/Show.json", kShowController}});
    // The local animator hides the fixture's member of the same name, so the object is reached
    // through this->show below.
    auto& show = this->show->addComponent<Animator>();
    ASSERT_TRUE(show.loadController("Show"));
    character->bikeAimator = &show;
    waitCooldown();
    character->ChangeToTransfomer();
    EXPECT_TRUE(character->switching());
    EXPECT_TRUE(this->show->activeSelf());
    // During the show neither form is active and the robot's controls stay hidden; the player is
    // only the show-piece until the clip ends.
    EXPECT_FALSE(robot->activeSelf());
    EXPECT_FALSE(ship->activeSelf());
    EXPECT_FLOAT_EQ(character->UITypes[0]->alpha, 0);
    auto& morph = this->show->addComponent<ShowMorph>();
    morph.show = &show;
    morph.robotForm = &make("Frame", this->show).transform();
    // 45 frames are 0.75 s of 1.5 s, a share of 0.5 and a scale of 0.05 + 0.95 * 0.5 = 0.525.
    // After 15 more, at 1.0 s, the show still runs; after another 40, at about 1.67 s, it must be
    // over.
    step(45);  // halfway through the 1.5 s show
    EXPECT_NEAR(morph.robotShare(), 0.5f, 0.05f);
    EXPECT_NEAR(morph.robotForm->localScale().x, 0.05f + 0.95f * 0.5f, 0.05f);
    step(15);
    EXPECT_FALSE(robot->activeSelf());
    step(40);
    EXPECT_TRUE(robot->activeSelf());
    EXPECT_FALSE(this->show->activeSelf());
    EXPECT_FALSE(character->switching());
}

TEST_F(SwitchTest, AShowAnimatorThatCannotPlayTheShowEndsTheWaitAtOnce) {
    addAnimation({{"anim/clips/show.json", kShowClips}, {"anim/Show.json", kShowController}});
    auto& show = this->show->addComponent<Animator>();
    // An animator without a controller can never reach the end of a show, so waiting for it would
    // leave the player with no active form.
    character->bikeAimator = &show;  // no controller
    waitCooldown();
    character->ChangeToTransfomer();
    EXPECT_TRUE(robot->activeSelf());
}

TEST_F(SwitchTest, ADeadPlayerOrAShortSetupCannotSwitch) {
    waitCooldown();
    health->isDead = true;
    character->ChangeToTransfomer();
    EXPECT_EQ(character->currentController.get(), ship);
    health->isDead = false;
    // One control group is too few for two forms. The switch must be refused before it changes
    // anything, which is why the ship has to be still active.
    character->UITypes.pop_back();
    character->ChangeToTransfomer();
    EXPECT_EQ(character->currentController.get(), ship);
    EXPECT_TRUE(ship->activeSelf());
}

TEST_F(SwitchTest, AStartingFormOutsideThePairLeavesOnTheFirstSwitch) {
    SceneObject& sub = make("Submarine", root);
    // This form is not in the controllers list, so switching off only the other member of the pair
    // would leave it active beside the robot.
    character->submarineController = &sub;
    character->currentController = &sub;
    ship->setActive(false);
    waitCooldown();
    character->ChangeToTransfomer();
    EXPECT_FALSE(sub.activeSelf());
    EXPECT_TRUE(robot->activeSelf());
}

TEST_F(SwitchTest, ListenersHearTheEndOfASwitch) {
    std::vector<std::string> heard;
    int handle = Character::addOnTransformed([&](const std::string& id) { heard.push_back(id); });
    waitCooldown();
    character->ChangeToTransfomer();
    // Listeners are static and outlive the fixture, and this one holds a reference to a local
    // vector, so it must be removed before the test returns.
    Character::removeOnTransformed(handle);
    EXPECT_EQ(heard, std::vector<std::string>{"T"});
}

TEST_F(SwitchTest, TheHealthBarFollowsTheHitPointsAndReviveRestoresThem) {
    step();
    health->TakeDamage(30);
    step();
    EXPECT_FLOAT_EQ(character->healthSlider->value(), 70);
    health->isDead = true;
    character->OnRevive();
    EXPECT_FALSE(health->isDead);
    EXPECT_FLOAT_EQ(health->currentHealth, 100);
}

TEST_F(SwitchTest, TheWaterProbeIsAQuarterAsLongForTheRobot) {
    auto& water = makeGround(-2);
    water.object().layer = 4;
    // The water lies 2 units down. The ship's probe of 4 reaches it; the robot's is 4 / 4 = 1 and
    // ends above it.
    character->waterDetectDistance = 4;
    waitCooldown();
    character->FindWater();
    EXPECT_TRUE(character->onWater);
    character->ChangeToTransfomer();
    character->FindWater();
    EXPECT_FLOAT_EQ(character->targetWaterDetectDistance, 1);
    EXPECT_FALSE(character->onWater);
}

TEST_F(SwitchTest, HandlesReadEmptyOnceTheirComponentsAreDestroyed) {
    step();
    ASSERT_EQ(Character::Instance(), character);
    ASSERT_NE(InputManager::Instance(), nullptr);
    world.destroy(*root);
    world.destroy(*world.scene().find("Input"));
    step();
    EXPECT_EQ(Character::Instance(), nullptr);
    EXPECT_TRUE(world.log().contains("Has No Player Character Script In The Scene"));
    EXPECT_EQ(InputManager::Instance(), nullptr);
    // A new component must be found after the old one is gone, so the handle may not stay empty
    // after its first miss.
    auto& again = make<InputManager>("Input2");
    EXPECT_EQ(InputManager::Instance(), &again);
}

TEST_F(SwitchTest, ABodyKeepsItsVelocityWhileSwitchedOff) {
    step();
    body(ship).setVelocity({1, 2, 3});
    ship->setActive(false);
    step();
    ship->setActive(true);
    step();
    EXPECT_NEAR(glm::distance(body(ship).velocity(), Vec3(1, 2, 3)), 0, 1e-3f);
}

}  // namespace
}  // namespace iw
