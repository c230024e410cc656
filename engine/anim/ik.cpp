/*
 * Solves a limb in closed form and limits how far a direction may turn. The two-bone solve places
 * the middle joint by the law of cosines, on the side the bend direction gives. It then turns both
 * bone rotations to fit the new joints.
 */
#include "engine/anim/ik.h"

#include <algorithm>
#include <cmath>

namespace iw {

namespace {

// A unit vector perpendicular to `axis`, preferring the part of `pole` that is.
Vec3 bendDirection(Vec3 axisDir, Vec3 pole) {
    Vec3 perp = pole - axisDir * glm::dot(pole, axisDir);
    if (glm::length(perp) > 1e-5f) return glm::normalize(perp);
    // The cross product with a nearly parallel axis would vanish, so a steep axis uses right
    // instead of up.
    Vec3 other = std::abs(axisDir.y) < 0.9f ? axis::up : axis::right;
    return glm::normalize(glm::cross(axisDir, other));
}

}  // namespace

void solveTwoBone(TwoBoneChain& c, Vec3 target, const Vec3* hint) {
    float lenA = glm::length(c.mid - c.root);
    float lenB = glm::length(c.end - c.mid);
    if (lenA < 1e-5f || lenB < 1e-5f || !std::isfinite(glm::dot(target, target))) return;
    Vec3 toTarget = target - c.root;
    float dist = glm::length(toTarget);
    Vec3 dir = dist > 1e-5f ? toTarget / dist : normalizeSafe(c.end - c.root);
    if (dir == Vec3(0)) dir = glm::normalize(c.mid - c.root);
    // The lower bound keeps dist above 0 for the division below, even with equal bones.
    dist = std::clamp(dist, std::abs(lenA - lenB) + 1e-5f, lenA + lenB);

    Vec3 bend = bendDirection(dir, (hint ? *hint : c.mid) - c.root);
    // Bones of 3 and 4 with dist 5 give cosA 0.6 and sinA 0.8, so the middle joint lies 1.8 along
    // dir and 2.4 along bend.
    float cosA = std::clamp((lenA * lenA + dist * dist - lenB * lenB) / (2 * lenA * dist), -1.0f, 1.0f);
    float sinA = std::sqrt(std::max(0.0f, 1 - cosA * cosA));
    Vec3 newMid = c.root + dir * (cosA * lenA) + bend * (sinA * lenA);
    Vec3 newEnd = c.root + dir * dist;

    Quat turnUpper = fromToRotation(c.mid - c.root, newMid - c.root);
    c.upper = glm::normalize(turnUpper * c.upper);
    Vec3 endAfter = c.root + turnUpper * (c.end - c.root);
    Quat turnLower = fromToRotation(endAfter - newMid, newEnd - newMid);
    // The lower bone first follows the upper one's turn, then adds its own.
    c.lower = glm::normalize(turnLower * turnUpper * c.lower);
    c.mid = newMid;
    c.end = newEnd;
}

Vec3 clampDirection(Vec3 facing, Vec3 wanted, float maxDegrees) {
    facing = normalizeSafe(facing);
    wanted = normalizeSafe(wanted);
    if (facing == Vec3(0) || wanted == Vec3(0)) return wanted;
    float angle = angleBetween(facing, wanted);
    if (angle <= maxDegrees) return wanted;
    Quat full = fromToRotation(facing, wanted);
    // At 120 degrees with a limit of 90, this takes 0.75 of the full turn.
    return glm::normalize(slerp(identity(), full, maxDegrees / angle) * facing);
}

}  // namespace iw
