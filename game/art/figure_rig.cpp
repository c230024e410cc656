/*
 * Builds an animated figure under one root object. makeFigure loads the skeleton, creates the bone
 * objects, hangs the skinned body on the root and, for a soldier, a rifle on the right hand, and
 * adds the Animator last, once the bones exist. Body and rifle get their meshes by name through
 * KitMesh. If a service or the skeleton is missing, the root comes back bare and the log holds the
 * reason.
 */
#include "game/art/figure_rig.h"

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/anim/skeleton_objects.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/scene/asset_store.h"
#include "game/art/figure_animation.h"
#include "game/art/mesh_kit.h"

#include <algorithm>
#include <string>

namespace art {

namespace {

using iw::HumanBone;
using iw::Vec3;

struct PartOnBone {
    const char* part;  // kit part name: "Soldier/<part>/<side>"
    HumanBone bone;
    Vec3 offset{0};
    Vec3 euler{0};
};

// Held in the right hand, the barrel along the forearm.
constexpr PartOnBone kRifle = {"Rifle", HumanBone::RightHand, {0, 0.02f, 0.02f}, {90, 0, 0}};

// These words must match the side names in the mesh kit's table, as they end the mesh names built
// here.
const char* sideName(Side side) {
    switch (side) {
        case Side::Friend: return "Friend";
        case Side::Foe: return "Foe";
        case Side::Neutral: return "Neutral";
    }
    return "Friend";
}

// The body's bones are those of the skeleton it was modelled on, found by name among the
// figure's bone objects (a bone the loaded skeleton lacks holds its vertices in place).
void addBody(iw::Scene& scene, iw::SceneObject& root, FigureKind kind, const std::string& mesh,
             const std::vector<iw::SceneObject*>& boneObjects) {
    iw::SceneObject& o = scene.createObject(mesh, &root);
    // KitMesh::onCreate reads `mesh` and looks for a MeshFilter, so the object is switched on only
    // once the filter is there and the name is set.
    o.setActive(false);
    o.addComponent<iw::MeshFilter>();
    auto& skin = o.addComponent<iw::SkinnedMeshRenderer>();
    o.addComponent<KitMesh>().mesh = mesh;
    iw::Skeleton modelled = kind == FigureKind::Soldier ? soldierSkeleton() : robotSkeleton();
    for (const auto& bone : modelled.bones) {
        auto found = std::find_if(boneObjects.begin(), boneObjects.end(),
                                  [&](const iw::SceneObject* b) { return b->name == bone.name; });
        // One entry per modelled bone, null when missing, so that entry i stays modelled bone i;
        // skipping one would shift those after it.
        skin.bones.emplace_back(found == boneObjects.end() ? nullptr : &(*found)->transform());
    }
    o.setActive(true);
}

void addPart(iw::Scene& scene, iw::SceneObject& bone, const std::string& mesh, const PartOnBone& p) {
    iw::SceneObject& o = scene.createObject(mesh, &bone);
    o.setActive(false);
    o.addComponent<iw::MeshFilter>();
    o.addComponent<iw::MeshRenderer>();
    o.addComponent<KitMesh>().mesh = mesh;
    // Offset and angles are relative to the bone, the part's parent, so the part follows it
    // rigidly.
    o.transform().setLocalPosition(p.offset);
    o.transform().setLocalEulerAngles(p.euler);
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
    // Either message keeps the load below from running, so a null `store` is not used; with both
    // services missing, this message is the one logged.
    if (!world.service<iw::AnimationSystem>()) error = "no animation service";
    std::shared_ptr<iw::Skeleton> skeleton;
    if (error.empty()) skeleton = store->get<iw::Skeleton>(skeletonPath(kind), &error);
    if (!skeleton) {
        world.log().error(iw::str("Figure ", kindName, ": no skeleton (", error, ")"));
        return root;
    }
    std::vector<iw::SceneObject*> bones = iw::createBoneObjects(root, *skeleton);
    addBody(scene, root, kind, iw::str(kindName, "/Body/", sideName(side)), bones);
    // The index found also serves for `bones`; it is negative when the skeleton has no such bone,
    // and the soldier then goes without a rifle.
    if (int hand = skeleton->find(kRifle.bone); kind == FigureKind::Soldier && hand >= 0)
        addPart(scene, *bones[size_t(hand)], iw::str(kindName, "/", kRifle.part, "/", sideName(side)), kRifle);
    auto& animator = root.addComponent<iw::Animator>();
    animator.setSkeleton(skeleton);
    animator.loadController(controller);
    return root;
}

}  // namespace art
