// The aim window of the robot's and ship's auto-aim: which point of the screen and which
// direction and distance from the player still lock a target.
#pragma once

#include "engine/core/math.h"

namespace auto_aim {
constexpr float kMinX = 0.1f, kMaxX = 0.9f;  // viewport x range that locks
constexpr float kMinY = 0.2f, kMaxY = 0.8f;  // viewport y range that locks
constexpr float kAngleLimit = 50;            // degrees off the player's forward direction
constexpr float kRangeLimit = 90;            // units from the player
constexpr float kCrosshairDepth = 10;
constexpr float kFreeAimLength = 10;

// A target at this viewport point (z its depth in front of the camera), this angle off the
// player's forward and this distance is locked. Points behind the camera never lock.
bool locks(iw::Vec3 viewport, float angleDegrees, float distance);
}  // namespace auto_aim
