// The game's sounds made by simple synthesis when they are loaded, so no recording ships
// with it: "engine_hum" (loops seamlessly), "cannon", "explosion", "gunfire", "splash",
// "countdown_beep", "completion" and "failure"; the looping music of the menus ("menu_theme")
// and of the levels ("level_theme"); and a button's "ui_click". The same name always gives the
// same samples.
#pragma once

#include "engine/audio/audio_clip.h"

#include <memory>
#include <span>
#include <string_view>

namespace iw {

constexpr int kSynthRate = 22050;  // Hz, mono

std::span<const char* const> generatedClipNames();
// Null for a name that is not one of the generated sounds.
std::shared_ptr<AudioClip> generateClip(std::string_view name);

}  // namespace iw
