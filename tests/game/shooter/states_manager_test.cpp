/*
 * Follows the soldier's state manager through walking, turning, ground probing, swimming, death as
 * a ragdoll and setups with parts left out. Some tests write the wishes into inp and states and
 * call FixedTick, Tick or OnGround themselves, which isolates one pass; others hold the stick
 * through whole frames, so that input handler, animator and physics all take part. In every test
 * makeSoldier is followed by a step or a direct Init before the body, animator or weapons are
 * read, because they are filled in during that setup.
 */
#include "game/shooter/states_manager.h"

#include "engine/input/input.h"
#include "tests/support/shooter_world.h"

namespace iw {
namespace {

class StatesManagerTest : public test::ShooterWorld {
protected:
    // Sets the wishes as the input handler would, then runs one physics step of the manager.
    void drive(MTP::StatesManager& s, float amount, bool run, bool aim, bool crouch) {
        s.states.isRunning = run;
        s.states.isAiming = aim;
        s.states.isCrouching = crouch;
        s.inp.moveAmount = amount;
        s.inp.moveDirection = amount > 0 ? axis::forward : Vec3(0);
        // Called directly, so no input handler runs in between to overwrite the wishes just set.
        s.FixedTick(0.02f);
    }
    // Heading in degrees about the vertical: 0 is forward, 90 is right and -90 is left. Any tilt
    // is ignored, because only x and z enter the angle.
    float yawOf(const MTP::StatesManager& s) const {
        Vec3 f = s.transform().forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
};

TEST_F(StatesManagerTest, SpeedFollowsTheStickAndTheStance) {
    makeGround(0);
    MTP::StatesManager& s = makeSoldier();
    step();
    struct Case { const char* what; float amount; bool run, aim, crouch; float speed, drag; };
    // Walking scales with the stick, but aiming does not: a push of 0.06 already gives the full 2.
    // Crouching wins over running, and drag is 4 only when there is no movement.
    const Case cases[] = {
        {"walk at half stick", 0.5f, false, false, false, 2, 0},
        {"run at full stick", 1, true, false, false, 8, 0},
        {"crouch while running", 0.5f, true, false, true, 1, 0},
        {"aim with the stick barely moved", 0.06f, false, true, false, 2, 0},
        {"aim at rest", 0, false, true, false, 0, 4},
        {"stick released", 0, false, false, false, 0, 4},
    };
    for (const Case& c : cases) {
        drive(s, c.amount, c.run, c.aim, c.crouch);
        EXPECT_TRUE(s.states.onGround) << c.what;
        // No physics step follows the manager's pass, so this is the speed it wrote, before drag
        // or contacts could change it.
        EXPECT_NEAR(glm::length(bodyOf(s).velocity()), c.speed, 1e-4f) << c.what;
        EXPECT_FLOAT_EQ(bodyOf(s).drag, c.drag) << c.what;
    }
}

TEST_F(StatesManagerTest, AFullStickWalksAndTheRunButtonRuns) {
    makeGround(0);
    MTP::StatesManager& s = makeSoldier();
    step();
    struct Case { bool run, aim; float stick, vertical; };
    // The blend value "vertical" is held to 0.5 for a full stick without the run button and
    // reaches 1 with it. While aiming it follows the stick itself, 0.8 here. "moveAmount" carries
    // the raw stick in all three.
    for (Case c : {Case{false, false, 1, 0.5f}, Case{true, false, 1, 1}, Case{false, true, 0.8f, 0.8f}}) {
        // Sixty passes of 0.05 s are 3 s, enough for the smoothed value to settle within 0.01.
        for (int i = 0; i < 60; ++i) {
            s.states.isRunning = c.run;
            s.states.isAiming = c.aim;
            s.inp.moveAmount = s.inp.vertical = c.stick;
            s.Tick(0.05f);
        }
        EXPECT_NEAR(animOf(s).getFloat("vertical"), c.vertical, 0.01f) << c.run << c.aim;
        EXPECT_FLOAT_EQ(animOf(s).getFloat("moveAmount"), c.stick);
    }
}

TEST_F(StatesManagerTest, TurnsTowardTheMoveOrTheCameraWhenAiming) {
    makeGround(0);
    MTP::StatesManager& s = makeSoldier();
    step();
    s.transform().setRotation(identity());
    // Right is 90 degrees from where he faces, and one pass covers 10 * 0.05 = 0.5 of that, hence
    // 45.
    s.inp.moveDirection = axis::right;
    s.Tick(0.05f);  // rotateSpeed 10: half of the remaining turn
    EXPECT_NEAR(yawOf(s), 45, 0.5f);
    s.states.isAiming = true;
    // The move direction still points right, so ending at -90 shows that the camera's direction
    // wins while aiming.
    s.inp.rotateDirection = Vec3(-1, -0.5f, 0);  // the camera's view, tilt and all
    for (int i = 0; i < 30; ++i) s.Tick(0.05f);
    EXPECT_NEAR(yawOf(s), -90, 0.5f);
    EXPECT_NEAR(s.transform().forward().y, 0, 1e-4f);
}

TEST_F(StatesManagerTest, TheGroundProbeReachesFromAboveTheKneesToJustBelowTheFeet) {
    MTP::StatesManager& s = makeSoldier();
    BoxCollider& ground = makeGround(0);
    step();
    struct Case { float top; bool found; };
    // Ground 0.05 below the feet is found and 0.15 below is not, so the reach ends between the
    // two. Ground 0.5 above the feet is found as well, which means the probe starts higher than
    // that.
    for (Case c : {Case{-0.05f, true}, Case{-0.15f, false}, Case{0.5f, true}}) {
        // The box is 1 high, so its centre goes half a unit under the wanted top.
        ground.transform().setPosition({0, c.top - 0.5f, 0});
        // OnGround lifts or lowers the soldier onto the ground it finds, so each case starts him
        // again from zero.
        s.transform().setPosition(Vec3(0));
        // Without this the probe would still meet the box where the previous case left it.
        physics->syncTransforms();
        EXPECT_EQ(s.OnGround(), c.found) << c.top;
        // A hit puts him exactly on the top; a miss must leave his height alone.
        EXPECT_FLOAT_EQ(s.transform().position().y, c.found ? c.top : 0) << c.top;
    }
}

TEST_F(StatesManagerTest, ASwimmerInOpenWaterStaysASwimmerWhateverTheBand) {
    // The starting heights: the swimmer is drawn up to 5, above the 4 it swims below.
    makeGround(-40);
    MTP::StatesManager& s = makeSoldier({0, 3, 0});
    // Set before the first step, so the first frame already judges his height of 3 against 4 and
    // starts the swim.
    s.underWaterValue = 4;
    s.aboveWaterValue = 5;
    step();
    handler->SwitchSecondaryWeapon();  // "weaponType" 2 must outlast the swim
    ASSERT_EQ(animOf(s).controller()->name, "SwimmingAnimator");
    int swaps = 0;
    // Taken once he is already swimming, so the count covers only swaps after that. A check of
    // height alone would end the swim as he rises past 4 and start it again as he sinks, with a
    // swap each time.
    auto seen = animOf(s).controller();
    for (int frame = 0; frame < 300; ++frame) {
        step();
        if (animOf(s).controller() != seen) ++swaps, seen = animOf(s).controller();
        ASSERT_EQ(s.curState, MTP::CharStates::swimming) << frame;
    }
    EXPECT_EQ(swaps, 0);
    EXPECT_TRUE(s.states.isOnWater);
    EXPECT_GT(s.transform().position().y, 4.5f);
    EXPECT_EQ(animOf(s).getInteger("weaponType"), 2);

    // A shore under the swimmer ends the swim.
    makeGround(s.transform().position().y - 0.05f, Vec3(0), {20, 1, 20});
    physics->syncTransforms();
    step(3);
    EXPECT_EQ(s.curState, MTP::CharStates::normal);
    EXPECT_FALSE(s.states.isOnWater);
    EXPECT_EQ(animOf(s).controller()->name, "TPSAnimatorContoller");
    EXPECT_EQ(animOf(s).getInteger("weaponType"), 2);
}

TEST_F(StatesManagerTest, WalkingIntoDeepWaterStartsTheSwimOnceAndTheShoreEndsIt) {
    // Flat ground to z = 0, then a sea floor falling to -3 at z = 10, then deep water.
    makeGround(0, {0, 0, -10}, {20, 1, 20});
    // A drop of 3 over 10 is a gradient of 0.3, about 16.7 degrees; the sloping side is sqrt(100 +
    // 9) = 10.44 long.
    const float a = glm::degrees(std::atan(0.3f));
    auto& slope = make<BoxCollider>("Slope");
    slope.size = {20, 1, 10.44f};
    slope.transform().setRotation(angleAxis(a, axis::right));
    // (0, -1.5, 5) is the middle of the sloping surface. The box's centre lies half its thickness
    // below that along its own up, so that the top face and not the centre runs through the point.
    slope.transform().setPosition(Vec3(0, -1.5f, 5) - slope.transform().up() * 0.5f);
    MTP::StatesManager& s = makeSoldier({0, 0, -5});
    step();
    handler->SwitchSecondaryWeapon();
    // Taken on land, so the start of the swim counts as the first swap. Exactly one by the end of
    // the walk means no flicker at the water's edge.
    auto seen = animOf(s).controller();
    int swaps = 0;
    auto walk = [&](float v, int frames) {
        input->setAxis("Vertical", v);
        for (int i = 0; i < frames; ++i) {
            step();
            if (animOf(s).controller() != seen) ++swaps, seen = animOf(s).controller();
        }
    };
    walk(1, 240);
    EXPECT_EQ(swaps, 1);
    EXPECT_EQ(s.curState, MTP::CharStates::swimming);
    EXPECT_EQ(animOf(s).controller()->name, "SwimmingAnimator");
    EXPECT_EQ(animOf(s).getInteger("weaponType"), 2);
    EXPECT_GT(s.transform().position().z, 8);
    // Past z = 8 the floor is at least 0.3 * 8 = 2.4 down, so a height near -1.1 means he floats
    // well above it.
    EXPECT_NEAR(s.transform().position().y, -1.1f, 0.15f);

    // Movement follows the rig, so turning it round makes the same forward stick lead back to the
    // shore. It is disabled as well, so that it keeps this heading.
    rig->transform().setRotation(angleAxis(180, axis::up));
    rig->setEnabled(false);
    walk(1, 300);
    EXPECT_EQ(swaps, 2);
    EXPECT_EQ(s.curState, MTP::CharStates::normal);
    EXPECT_LT(s.transform().position().z, 3);
    EXPECT_EQ(animOf(s).getInteger("weaponType"), 2);
}

TEST_F(StatesManagerTest, RagdollBodiesWaitAsKinematicTriggersAndFallWhenTheSoldierDies) {
    makeGround(0);
    MTP::StatesManager& s = makeSoldier();
    step();
    // Makes sure that the loops below have bodies to check; the two lists are matched by index.
    ASSERT_GE(s.rag_rigids.size(), 10u);
    ASSERT_EQ(s.rag_cols.size(), s.rag_rigids.size());
    for (size_t i = 0; i < s.rag_rigids.size(); ++i) {
        // While he lives the bones follow the animation: kinematic bodies are not moved by
        // physics, and triggers do not push against his own capsule.
        EXPECT_TRUE(s.rag_rigids[i]->isKinematic);
        ASSERT_TRUE(s.rag_cols[i]);
        EXPECT_EQ(&s.rag_cols[i]->object(), &s.rag_rigids[i]->object());
        EXPECT_TRUE(s.rag_cols[i]->isTrigger);
    }
    SceneObject& gunObject = s.weaponManager.curWeapon->modelInstance.get()->transform().parent()->object();
    ASSERT_EQ(gunObject.name, "Hand Holder");

    // No step runs between the damage and the checks, so the whole change from living soldier to
    // ragdoll takes place inside this call.
    playerHealth->TakeDamage(200);
    EXPECT_TRUE(world.log().contains("Trying to call Die - Character InpuHandler"));
    EXPECT_TRUE(world.log().contains("Die has run - Character InpuHandler"));
    EXPECT_TRUE(world.log().contains("You are dead ass - InpuHandler"));
    EXPECT_TRUE(s.states.isDead);
    EXPECT_TRUE(playerHealth->IsDead());
    // A running animator would write its pose over the falling bones.
    EXPECT_FALSE(animOf(s).enabled());
    EXPECT_EQ(rig->activeStateID, "DeathState");
    EXPECT_FALSE(deathUI->activeSelf());
    for (size_t i = 0; i < s.rag_rigids.size(); ++i) {
        EXPECT_FALSE(s.rag_rigids[i]->isKinematic);
        EXPECT_FALSE(s.rag_cols[i]->isTrigger);
    }
    SceneObject& dropped = *s.weaponManager.curWeapon->modelInstance;
    // The gun has left the hand holder it hung from before, so it falls by itself and not with the
    // arm.
    EXPECT_EQ(dropped.parent(), nullptr);
    ASSERT_TRUE(dropped.getComponent<RigidBody>());
    // The dropped gun lands on a box the size of its model.
    auto* box = dropped.getComponentInChildren<BoxCollider>(true);
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->object().getComponent<MeshRenderer>());
    EXPECT_NEAR(glm::length(box->size - ShooterWorld::kGunSize), 0, 1e-5f);

    // The limbs fall; the dead soldier no longer moves or turns by the stick.
    const Vec3 head = s.anim->boneTransform(HumanBone::Head)->position();
    const Vec3 at = s.transform().position();
    // The stick is held forward on purpose: the limbs must fall while the soldier's own object
    // stays where it was.
    input->setAxis("Vertical", 1);
    step(90);
    EXPECT_LT(s.anim->boneTransform(HumanBone::Head)->position().y, head.y - 0.8f);
    EXPECT_LT(glm::distance(s.transform().position(), at), 0.05f);
    s.Revive();
    EXPECT_TRUE(s.states.isDead);
}

TEST_F(StatesManagerTest, OutsideAHumanoidSceneDieOnlyLogsItsFirstLine) {
    makeGround(0);
    SoldierOptions o;
    o.controllerType = "Ship";
    MTP::StatesManager& s = makeSoldier(Vec3(0), o);
    step();
    // The controller type is checked after the first message, so that message without the second
    // marks an early return, with the ragdoll bodies still kinematic.
    s.Die();
    EXPECT_TRUE(world.log().contains("Trying to call Die - Character InpuHandler"));
    EXPECT_FALSE(world.log().contains("Die has run - Character InpuHandler"));
    EXPECT_FALSE(s.states.isDead);
    EXPECT_TRUE(s.rag_rigids.front()->isKinematic);
}

// A model whose first collider has no body: pairing by index would make the limb's neighbour
// the trigger and leave the limb's own collider solid inside the soldier.
TEST_F(StatesManagerTest, EachRagdollBodyPairsWithTheColliderOnItsOwnObject) {
    makeGround(0);
    SoldierOptions o;
    // No ready-made model, so the test can build one of its own: a collider without a body first,
    // then a limb with both.
    o.model = false;
    MTP::StatesManager& s = makeSoldier(Vec3(0), o);
    SceneObject& model = make("Model", &s.object().parent()->findPath("Templates")->transform().object());
    model.setActive(false);
    auto& bumper = make<BoxCollider>("Bumper", &model);
    SceneObject& limb = make("Limb", &model);
    auto& limbBody = limb.addComponent<RigidBody>();
    auto& limbCol = limb.addComponent<SphereCollider>();
    // Before Init this points to the inactive template; Init replaces it with a clone. The checks
    // therefore look the parts up through activeModel again and do not use the references made
    // above.
    s.activeModel = &model;
    s.Init();
    ASSERT_EQ(s.rag_rigids.size(), 1u);
    EXPECT_EQ(s.rag_cols[0].get(), static_cast<Collider*>(s.activeModel->findChild("Limb")->getComponent<SphereCollider>()));
    auto* clonedBumper = s.activeModel->findChild("Bumper")->getComponent<BoxCollider>();
    // A collider without a body belongs to no ragdoll pair, so it keeps its solid setting.
    EXPECT_FALSE(clonedBumper->isTrigger);
    EXPECT_TRUE(s.rag_cols[0]->isTrigger);
    EXPECT_TRUE(s.rag_rigids[0]->isKinematic);
    (void)bumper, (void)limbBody, (void)limbCol;
}

TEST_F(StatesManagerTest, WithoutAModelTheSoldierIsInertButNothingBreaks) {
    makeGround(0);
    SoldierOptions o;
    o.model = false;
    // Without a model there is no right hand to hold a gun, so both the hook and the weapon slots
    // stay empty.
    MTP::StatesManager& s = makeSoldier({0, 0, 0}, o);
    step();
    EXPECT_FALSE(s.rigid);
    EXPECT_FALSE(s.animHook);
    EXPECT_FALSE(s.weaponManager.mainWeapon);
    EXPECT_FALSE(s.weaponManager.curWeapon);
    EXPECT_TRUE(world.log().contains("The soldier Soldier has no gun \"Rifle\": no right hand"));
    // Aiming, firing, switching and walking are all tried at once, so each path has to cope with
    // the missing body, hook and weapon.
    handler->MyInputAim();
    handler->InputFIRE1(true);
    handler->SwitchSecondaryWeapon();
    input->setAxis("Vertical", 1);
    step(30);
    EXPECT_NEAR(s.transform().position().z, 0, 1e-4f);
    playerHealth->TakeDamage(200);
    EXPECT_TRUE(s.states.isDead);
    // One more frame after death, to run the per-frame code for a dead soldier without a body.
    step();
}

TEST_F(StatesManagerTest, AnUnknownWeaponIdLeavesItsSlotEmpty) {
    makeGround(0);
    SoldierOptions o;
    o.mainId = "Bazooka";
    MTP::StatesManager& s = makeSoldier(Vec3(0), o);
    step();
    EXPECT_FALSE(s.weaponManager.mainWeapon);
    // An empty main slot leaves his hands empty; the secondary gun is not drawn in its place.
    EXPECT_FALSE(s.weaponManager.curWeapon);
    EXPECT_TRUE(world.log().contains("The soldier Soldier has no gun \"Bazooka\": no such weapon"));
    ASSERT_TRUE(s.weaponManager.secondaryWeapon);
    // Switching to the empty slot changes nothing, and the working slot can still be chosen
    // afterwards.
    handler->SwitchMainWeapon();
    EXPECT_FALSE(s.weaponManager.curWeapon);
    handler->SwitchSecondaryWeapon();
    EXPECT_EQ(s.weaponManager.curWeapon, s.weaponManager.secondaryWeapon);
    // Only the secondary gun was created, so the unknown id left no entry behind.
    EXPECT_EQ(weapons->runTime->runtime_weapons.size(), 1u);
}

}  // namespace
}  // namespace iw
