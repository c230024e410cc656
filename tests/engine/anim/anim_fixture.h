// The animation fixture: a world with the animation service and an asset store over a fresh
// folder that each test fills with its own controller and clip files, and a small humanoid
// (hips, spine, chest, neck, head, a right arm, two legs) to pose.
#pragma once

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/anim/skeleton_objects.h"
#include "engine/core/scene_object.h"
#include "engine/scene/asset_store.h"
#include "tests/support/game_world.h"

#include <fstream>

namespace iw::test {

inline std::shared_ptr<Skeleton> smallHumanoid() {
    auto s = std::make_shared<Skeleton>();
    auto add = [&](const char* name, int parent, Vec3 pos, HumanBone h) {
        s->human[size_t(h)] = int(s->bones.size());
        s->bones.push_back({name, parent, pos, identity()});
    };
    add("Hips", -1, {0, 1, 0}, HumanBone::Hips);
    add("Spine", 0, {0, 0.1f, 0}, HumanBone::Spine);
    add("Chest", 1, {0, 0.2f, 0}, HumanBone::Chest);
    add("Neck", 2, {0, 0.2f, 0}, HumanBone::Neck);
    add("Head", 3, {0, 0.1f, 0}, HumanBone::Head);
    add("RightUpperArm", 2, {0.2f, 0.15f, 0}, HumanBone::RightUpperArm);
    add("RightLowerArm", 5, {0.3f, 0, 0}, HumanBone::RightLowerArm);
    add("RightHand", 6, {0.25f, 0, 0}, HumanBone::RightHand);
    add("LeftUpperLeg", 0, {-0.1f, -0.05f, 0}, HumanBone::LeftUpperLeg);
    add("LeftLowerLeg", 8, {0, -0.45f, 0}, HumanBone::LeftLowerLeg);
    add("LeftFoot", 9, {0, -0.45f, 0}, HumanBone::LeftFoot);
    return s;
}

// Clips for tests: "Idle" (arm level), "Raise" (arm 90 degrees about z, spine 30 about y),
// "Walk" (2 s, 3 m of root motion, footstep events), "Death" (not looping, an event at its end).
inline const char* kClips = R"({"clips": [
  {"name": "Idle", "length": 1, "tracks": [
     {"bone": "RightUpperArm", "rotation": {"times": [0, 1], "values": [[0, 0, 0], [0, 0, 0]]}}]},
  {"name": "Raise", "length": 1, "tracks": [
     {"bone": "RightUpperArm", "rotation": {"times": [0, 1], "values": [[0, 0, 90], [0, 0, 90]]}},
     {"bone": "Spine", "rotation": {"times": [0], "values": [[0, 30, 0]]}}]},
  {"name": "Walk", "length": 2, "tracks": [
     {"bone": "Spine", "rotation": {"times": [0, 2], "values": [[0, 0, 0], [0, 0, 0]]}}],
     "root": {"position": {"times": [0, 2], "values": [[0, 0, 0], [0, 0, 3]]}},
     "events": [{"time": 0.5, "function": "Step", "argument": "left"},
                {"time": 1.5, "function": "Step", "argument": "right"}]},
  {"name": "Death", "length": 1, "loop": false, "tracks": [
     {"bone": "Hips", "rotation": {"times": [0, 1], "values": [[0, 0, 0], [90, 0, 0]]}}],
     "events": [{"time": 1, "function": "Dead"}]}
]})";

class AnimWorld : public TestWorld {
protected:
    AnimWorld() : folder(freshFolder()) {
        world.addService(std::make_unique<AnimationSystem>());
        std::filesystem::create_directories(folder / "anim" / "clips");
        store = &world.addService(std::make_unique<AssetStore>(folder));
        registerAnimAssets(*store);
        write("anim/clips/test.json", kClips);
        skeleton = smallHumanoid();
    }

    void write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories((folder / path).parent_path());
        std::ofstream(folder / path) << text;
    }

    std::shared_ptr<AnimatorController> controller(const std::string& name, std::string* error = nullptr) {
        return store->get<AnimatorController>("anim/" + name + ".json", error);
    }

    // A figure: the animated object with the model's bones below it.
    Animator& figure(const std::string& controllerName, SceneObject** root = nullptr) {
        SceneObject& o = make("Figure");
        createBoneObjects(o, *skeleton);
        Animator& a = o.addComponent<Animator>();
        a.setSkeleton(skeleton);
        std::string error;
        auto c = controller(controllerName, &error);
        EXPECT_TRUE(c) << error;
        a.setController(c);
        if (root) *root = &o;
        return a;
    }

    // Lines of the log that contain the text.
    int logged(std::string_view part) {
        int n = 0;
        for (const auto& l : world.log().lines()) n += l.text.find(part) != std::string::npos;
        return n;
    }

    Quat boneRotation(Animator& a, HumanBone b) { return a.boneTransform(b)->localRotation(); }

    ~AnimWorld() override {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    std::filesystem::path folder;
    AssetStore* store = nullptr;
    std::shared_ptr<Skeleton> skeleton;
};

inline float degreesBetween(Quat a, Quat b) {
    float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
    return glm::degrees(2 * std::acos(d));
}

}  // namespace iw::test
