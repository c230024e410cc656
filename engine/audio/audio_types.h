// Registration of the audio module: its component types for scene files, and the loader of
// clips for the asset store. A clip path "generated/<name>" is one of the generated sounds
// (clip_synth.h); any other path is a WAV file inside assets/.
#pragma once

#include "engine/audio/wav_reader.h"

#include <filesystem>
#include <string_view>

namespace iw {

class TypeRegistry;
class AssetStore;

void registerAudioTypes(TypeRegistry& types);
void registerAudioAssets(AssetStore& store);

// The clip of an asset path: `relative` as data writes it, `file` where it lies on disk.
ClipLoad loadClipAsset(std::string_view relative, const std::filesystem::path& file);

}  // namespace iw
