/*
 * Checks the figures' clips, skeletons and animator controllers, first as data and then in motion.
 * The data tests compare the clip files with the generator's output, the skeletons with the kits'
 * joints, and the controllers with the names the game uses. The motion tests make a figure in the
 * scene, drive its animator, step the world and read the bones' positions. The asset store and the
 * animation system come from the fixture, which has to add them before a figure is made.
 */
#include "game/art/figure_animation.h"

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"
#include "engine/scene/asset_store.h"
#include "game/art/figure_kit.h"
#include "game/art/figure_rig.h"
#include "tests/support/assets_dir.h"
#include "tests/support/test_world.h"

#include <cstdlib>

namespace art {
namespace {

class FigureAnimation : public iw::test::TestWorld {
protected:
    FigureAnimation() {
        store = &world.addService(std::make_unique<iw::AssetStore>(iw::test::assetsDir()));
        iw::registerAnimAssets(*store);
        world.addService(std::make_unique<iw::AnimationSystem>());
    }
    // Loads a controller from the anim folder by its bare name. A failed load is recorded with the
    // store's message, but the null pointer is still returned, so the caller has to assert before
    // using it.
    std::shared_ptr<iw::AnimatorController> controller(const std::string& name) {
        std::string error;
        auto c = store->get<iw::AnimatorController>("anim/" + name + ".json", &error);
        EXPECT_TRUE(c) << error;
        return c;
    }
    iw::AssetStore* store = nullptr;
};

// The written files are what the generator makes now (run build/tools/make_anim assets).
TEST_F(FigureAnimation, TheClipFilesAreTheGeneratorsOutput) {
    // Pairs a clip file with the set the generator makes in this run.
    struct Set {
        const char* path;
        iw::ClipSet made;
    };
    const Set sets[] = {{"anim/clips/soldier.json", soldierClips()}, {"anim/clips/robot.json", robotClips()}};
    for (const Set& s : sets) {
        std::string error;
        auto loaded = store->get<iw::ClipSet>(s.path, &error);
        ASSERT_TRUE(loaded) << error;
        // The loop below looks up the made clips by name, which would not notice an extra clip in
        // the file; the equal counts do. The track counts further down serve the same purpose.
        ASSERT_EQ(loaded->clips.size(), s.made.clips.size()) << s.path;
        for (const auto& made : s.made.clips) {
            const iw::AnimationClip* file = loaded->find(made->name);
            ASSERT_NE(file, nullptr) << made->name;
            EXPECT_NEAR(file->length, made->length, 1e-4f);
            EXPECT_EQ(file->loop, made->loop) << made->name;
            ASSERT_EQ(file->tracks.size(), made->tracks.size()) << made->name;
            EXPECT_EQ(file->events.size(), made->events.size()) << made->name;
            for (const auto& t : made->tracks) {
                const iw::BoneTrack* ft = file->track(t.bone);
                ASSERT_NE(ft, nullptr) << made->name << " " << t.bone;
                // Compares sampled curves, not keys. A clip of 2 s is sampled at 0, 0.74 and 1.62
                // s, so points inside the clip are tested as well as its start.
                for (float at : {0.0f, 0.37f * made->length, 0.81f * made->length}) {
                    // A quaternion and its negative are the same rotation, hence the absolute
                    // value of the dot product. The limit of 0.99999 lets the two rotations differ
                    // by about half a degree. A made track without rotation keys is not sampled.
                    if (!t.rotation.empty())
                        EXPECT_GT(std::abs(glm::dot(ft->rotation.sample(at), t.rotation.sample(at))), 0.99999f)
                            << made->name << " " << t.bone;
                    if (!t.position.empty())
                        EXPECT_LT(glm::length(ft->position.sample(at) - t.position.sample(at)), 1e-3f);
                }
            }
        }
    }
}

// Each kit part rides on a bone that sits where the kit puts the part's joint.
TEST_F(FigureAnimation, TheSkeletonsRestWhereTheKitsPartsJoin) {
    // A skeleton with the bones to test, each beside the joint position its kit part has in the
    // rest pose.
    struct Case {
        iw::Skeleton skeleton;
        std::vector<std::pair<iw::HumanBone, iw::Vec3>> joints;
    };
    // Generic, because the soldier's and the robot's poses use different part types. A part that
    // is not in the pose gives a point 1e9 away, so the distance check fails instead of passing
    // unnoticed.
    auto joint = [](auto pose, auto part, bool mirrored) {
        for (const auto& p : pose)
            if (p.part == part && p.mirrored == mirrored) return p.joint;
        return iw::Vec3(1e9f);
    };
    using H = iw::HumanBone;
    auto sp = soldierRestPose();
    auto rp = robotRestPose();
    const Case cases[] = {
        {soldierSkeleton(),
         {{H::Spine, joint(sp, SoldierPart::Torso, false)}, {H::Head, joint(sp, SoldierPart::Head, false)},
          {H::RightUpperArm, joint(sp, SoldierPart::UpperArm, false)}, {H::LeftUpperArm, joint(sp, SoldierPart::UpperArm, true)},
          {H::RightLowerArm, joint(sp, SoldierPart::Forearm, false)}, {H::LeftLowerArm, joint(sp, SoldierPart::Forearm, true)},
          {H::RightUpperLeg, joint(sp, SoldierPart::Thigh, false)}, {H::LeftLowerLeg, joint(sp, SoldierPart::Shin, true)}}},
        {robotSkeleton(),
         {{H::Spine, joint(rp, RobotPart::Torso, false)}, {H::Head, joint(rp, RobotPart::Head, false)},
          {H::RightUpperArm, joint(rp, RobotPart::Arm, false)}, {H::LeftUpperArm, joint(rp, RobotPart::Arm, true)},
          {H::RightUpperLeg, joint(rp, RobotPart::Thigh, false)}, {H::LeftLowerLeg, joint(rp, RobotPart::Shin, true)},
          {H::RightFoot, joint(rp, RobotPart::Foot, false)}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.skeleton.check(), "");
        for (auto [bone, expected] : c.joints) {
            iw::Vec3 at(0);
            // Rest positions are relative to the parent, so the bone's place in the figure is the
            // sum up the parent chain, which ends at a negative index. No rotation enters the sum:
            // a skeleton with turned bones at rest would need a different calculation here.
            for (int i = c.skeleton.find(bone); i >= 0; i = c.skeleton.bones[size_t(i)].parent)
                at += c.skeleton.bones[size_t(i)].restPosition;
            EXPECT_LT(glm::length(at - expected), 1e-4f) << iw::humanBoneName(bone);
        }
    }
}

// The names the game's code sets and plays, per controller.
TEST_F(FigureAnimation, EveryControllerHasTheParametersAndStatesTheGameUses) {
    using T = iw::ParameterType;
    // What one controller must offer. A renamed parameter or state in its file fails here, with
    // the controller and the name in the message.
    struct Case {
        const char* controller;
        std::vector<std::pair<const char*, T>> parameters;
        std::vector<const char*> states;  // on the first layer
    };
    const Case cases[] = {
        {"TPSAnimatorContoller",
         {{"moveAmount", T::Float}, {"horizontal", T::Float}, {"vertical", T::Float}, {"weaponType", T::Int}},
         {"Switch", "Locomotion", "Death"}},
        {"SwimmingAnimator",
         {{"moveAmount", T::Float}, {"horizontal", T::Float}, {"vertical", T::Float}, {"weaponType", T::Int}},
         {"Swim", "Death"}},
        {"RobotAnimator", {{"onGround", T::Bool}, {"aiming", T::Bool}, {"forward", T::Float}, {"turn", T::Float}},
         {"Death", "Locomotion"}},
        {"PatrolSoldierAnimator", {{"Walk", T::Bool}, {"Run", T::Bool}, {"Shoot", T::Bool}}, {"Shoot", "Death"}},
        {"TransformationShow", {}, {"ShipToRobot", "RobotToShip"}},
    };
    for (const Case& c : cases) {
        auto ctrl = controller(c.controller);
        ASSERT_TRUE(ctrl);
        for (auto [name, type] : c.parameters) {
            // Parameters are found by the hash of their name; a negative index means there is
            // none, so it has to be ruled out before it is used below.
            int i = ctrl->findParameter(iw::animatorHash(name));
            ASSERT_GE(i, 0) << c.controller << " " << name;
            EXPECT_EQ(ctrl->parameters[size_t(i)].type, type) << c.controller << " " << name;
        }
        for (const char* state : c.states) EXPECT_GE(ctrl->layers[0].findState(state), 0) << c.controller << " " << state;
    }
}

TEST_F(FigureAnimation, TheTransformationShowEndsAndStaysEnded) {
    for (const char* show : {"ShipToRobot", "RobotToShip"}) {
        // A new figure for each show, destroyed at the end of the loop, so the second show does
        // not start from the pose the first one left.
        iw::SceneObject& f = makeFigure(world.scene(), FigureKind::Robot, Side::Friend, "TransformationShow");
        auto* a = f.getComponent<iw::Animator>();
        ASSERT_NE(a, nullptr);
        // With a fade time of 0 the show must be the current state at once, before a frame has
        // run.
        a->crossFade(show, 0);
        EXPECT_TRUE(a->currentState().isName(show));
        EXPECT_LT(a->currentState().normalizedTime, 1);
        step(150);  // 2.5 s of a 2.4 s show
        // Normalized time counts in lengths of the state, so 1 is its end. Still being in the same
        // state after that shows that no transition led away from it.
        EXPECT_TRUE(a->currentState().isName(show));
        EXPECT_GE(a->currentState().normalizedTime, 1);
        // Standing, the robot's head is high; folded into a hull, it is low.
        float head = a->boneTransform(iw::HumanBone::Head)->position().y;
        // ShipToRobot ends standing and RobotToShip ends folded, so the two shows need opposite
        // limits.
        if (std::string(show) == "ShipToRobot") EXPECT_GT(head, 4.5f);
        else EXPECT_LT(head, 2.0f);
        world.destroy(f);
    }
}

TEST_F(FigureAnimation, TheSoldiersFeetTakeTurnsWhileWalking) {
    iw::SceneObject& f = makeFigure(world.scene(), FigureKind::Soldier, Side::Friend, "TPSAnimatorContoller");
    auto* a = f.getComponent<iw::Animator>();
    ASSERT_NE(a, nullptr);
    a->setFloat("vertical", 0.5f);
    // The extremes over the whole walk. The leads start at 0 and the head at 10, well above the
    // figure, so the first frame already replaces the head's value.
    float leftAhead = 0, rightAhead = 0, lowestHead = 10;
    for (int i = 0; i < 90; ++i) {
        step();
        // The lead is measured along z, the way the figure faces. In 90 frames, or 1.5 s, both
        // feet must get more than 0.25 ahead at some time; a frozen stride would satisfy one of
        // the two limits but not both.
        float l = a->boneTransform(iw::HumanBone::LeftFoot)->position().z;
        float r = a->boneTransform(iw::HumanBone::RightFoot)->position().z;
        leftAhead = std::max(leftAhead, l - r);
        rightAhead = std::max(rightAhead, r - l);
        lowestHead = std::min(lowestHead, a->boneTransform(iw::HumanBone::Head)->position().y);
    }
    EXPECT_GT(leftAhead, 0.25f);
    EXPECT_GT(rightAhead, 0.25f);
    EXPECT_GT(lowestHead, 1.45f);  // upright
}

}  // namespace
}  // namespace art
