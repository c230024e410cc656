// A figure's skeleton: named bones in parent-first order with their rest pose, and the
// humanoid bone table that game code looks bones up by. The bones themselves are scene
// objects found by name below the animated object, so a weapon can hang from a hand.
#pragma once

#include "engine/core/math.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace iw {

enum class HumanBone {
    Hips, Spine, Chest, Neck, Head,
    LeftShoulder, RightShoulder, LeftUpperArm, RightUpperArm, LeftLowerArm, RightLowerArm,
    LeftHand, RightHand,
    LeftUpperLeg, RightUpperLeg, LeftLowerLeg, RightLowerLeg, LeftFoot, RightFoot,
    LeftToes, RightToes, LeftEye, RightEye,
    Count
};
constexpr int kHumanBoneCount = int(HumanBone::Count);

// "Hips", "LeftUpperArm" ...; the names skeleton files use.
std::string_view humanBoneName(HumanBone bone);
// False when the name is no humanoid bone.
bool humanBoneFromName(std::string_view name, HumanBone& out);

struct Skeleton {
    static const char* assetKind() { return "Skeleton"; }

    struct Bone {
        std::string name;
        int parent = -1;  // index of an earlier bone, or -1 for a root of the skeleton
        Vec3 restPosition{0};
        Quat restRotation = identity();
    };
    std::vector<Bone> bones;
    std::array<int, kHumanBoneCount> human;  // bone index per humanoid bone, or -1

    Skeleton() { human.fill(-1); }
    int find(std::string_view name) const;  // -1 when there is none
    int find(HumanBone bone) const { return human[size_t(bone)]; }
    // Checks parent order, unique names and the humanoid table; empty when sound.
    std::string check() const;
};

}  // namespace iw
