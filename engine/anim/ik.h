// Inverse kinematics on world-space joints: the analytic two-bone solve of arms and legs,
// and the direction limit of the look-at. Pure functions, so they are tested on numbers.
#pragma once

#include "engine/core/math.h"

namespace iw {

struct TwoBoneChain {
    Vec3 root, mid, end;   // joint positions: shoulder, elbow, wrist (or hip, knee, ankle)
    Quat upper, lower;     // world rotations of the upper and lower bones
};

// Turns the upper and lower bones so that the end reaches `target`, bending toward `hint`
// (or as the chain is bent now). A target out of reach stretches the chain straight toward
// it, never past it; coincident or degenerate joints leave the chain as it is. Never NaN.
void solveTwoBone(TwoBoneChain& chain, Vec3 target, const Vec3* hint);

// `wanted`, turned back toward `facing` so that the two are at most maxDegrees apart.
Vec3 clampDirection(Vec3 facing, Vec3 wanted, float maxDegrees);

}  // namespace iw
