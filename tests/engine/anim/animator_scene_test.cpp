/*
 * Loads a figure from scene text and checks that its Animator finds its skeleton, controller and
 * bones and poses them. The fixture registers the Animator type and writes the asset files first;
 * loaded() then builds the scene and makes it the world's current one. The second test copies the
 * figure and gives its skeleton and controller to another animator, to see that an animator drives
 * the bones below its own object.
 */
#include "engine/scene/scene_file.h"
#include "tests/engine/anim/anim_fixture.h"

namespace iw {
namespace {

constexpr const char* kSkeletonFile = R"({"bones": [
  {"name": "Hips", "human": "Hips", "position": [0, 1, 0]},
  {"name": "RightUpperArm", "parent": "Hips", "human": "RightUpperArm", "position": [0.2, 0.4, 0]}]})";

constexpr const char* kController = R"({"clips": "anim/clips/test.json", "parameters": [],
  "layers": [{"name": "Base", "states": [{"name": "Up", "clip": "Raise"}]}]})";

// A figure as a scene file gives it: the animator's assets by path, its bones as children.
constexpr const char* kScene = R"({"objects": [
  {"name": "Figure", "components": [{"type": "Animator", "fields": {
      "controller": "anim/Up.json", "skeleton": "anim/skeletons/small.json"}}],
   "children": [{"name": "Model", "children": [{"name": "Hips", "transform": {"position": [0, 1, 0]},
       "children": [{"name": "RightUpperArm", "transform": {"position": [0.2, 0.4, 0]}}]}]}]}]})";

class AnimatorSceneTest : public test::AnimWorld {
protected:
    AnimatorSceneTest() {
        // The scene text names its component by type, so Animator must be registered before the
        // text is loaded.
        world.types().add<Animator>();
        write("anim/skeletons/small.json", kSkeletonFile);
        write("anim/Up.json", kController);
    }
    Animator& loaded() {
        LoadResult r = loadSceneText(world, kScene, "scenes/figure.json");
        EXPECT_EQ(r.error, "");
        world.replaceScene(std::move(r.scene));
        return *world.scene().findFirst<Animator>();
    }
};

TEST_F(AnimatorSceneTest, AnAnimatorFromASceneFilePosesItsBones) {
    Animator& a = loaded();
    ASSERT_TRUE(a.controller());
    EXPECT_EQ(a.controller()->name, "Up");
    ASSERT_NE(a.boneTransform(HumanBone::RightUpperArm), nullptr);
    EXPECT_EQ(a.boneTransform(HumanBone::RightUpperArm)->object().name, "RightUpperArm");
    step();
    // The state Up plays the Raise clip, which holds the arm at 90 degrees about z from its first
    // key on.
    EXPECT_LT(test::degreesBetween(boneRotation(a, HumanBone::RightUpperArm), fromEuler({0, 0, 90})), 0.01f);
}

TEST_F(AnimatorSceneTest, AClonePosesItsOwnBonesAndACopiedSkeletonFindsTheNewOnes) {
    Animator& a = loaded();
    SceneObject& copy = world.scene().instantiate(a.object());
    auto* b = copy.getComponent<Animator>();
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b->boneTransform(HumanBone::Hips), a.boneTransform(HumanBone::Hips));
    // Two parents up from the copy's Hips, past Model, stands the copy itself and not the original
    // figure.
    EXPECT_EQ(&b->boneTransform(HumanBone::Hips)->object().parent()->parent()->transform(), &copy.transform());

    // The soldier's way: an animator on a parent takes the model's skeleton and controller.
    SceneObject& holder = make("Holder");
    SceneObject& model = world.scene().instantiate(a.object(), &holder);
    Animator& own = holder.addComponent<Animator>();
    own.setSkeleton(model.getComponent<Animator>()->skeleton());
    own.setController(model.getComponent<Animator>()->controller());
    // The model's own animator goes before the step, so the pose checked below has to come from
    // the one on the holder.
    world.destroy(*model.getComponent<Animator>());
    step();
    // RightUpperArm has Hips, Model and the copied figure above it, so the third parent is the
    // model.
    EXPECT_EQ(own.boneTransform(HumanBone::RightUpperArm)->object().parent()->parent()->parent(), &model);
    EXPECT_LT(test::degreesBetween(own.boneTransform(HumanBone::RightUpperArm)->localRotation(), fromEuler({0, 0, 90})), 0.01f);
}

}  // namespace
}  // namespace iw
