/*
 * Builds the soldier's figure when the component is created, strips the rifle from its right hand
 * and, if asked, fits a ragdoll to its bones from a table of limbs. Bones are found through the
 * figure's animator, so a figure without one keeps its rifle and gets no ragdoll. StatesManager
 * later collects the bodies made here and releases them when the soldier dies.
 */
#include "game/shooter/soldier_model.h"

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "game/art/figure_rig.h"
#include "game/naval/layers.h"

#include <map>

namespace MTP {

namespace {

using iw::HumanBone;

enum class Shape { Box, Sphere, Capsule };

// One limb of the ragdoll: its bone, its collider in the bone's space, its mass and the limb
// it hangs from (the joint sits at the bone's own origin).
struct Limb {
    HumanBone bone;
    Shape shape;
    iw::Vec3 center;
    iw::Vec3 size;  // box: size; sphere: radius in x; capsule: radius in x, height in y
    float mass;     // kilograms
    HumanBone parent;
    float twist, swing;  // joint limits, degrees
};

// A parent must stand above its children, because buildRagdoll joins a limb to a body it has
// already made. Hips names itself as parent, which marks the root and gives it no joint. Centres
// are offsets from the bone's origin: the head sphere, radius 0.12 at height 0.12, reaches from
// the bone up to 0.24.
constexpr Limb kLimbs[] = {
    {HumanBone::Hips, Shape::Box, {0, 0.06f, 0}, {0.32f, 0.24f, 0.2f}, 10, HumanBone::Hips, 0, 0},
    {HumanBone::Chest, Shape::Box, {0, 0.14f, 0}, {0.36f, 0.3f, 0.22f}, 10, HumanBone::Hips, 20, 30},
    {HumanBone::Head, Shape::Sphere, {0, 0.12f, 0}, {0.12f, 0, 0}, 4, HumanBone::Chest, 30, 40},
    {HumanBone::RightUpperArm, Shape::Capsule, {0, -0.14f, 0}, {0.05f, 0.34f, 0}, 2, HumanBone::Chest, 30, 70},
    {HumanBone::LeftUpperArm, Shape::Capsule, {0, -0.14f, 0}, {0.05f, 0.34f, 0}, 2, HumanBone::Chest, 30, 70},
    {HumanBone::RightLowerArm, Shape::Capsule, {0, -0.15f, 0}, {0.045f, 0.34f, 0}, 1.5f, HumanBone::RightUpperArm, 20, 60},
    {HumanBone::LeftLowerArm, Shape::Capsule, {0, -0.15f, 0}, {0.045f, 0.34f, 0}, 1.5f, HumanBone::LeftUpperArm, 20, 60},
    {HumanBone::RightUpperLeg, Shape::Capsule, {0, -0.22f, 0}, {0.07f, 0.46f, 0}, 7, HumanBone::Hips, 20, 50},
    {HumanBone::LeftUpperLeg, Shape::Capsule, {0, -0.22f, 0}, {0.07f, 0.46f, 0}, 7, HumanBone::Hips, 20, 50},
    {HumanBone::RightLowerLeg, Shape::Capsule, {0, -0.22f, 0}, {0.06f, 0.46f, 0}, 4, HumanBone::RightUpperLeg, 10, 60},
    {HumanBone::LeftLowerLeg, Shape::Capsule, {0, -0.22f, 0}, {0.06f, 0.46f, 0}, 4, HumanBone::LeftUpperLeg, 10, 60},
};

iw::Collider& addCollider(iw::SceneObject& o, const Limb& limb) {
    switch (limb.shape) {
        case Shape::Box: {
            auto& c = o.addComponent<iw::BoxCollider>();
            c.center = limb.center;
            c.size = limb.size;
            return c;
        }
        case Shape::Sphere: {
            auto& c = o.addComponent<iw::SphereCollider>();
            c.center = limb.center;
            c.radius = limb.size.x;
            return c;
        }
        // The capsule is built after the switch, so the function returns a collider on every path.
        case Shape::Capsule: break;
    }
    auto& c = o.addComponent<iw::CapsuleCollider>();
    c.center = limb.center;
    c.radius = limb.size.x;
    c.height = limb.size.y;
    return c;
}

}  // namespace

void SoldierModel::describe(iw::TypeBuilder& t) {
    t.field("side", &SoldierModel::side)
        .field("controller", &SoldierModel::controller)
        .field("ragdoll", &SoldierModel::ragdoll);
}

void SoldierModel::onCreate() {
    // Any text other than exactly "Foe" makes a friend.
    const art::Side s = side == "Foe" ? art::Side::Foe : art::Side::Friend;
    iw::SceneObject& figure = art::makeFigure(scene(), art::FigureKind::Soldier, s, controller, &object());
    removeKitRifle(figure);
    if (ragdoll) buildRagdoll(figure);
}

void SoldierModel::removeKitRifle(iw::SceneObject& figure) {
    auto* anim = figure.getComponent<iw::Animator>();
    iw::Transform* hand = anim ? anim->boneTransform(HumanBone::RightHand) : nullptr;
    if (!hand) return;
    // Looks at the hand's direct children alone and matches on the part's name, so a renamed kit
    // part would stay in the hand.
    for (iw::SceneObject* part : hand->object().children())
        if (part->name.find("/Rifle/") != std::string::npos) iw::destroy(*part);
}

void SoldierModel::buildRagdoll(iw::SceneObject& figure) {
    auto* anim = figure.getComponent<iw::Animator>();
    if (!anim) return;
    std::map<HumanBone, iw::RigidBody*> bodies;
    for (const Limb& limb : kLimbs) {
        iw::Transform* bone = anim->boneTransform(limb.bone);
        // A missing bone costs its own limb and the joints of its children: without Chest, the
        // head and upper arms still get bodies but hang from nothing.
        if (!bone) continue;
        iw::SceneObject& o = bone->object();
        // StatesManager leaves this layer out of its ground probe and turns off its collisions
        // with the player layer, so the limbs neither count as floor nor push the soldier's own
        // collider.
        o.layer = layers::kRagdoll;
        addCollider(o, limb).isTrigger = true;
        auto& body = o.addComponent<iw::RigidBody>();
        body.mass = limb.mass;
        // Kinematic bodies follow the animated bones; StatesManager::Die clears this flag and the
        // trigger flag to let the limbs fall.
        body.isKinematic = true;
        body.drag = 0.2f;
        body.angularDrag = 2;
        bodies[limb.bone] = &body;
        auto parent = bodies.find(limb.parent);
        if (limb.parent == limb.bone || parent == bodies.end()) continue;
        auto& joint = o.addComponent<iw::CharacterJoint>();
        joint.connectedBody = parent->second;
        // Twist turns about up, the axis along which the table offsets the colliders, within plus
        // or minus the limit: the head turns from -30 to 30 degrees and swings by up to 40.
        joint.axis = iw::axis::up;
        joint.swingAxis = iw::axis::right;
        joint.lowTwistLimit = -limb.twist;
        joint.highTwistLimit = limb.twist;
        joint.swing1Limit = limb.swing;
        joint.swing2Limit = limb.swing;
    }
}

}  // namespace MTP
