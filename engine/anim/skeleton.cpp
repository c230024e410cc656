/*
 * Translates between humanoid bones and their names, finds skeleton bones by name, and checks that
 * a skeleton's bone list and humanoid mapping are consistent.
 */
#include "engine/anim/skeleton.h"

#include "engine/core/log.h"

#include <unordered_set>

namespace iw {

namespace {
// Indexed by the HumanBone value, so the order here must match the enum.
constexpr std::array<std::string_view, kHumanBoneCount> kHumanNames = {
    "Hips", "Spine", "Chest", "Neck", "Head",
    "LeftShoulder", "RightShoulder", "LeftUpperArm", "RightUpperArm", "LeftLowerArm",
    "RightLowerArm", "LeftHand", "RightHand",
    "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg", "LeftFoot", "RightFoot",
    "LeftToes", "RightToes", "LeftEye", "RightEye"};
}  // namespace

std::string_view humanBoneName(HumanBone bone) {
    return bone == HumanBone::Count ? std::string_view() : kHumanNames[size_t(bone)];
}

// The match is exact, case included; on a miss `out` is left untouched.
bool humanBoneFromName(std::string_view name, HumanBone& out) {
    for (size_t i = 0; i < kHumanNames.size(); ++i) {
        if (kHumanNames[i] != name) continue;
        out = HumanBone(i);
        return true;
    }
    return false;
}

int Skeleton::find(std::string_view name) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return int(i);
    return -1;
}

// Returns the first problem found as text, or an empty string when every test passes.
std::string Skeleton::check() const {
    if (bones.empty()) return "the skeleton has no bones";
    std::unordered_set<std::string_view> names;
    for (size_t i = 0; i < bones.size(); ++i) {
        const Bone& b = bones[i];
        if (b.name.empty()) return str("bone ", i, " has no name");
        if (!names.insert(b.name).second) return str("bone \"", b.name, "\" appears twice");
        // A bone cannot be its own parent either: bone 2 may name 0, 1 or a negative index, but
        // not 2.
        if (b.parent >= int(i))
            return str("bone \"", b.name, "\" comes before its parent; list parents first");
    }
    // Negative entries pass; others must be below the bone count.
    for (size_t h = 0; h < human.size(); ++h)
        if (human[h] >= int(bones.size()))
            return str("humanoid bone ", humanBoneName(HumanBone(h)), " names no bone");
    return "";
}

}  // namespace iw
