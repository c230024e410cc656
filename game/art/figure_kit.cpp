/*
 * Builds the robot and the soldier out of rigid parts, either one at a time or put together in the
 * rest pose. Two build functions model the parts in right-hand form, each around an origin that
 * the pose tables then place in the figure. The tables also say which placements are mirrored into
 * left-hand ones. Single parts and whole figures share the build functions, so a part placed by
 * its table entry falls where the whole figure has it.
 */
#include "game/art/figure_kit.h"

#include "game/art/mesh_builder.h"
#include "game/art/ship_kit.h"

#include <glm/gtc/matrix_transform.hpp>

namespace art {

namespace {

constexpr PartPlacement<RobotPart> kRobotPose[] = {
    {RobotPart::Torso, {0, 2.7f, 0}, false},    {RobotPart::Head, {0, 4.85f, 0}, false},
    {RobotPart::Arm, {1.55f, 4.35f, 0}, false}, {RobotPart::Arm, {-1.55f, 4.35f, 0}, true},
    {RobotPart::Thigh, {0.6f, 2.7f, 0}, false}, {RobotPart::Thigh, {-0.6f, 2.7f, 0}, true},
    {RobotPart::Shin, {0.6f, 1.4f, 0}, false},  {RobotPart::Shin, {-0.6f, 1.4f, 0}, true},
    {RobotPart::Foot, {0.6f, 0.25f, 0}, false}, {RobotPart::Foot, {-0.6f, 0.25f, 0}, true},
};

// Arm joints go from x 0.22 to 0.24 because the upper arm's box sits 0.02 outside its joint, which
// lines it up with the forearm.
constexpr PartPlacement<SoldierPart> kSoldierPose[] = {
    {SoldierPart::Torso, {0, 0.98f, 0}, false},      {SoldierPart::Head, {0, 1.5f, 0}, false},
    {SoldierPart::UpperArm, {0.22f, 1.44f, 0}, false}, {SoldierPart::UpperArm, {-0.22f, 1.44f, 0}, true},
    {SoldierPart::Forearm, {0.24f, 1.16f, 0}, false}, {SoldierPart::Forearm, {-0.24f, 1.16f, 0}, true},
    {SoldierPart::Thigh, {0.1f, 0.96f, 0}, false},   {SoldierPart::Thigh, {-0.1f, 0.96f, 0}, true},
    {SoldierPart::Shin, {0.1f, 0.52f, 0}, false},    {SoldierPart::Shin, {-0.1f, 0.52f, 0}, true},
    {SoldierPart::Rifle, {0.18f, 1.12f, 0.18f}, false},
};

// The right-hand shoulder's plate: a rounded cap for friends, a spike for foes.
void shoulderPlate(MeshBuilder& b, Side side, Vec3 at, float size, Color c) {
    Quat outward = iw::angleAxis(-90, iw::axis::forward);  // +y onto +x
    if (side == Side::Foe)
        b.prism(at, size * 0.6f, size * 1.1f, 4, c, 0, outward);
    else
        b.prism(at, size * 0.6f, size * 0.45f, 10, c, 0.7f, outward);
}

// Sets no transform, so the caller decides where the part ends up. A value without a case adds
// nothing.
void buildRobotPart(MeshBuilder& b, RobotPart part, Side side) {
    SideColors sc = colorsOf(side);
    switch (part) {
    case RobotPart::Torso:
        // The origin is the underside of the hips: placed at 2.7, they span 2.7 to 3.2 and the
        // chest 3.2 to 4.7.
        b.box({0, 0.25f, 0}, {1.5f, 0.5f, 1.1f}, palette::darkSteel);       // hips
        b.box({0, 1.25f, 0}, {2.5f, 1.5f, 1.5f}, sc.hull);                  // chest
        b.box({0, 1.45f, 0.78f}, {1.2f, 0.5f, 0.1f}, palette::glass);        // cockpit
        b.box({0, 1.9f, -0.85f}, {1.6f, 0.6f, 0.4f}, palette::darkSteel);    // engine pack
        for (float x : {-1.0f, 1.0f}) b.box({x * 0.9f, 0.8f, 0}, {0.5f, 0.25f, 1.55f}, sc.main);
        addRoofPlate(b, side, {0, 2.0f, 0.1f}, 0.9f, sc.main);
        return;
    case RobotPart::Head:
        b.box({0, 0.35f, 0}, {0.8f, 0.6f, 0.85f}, sc.hull);
        b.box({0, 0.4f, 0.45f}, {0.6f, 0.16f, 0.06f}, palette::glass);
        b.box({0.3f, 0.9f, -0.2f}, {0.06f, 0.5f, 0.06f}, palette::darkSteel);
        addSideMark(b, side, {0.3f, 1.25f, -0.2f}, 0.22f);
        return;
    case RobotPart::Arm:
        // The offset points outwards on both sides: the plate sits at x 1.8, or -1.8 once
        // mirrored.
        shoulderPlate(b, side, {0.25f, 0, 0}, 0.8f, sc.main);
        b.box({0, -0.6f, 0}, {0.55f, 1.2f, 0.55f}, palette::darkSteel);     // upper arm
        // The arm is one rigid part, so the housing cannot turn at the elbow. Its top at -1.15
        // overlaps the upper arm, which ends at -1.2.
        b.box({0, -1.55f, 0.25f}, {0.7f, 0.8f, 1.3f}, sc.hull);              // gun housing
        for (float x : {-0.15f, 0.15f})
            b.prism({x, -1.55f, 0.85f}, 0.09f, 1.0f, 6, palette::darkSteel, 0.85f, alongZ());
        return;
    case RobotPart::Thigh:
        b.box({0, -0.65f, 0}, {0.7f, 1.3f, 0.8f}, sc.hull);
        b.box({0.37f, -0.6f, 0}, {0.06f, 0.7f, 0.5f}, sc.main);
        return;
    case RobotPart::Shin:
        b.box({0, -0.6f, 0}, {0.6f, 1.2f, 0.7f}, palette::darkSteel);
        b.box({0, -0.35f, 0.37f}, {0.5f, 0.6f, 0.08f}, sc.hull);             // knee guard
        return;
    case RobotPart::Foot:
        // The top slopes from 0.1 at the heel to 0 at the toe, which reaches further from the
        // ankle, 0.8 against 0.5.
        b.block({Vec3{-0.4f, -0.25f, -0.5f}, {0.4f, -0.25f, -0.5f}, {-0.35f, 0.1f, -0.45f},
                 {0.35f, 0.1f, -0.45f}, {-0.4f, -0.25f, 0.8f}, {0.4f, -0.25f, 0.8f},
                 {-0.3f, 0.0f, 0.55f}, {0.3f, 0.0f, 0.55f}},
                palette::darkSteel);
        return;
    }
}

void buildSoldierPart(MeshBuilder& b, SoldierPart part, Side side) {
    SideColors sc = colorsOf(side);
    Color trousers = sc.hull;
    switch (part) {
    case SoldierPart::Torso:
        b.box({0, 0.04f, 0}, {0.34f, 0.14f, 0.2f}, trousers);               // pelvis
        b.box({0, 0.3f, 0}, {0.4f, 0.42f, 0.24f}, sc.main);                 // chest
        b.box({0, 0.3f, -0.16f}, {0.28f, 0.32f, 0.1f}, palette::darkSteel);  // pack
        b.box({0, 0.47f, 0}, {0.1f, 0.06f, 0.1f}, palette::skin);           // neck
        return;
    case SoldierPart::Head:
        b.box({0, 0.13f, 0.01f}, {0.18f, 0.22f, 0.2f}, palette::skin);
        if (side == Side::Foe)
            b.prism({0, 0.2f, 0}, 0.15f, 0.17f, 4, sc.accent, 0);   // a pointed helmet
        else
            b.prism({0, 0.2f, 0}, 0.14f, 0.12f, 10, sc.accent, 0.6f);  // a round one
        return;
    case SoldierPart::UpperArm:
        b.box({0.02f, -0.14f, 0}, {0.1f, 0.3f, 0.11f}, sc.main);
        return;
    case SoldierPart::Forearm:
        b.box({0, -0.12f, 0}, {0.09f, 0.26f, 0.1f}, sc.main);
        // The hand begins at -0.25, exactly where the sleeve ends.
        b.box({0, -0.29f, 0}, {0.08f, 0.08f, 0.08f}, palette::skin);
        return;
    case SoldierPart::Thigh:
        b.box({0, -0.22f, 0}, {0.14f, 0.44f, 0.16f}, trousers);
        return;
    case SoldierPart::Shin:
        b.box({0, -0.2f, 0}, {0.12f, 0.4f, 0.14f}, trousers);
        // The boot is part of the shin, so it has no ankle to turn. The 0.04 shift puts the toe
        // 0.17 ahead of the joint and the heel 0.09 behind.
        b.box({0, -0.44f, 0.04f}, {0.13f, 0.08f, 0.26f}, palette::boots);
        return;
    case SoldierPart::Rifle:
        b.box({0, 0, 0.1f}, {0.05f, 0.09f, 0.55f}, palette::darkSteel);
        b.box({0, -0.07f, 0.02f}, {0.04f, 0.14f, 0.05f}, palette::darkSteel);  // magazine
        b.prism({0, 0.01f, 0.35f}, 0.015f, 0.3f, 6, palette::darkSteel, 1, alongZ());
        // The stock reaches forward to z -0.15 and the gun's body back to -0.175, so they overlap
        // and leave no gap.
        b.box({0, -0.03f, -0.25f}, {0.05f, 0.11f, 0.2f}, palette::wood);
        return;
    }
}

template <class Part, class Build>
iw::Mesh assemble(std::span<const PartPlacement<Part>> pose, Side side, Build&& build) {
    MeshBuilder all;
    for (const auto& p : pose) {
        MeshBuilder part;
        build(part, p.part, side);
        // The mirror acts first, in the part's own space, and the move second: x 0.25 in the left
        // arm becomes -0.25, then -1.55 - 0.25 = -1.8. The other way round would flip the joint
        // back to the right.
        Mat4 m = glm::translate(Mat4(1), p.joint);
        if (p.mirrored) m = glm::scale(m, Vec3(-1, 1, 1));
        // Set anew before each add(), so that one part's placement does not carry over to the
        // next.
        all.setTransform(m);
        all.add(part);
    }
    return all.build();
}

template <class Part, class Build>
iw::Mesh single(Part part, Side side, Build&& build) {
    MeshBuilder b;
    build(b, part, side);
    return b.build();
}

}  // namespace

// The mesh is in right-hand form around its joint; for a left limb the caller has to apply the
// placement's mirroring.
iw::Mesh robotPart(RobotPart part, Side side) { return single(part, side, buildRobotPart); }

// The table has static storage, so the span stays valid for the whole run.
std::span<const PartPlacement<RobotPart>> robotRestPose() { return kRobotPose; }

// Passes the span, not the table itself, because the template can deduce Part from a std::span but
// not from a plain array.
iw::Mesh robot(Side side) { return assemble(robotRestPose(), side, buildRobotPart); }

iw::Mesh soldierPart(SoldierPart part, Side side) { return single(part, side, buildSoldierPart); }

std::span<const PartPlacement<SoldierPart>> soldierRestPose() { return kSoldierPose; }

iw::Mesh soldier(Side side) { return assemble(soldierRestPose(), side, buildSoldierPart); }

}  // namespace art
