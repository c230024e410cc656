// The fill budget of see-through particles: on a software renderer every covered pixel costs,
// and a wake seen from close covers more than the whole picture. Over the budget, the
// particles that look biggest on the screen shrink to a common side, so near ones give way
// first and far ones stay as they are.
#pragma once

#include <span>
#include <vector>

namespace iw {

// The largest on-screen side (pixels) the particles may keep so that the squares of their
// sides add up to at most `budget` pixels; infinity when they fit already, 0 for no budget
// at all. `scratch` is reused so that a steady frame allocates nothing.
float particleSideCap(std::span<const float> sides, float budget, std::vector<float>& scratch);

}  // namespace iw
