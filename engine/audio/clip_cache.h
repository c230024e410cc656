// Generated sounds kept on disk, so that each is synthesised once rather than at every start:
// one file per sound in a folder (the game's "clips" folder in its data folder), named after
// the sound and the synthesis version, holding the samples and a checksum. A missing,
// damaged or outdated file is made again; a folder that cannot be written only costs the
// synthesis at each start.
#pragma once

#include "engine/audio/audio_clip.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace iw {

class Log;

class ClipCache {
public:
    // Bumped whenever a recipe in clip_synth.cpp changes what it makes, or the file its layout.
    static constexpr int kVersion = 3;

    // An empty folder keeps nothing. The log, when given, must outlive the cache.
    explicit ClipCache(std::filesystem::path folder, Log* log = nullptr);

    // The generated sound of that name: read from its file, or synthesised and written.
    // Null for a name that is not a generated sound.
    std::shared_ptr<AudioClip> clip(std::string_view name) const;
    std::filesystem::path fileOf(std::string_view name) const;

private:
    std::filesystem::path fileOf(std::string_view name, int version) const;
    std::shared_ptr<AudioClip> read(std::string_view name) const;
    void write(const AudioClip& clip) const;
    void say(const std::string& text) const;

    std::filesystem::path folder;
    Log* log;
};

}  // namespace iw
