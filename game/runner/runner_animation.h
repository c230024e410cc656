// The runner's clips: the soldier's, with the swim-stroke events that drive the breath bar,
// and a climb and a balance of its own. tools/make_anim writes them to anim/clips/runner.json.
#pragma once

#include "engine/anim/animation_clip.h"

namespace runner {

constexpr int kStrokesPerSwimCycle = 4;  // both arms and both kicks of one swim cycle

iw::ClipSet runnerClips();

}  // namespace runner
