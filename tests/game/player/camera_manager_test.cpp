/*
 * Runs a CameraManager through frames and physics steps and checks which state it takes, how it
 * tilts, turns, follows, avoids walls, zooms and sets the fog. The rig comes from makeRig, and the
 * input, camera and fog from the NavalWorld fixture. Extra states and targets are set before the
 * first step, because that step starts the rig and places it. The last test covers CameraShake,
 * which needs no rig.
 */
#include "game/player/camera_manager.h"

#include "game/player/camera_shake.h"
#include "engine/services/random.h"
#include "tests/support/naval_world.h"

namespace iw {
namespace {

class CameraTest : public test::NavalWorld {};

TEST_F(CameraTest, StartsInTheDefaultStateThenHuman) {
    CameraManager& cm = makeRig();
    step();
    EXPECT_EQ(cm.defualtState.id, "defualt");
    EXPECT_FLOAT_EQ(cm.defualtState.minAngle, -5);
    EXPECT_FLOAT_EQ(cm.defualtState.maxAngle, 60);
    EXPECT_FLOAT_EQ(cm.defualtState.cameraZ, -6);
    EXPECT_EQ(cm.activeStateID, "Human");
    EXPECT_EQ(CameraManager::singelton.get(), &cm);
}

TEST_F(CameraTest, ChangingStatesByIdKeepsTheActiveOneAndIgnoresUnknownIds) {
    CameraManager& cm = makeRig();
    CameraState twin;
    twin.id = "Ship";
    twin.cameraZ = -20;
    // The twin comes after the rig's own Ship state, so a search that takes the first match gives
    // a cameraZ of -6; -20 would mean that the later entry won.
    cm.cameraStates.push_back(twin);
    step();
    struct Case { const char* id; const char* expected; float z; };
    // The cases run in order on one rig, so an ignored id must leave the result of the case before
    // it. The default state is a separate member that ChangeState does not find by id, hence
    // ShipAiming stays.
    const Case cases[] = {{"Ship", "Ship", -6}, {"Ship", "Ship", -6}, {"Nowhere", "Ship", -6},
                          {"ShipAiming", "ShipAiming", -6}, {"defualt", "ShipAiming", -6}};
    for (const Case& c : cases) {
        cm.ChangeState(c.id);
        EXPECT_EQ(cm.activeStateID, c.expected) << c.id;
        EXPECT_EQ(cm.activeState.id, c.expected) << c.id;
        EXPECT_FLOAT_EQ(cm.activeState.cameraZ, c.z) << c.id;
    }
}

TEST_F(CameraTest, TiltStopsAtTheStateLimits) {
    CameraManager& cm = makeRig();
    step();
    input->setAxis("Mouse Y", 1);  // pulling up lowers the tilt
    step(120);
    // The lower limit is minAngle with its sign turned, so -5 stops the tilt at 5, while a
    // maxAngle of 60 is used as it stands.
    EXPECT_FLOAT_EQ(cm.tiltAngle, 5);
    input->setAxis("Mouse Y", -1);
    step(120);
    EXPECT_FLOAT_EQ(cm.tiltAngle, 60);
}

TEST_F(CameraTest, ATiltRangeWithMinimumAboveMaximumStaysDefined) {
    CameraManager& cm = makeRig();
    CameraState odd;
    odd.id = "Odd";
    odd.minAngle = -30;  // the tilt may not go below 30
    odd.maxAngle = 10;   // nor above 10
    odd.cameraZ = -6;
    cm.cameraStates.push_back(odd);
    step();
    cm.ChangeState("Odd");
    // The lower limit is applied first: 0 and 20 are under 30 and become 30, while 50 passes that
    // test, is over 10 and becomes 10. std::clamp would be undefined with its bounds crossed like
    // this.
    for (float start : {0.0f, 20.0f, 50.0f}) {
        cm.tiltAngle = start;
        cm.onPhysicsStep();
        EXPECT_FLOAT_EQ(cm.tiltAngle, start < 30 ? 30.0f : 10.0f) << start;
    }
}

TEST_F(CameraTest, LookAngleBeyondAFullTurnStartsAgain) {
    CameraManager& cm = makeRig();
    cm.turnSpeed = 1;
    step();
    // Half a degree past a full turn, so the next physics steps must bring the angle back near
    // zero; the bound of 5 leaves room for what the mouse adds meanwhile.
    cm.lookAngle = 360.5f;
    input->setAxis("Mouse X", 1);
    physicsSteps(2);
    EXPECT_LT(std::abs(cm.lookAngle), 5.0f);
}

TEST_F(CameraTest, FollowsItsTargetWithTheOffset) {
    CameraManager& cm = makeRig();
    auto& target = make("Target");
    target.transform().setPosition({10, 0, 0});
    cm.target = &target.transform();
    cm.targetPosOffset = {0, 2, 0};
    step(300);
    EXPECT_NEAR(glm::distance(cm.transform().position(), Vec3(10, 2, 0)), 0, 0.01f);
}

TEST_F(CameraTest, TheFirstFrameWithATargetShowsItFromTheStatesPlace) {
    CameraManager& cm = makeRig(-12);
    auto& target = make("Target");
    target.transform().setPosition({60, 0, 40});
    cm.target = &target.transform();
    cm.targetPosOffset = {0, 2, 0};
    step();
    EXPECT_NEAR(glm::distance(cm.transform().position(), Vec3(60, 2, 40)), 0, 0.01f);
    EXPECT_NEAR(cm.cameraTrans->localPosition().z, -12, 0.01f);
    target.transform().setPosition({0, 0, 0});  // later moves are followed smoothly again
    step();
    // The rig stood about 72 units away, so one smoothed frame must leave it well short, where a
    // second jump would leave a distance of 0.
    EXPECT_GT(glm::distance(cm.transform().position(), Vec3(0, 2, 0)), 30);
}

TEST_F(CameraTest, AWallPullsTheCameraIn) {
    struct Case { Vec3 wallAt; Vec3 wallSize; float expectedZ; };
    // A wall across the view 3 units behind; a post touching the pivot on its right only.
    const Case cases[] = {{{0, 0, -3.5f}, {10, 10, 1}, -2}, {{0.75f, 0, 0}, {0.5f, 0.5f, 0.5f}, 0}};
    // The wall's near face lies at -3.5 + 0.5 = -3 and the camera stops one unit before it, at -2.
    // The post starts 0.5 to the right of the pivot and brings the camera all the way in.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedZ);
        auto& wall = make<BoxCollider>("Wall");
        wall.size = c.wallSize;
        wall.transform().setPosition(c.wallAt);
        CameraManager& cm = makeRig();
        cm.ignoreLayers = int(layerBit(0));
        step(300);
        EXPECT_NEAR(cm.cameraTrans->localPosition().z, c.expectedZ, 0.02f);
        world.destroy(cm.object());
        world.destroy(wall.object());
        step();
    }
}

TEST_F(CameraTest, FieldOfViewBelowOneGlidesTowardTwo) {
    CameraManager& cm = makeRig();
    CameraState narrow;
    narrow.id = "Narrow";
    narrow.cameraZ = -6;
    cm.cameraStates.push_back(narrow);
    step();
    cm.ChangeState("Narrow");
    step(600);
    EXPECT_NEAR(camera->fieldOfView, 2, 0.05f);
}

TEST_F(CameraTest, FogThickensOnlyBelowTheWaterValue) {
    CameraManager& cm = makeRig();
    auto& probe = make("Probe");
    cm.cameraTransform = &probe.transform();
    struct Case { float height; float density; };
    // 3.9 thickens the fog and exactly 4.0 does not, so the comparison with the water value is
    // strict.
    for (const Case& c : {Case{3.9f, 0.01f}, Case{4.0f, 0.0015f}, Case{10, 0.0015f}}) {
        probe.transform().setPosition({0, c.height, 0});
        physicsSteps(3);
        EXPECT_FLOAT_EQ(fog->fogDensity, c.density) << c.height;
    }
}

TEST_F(CameraTest, WithoutAMainCameraItLogsAndStaysStill) {
    CameraManager& cm = makeRig(-6, false);
    auto& target = make("Target");
    target.transform().setPosition({10, 0, 0});
    cm.target = &target.transform();
    step(60);
    EXPECT_TRUE(world.log().contains("There is No Camera Taged as Main Camera"));
    EXPECT_EQ(cm.transform().position(), Vec3(0));
}

TEST_F(CameraTest, ChaseModeWithoutATargetKeepsItsPose) {
    CameraManager& cm = makeRig();
    cm.isSmoothFollow = true;
    cm.transform().setPosition({1, 2, 3});
    step(30);
    EXPECT_EQ(cm.transform().position(), Vec3(1, 2, 3));
}

TEST_F(CameraTest, AHandleReadsEmptyOnceTheCameraIsDestroyed) {
    CameraManager& cm = makeRig();
    step();
    world.destroy(cm.object());
    step();
    EXPECT_EQ(CameraManager::singelton.get(), nullptr);
}

TEST_F(CameraTest, ShakeStaysWithinItsRadiiAroundTheStart) {
    // The fixed seed repeats the same offsets on each run, so the lower bound on the movement
    // cannot fail by chance.
    world.addService(std::make_unique<Random>(3));
    auto& shake = make<CameraShake>("Shaken");
    shake.transform().setPosition({5, 5, 5});
    float farthest = 0;
    for (int i = 0; i < 200; ++i) {
        step();
        Vec3 off = shake.transform().position() - Vec3(5, 5, 5);
        EXPECT_FLOAT_EQ(off.z, 0);
        farthest = std::max({farthest, std::abs(off.x), std::abs(off.y)});
    }
    EXPECT_GT(farthest, 0.01f);
    EXPECT_LE(farthest, shake.bigRadius + shake.smallRadius);
}

}  // namespace
}  // namespace iw
