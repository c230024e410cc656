// The figures' skeletons and clips, made in code as keyed curves: the soldier (on foot and
// swimming) and the robot, with the show of a warship unfolding into the robot and back.
// tools/make_anim writes them under assets/anim/, where the game loads them like any asset.
#pragma once

#include "engine/anim/animation_clip.h"
#include "engine/anim/skeleton.h"

namespace art {

// Bones are named as the humanoid bones they are; joints sit where the kit's parts join.
iw::Skeleton soldierSkeleton();
iw::Skeleton robotSkeleton();

// Idle, AimIdle, Walk, Run, WalkBack, StrafeLeft, StrafeRight, TurnLeft, TurnRight, CrouchIdle,
// CrouchWalk, Jump, Fall, Aim, Fire, Reload, Switch, SwimIdle, SwimForward, Hit, Death and
// Rest (the rest pose, the neutral of additive layers).
iw::ClipSet soldierClips();
// RobotIdle, RobotWalk, RobotWalkBack, RobotTurnLeft, RobotTurnRight, RobotAim, RobotFall,
// RobotDeath, Rest, and the show: Ship, ShipToRobot, RobotToShip.
iw::ClipSet robotClips();

}  // namespace art
