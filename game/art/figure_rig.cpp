#include "game/art/figure_rig.h"

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/anim/skeleton_objects.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/renderer.h"
#include "engine/scene/asset_store.h"
#include "game/art/mesh_kit.h"

#include <string>

namespace art {

namespace {

using iw::HumanBone;
using iw::Vec3;

struct PartOnBone {
    const char* part;  // kit part name: "Soldier/<part>/<side>"
    HumanBone bone;
    bool mirrored;
    Vec3 offset{0};
    Vec3 euler{0};
};

constexpr PartOnBone kSoldierParts[] = {
    {"Torso", HumanBone::Spine, false},
    {"Head", HumanBone::Head, false},
    {"UpperArm", HumanBone::RightUpperArm, false},
    {"UpperArm", HumanBone::LeftUpperArm, true},
    {"Forearm", HumanBone::RightLowerArm, false},
    {"Forearm", HumanBone::LeftLowerArm, true},
    {"Thigh", HumanBone::RightUpperLeg, false},
    {"Thigh", HumanBone::LeftUpperLeg, true},
    {"Shin", HumanBone::RightLowerLeg, false},
    {"Shin", HumanBone::LeftLowerLeg, true},
    // Held in the right hand, the barrel along the forearm.
    {"Rifle", HumanBone::RightHand, false, {0, 0.02f, 0.02f}, {90, 0, 0}},
};

constexpr PartOnBone kRobotParts[] = {
    {"Torso", HumanBone::Spine, false},
    {"Head", HumanBone::Head, false},
    {"Arm", HumanBone::RightUpperArm, false},
    {"Arm", HumanBone::LeftUpperArm, true},
    {"Thigh", HumanBone::RightUpperLeg, false},
    {"Thigh", HumanBone::LeftUpperLeg, true},
    {"Shin", HumanBone::RightLowerLeg, false},
    {"Shin", HumanBone::LeftLowerLeg, true},
    {"Foot", HumanBone::RightFoot, false},
    {"Foot", HumanBone::LeftFoot, true},
};

const char* sideName(Side side) {
    switch (side) {
        case Side::Friend: return "Friend";
        case Side::Foe: return "Foe";
        case Side::Neutral: return "Neutral";
    }
    return "Friend";
}

void addPart(iw::Scene& scene, iw::SceneObject& bone, const std::string& mesh, const PartOnBone& p) {
    iw::SceneObject& o = scene.createObject(mesh, &bone);
    o.setActive(false);
    o.addComponent<iw::MeshFilter>();
    o.addComponent<iw::MeshRenderer>();
    o.addComponent<KitMesh>().mesh = mesh;
    o.transform().setLocalPosition(p.offset);
    o.transform().setLocalEulerAngles(p.euler);
    if (p.mirrored) o.transform().setLocalScale({-1, 1, 1});
    o.setActive(true);
}

}  // namespace

std::string_view skeletonPath(FigureKind kind) {
    return kind == FigureKind::Soldier ? "anim/skeletons/soldier.json" : "anim/skeletons/robot.json";
}

iw::SceneObject& makeFigure(iw::Scene& scene, FigureKind kind, Side side, std::string_view controller,
                            iw::SceneObject* parent) {
    const char* kindName = kind == FigureKind::Soldier ? "Soldier" : "Robot";
    iw::SceneObject& root = scene.createObject(std::string(kindName) + " Figure", parent);
    iw::World& world = scene.world();
    auto* store = world.service<iw::AssetStore>();
    std::string error = store ? "" : "no asset store";
    if (!world.service<iw::AnimationSystem>()) error = "no animation service";
    std::shared_ptr<iw::Skeleton> skeleton;
    if (error.empty()) skeleton = store->get<iw::Skeleton>(skeletonPath(kind), &error);
    if (!skeleton) {
        world.log().error(iw::str("Figure ", kindName, ": no skeleton (", error, ")"));
        return root;
    }
    std::vector<iw::SceneObject*> bones = iw::createBoneObjects(root, *skeleton);
    auto parts = kind == FigureKind::Soldier ? std::span<const PartOnBone>(kSoldierParts)
                                             : std::span<const PartOnBone>(kRobotParts);
    for (const PartOnBone& p : parts) {
        int b = skeleton->find(p.bone);
        if (b < 0) continue;
        addPart(scene, *bones[size_t(b)], iw::str(kindName, "/", p.part, "/", sideName(side)), p);
    }
    auto& animator = root.addComponent<iw::Animator>();
    animator.setSkeleton(skeleton);
    animator.loadController(controller);
    return root;
}

}  // namespace art
