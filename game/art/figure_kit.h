// Generated figures in parts, so that animation can turn each part about its joint: the
// walking combat robot a warship turns into, and the soldier on foot. Each part's origin is
// its joint (a thigh at the hip, a shin at the knee) and it hangs down along -y or, for the
// torso and head, stands up along +y; figures look along +z. The rest pose places the parts
// at their joints, with left-hand parts mirrored; the assembled figure is that pose.
// Friends wear round shoulder plates and round helmets, foes pointed ones.
#pragma once

#include "engine/render/mesh.h"
#include "game/art/palette.h"

#include <span>

namespace art {

enum class RobotPart { Torso, Head, Arm, Thigh, Shin, Foot };
enum class SoldierPart { Torso, Head, UpperArm, Forearm, Thigh, Shin, Rifle };

template <class Part>
struct PartPlacement {
    Part part;
    iw::Vec3 joint;     // in the figure's space, metres
    bool mirrored;      // a left-hand part: the right-hand one mirrored across x = 0
};

iw::Mesh robotPart(RobotPart part, Side side);
std::span<const PartPlacement<RobotPart>> robotRestPose();
iw::Mesh robot(Side side);  // about 6 m tall

iw::Mesh soldierPart(SoldierPart part, Side side);
std::span<const PartPlacement<SoldierPart>> soldierRestPose();
iw::Mesh soldier(Side side);  // about 1.8 m tall

}  // namespace art
