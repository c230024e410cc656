// Reads WAV files into clips: PCM of 8, 16, 24 or 32 bits and floats of 32 or 64 bits, mono
// or stereo, in plain or extensible format. Anything else, and any file whose chunks do not
// add up, is refused with a message that says what is wrong.
#pragma once

#include "engine/audio/audio_clip.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace iw {

struct ClipLoad {
    std::shared_ptr<AudioClip> clip;
    std::string error;  // empty on success
};

// The error says what is wrong with the bytes, without a file name.
ClipLoad decodeWav(std::span<const uint8_t> bytes, std::string name);
// The error starts with the file's path.
ClipLoad loadWav(const std::filesystem::path& file);

}  // namespace iw
