// Physics layers the game's code names; their numbers are fixed in assets/project.json.
#pragma once

#include "engine/physics/physics_world.h"

namespace layers {
constexpr int kWater = 4;
constexpr int kBody = 8;
constexpr int kPlayer = 9;
constexpr int kRagdoll = 10;
constexpr iw::LayerMask kWaterMask = iw::layerBit(kWater);
constexpr iw::LayerMask kBodyMask = iw::layerBit(kBody);
}  // namespace layers
