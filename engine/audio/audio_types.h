// Registration of the audio module: its component types for scene files, and the loader of
// clips for the asset store. A clip path "generated/<name>" is one of the generated sounds
// (clip_synth.h), made once and kept in the data folder; any other path is a WAV file inside
// assets/.
#pragma once

#include "engine/audio/wav_reader.h"

#include <filesystem>
#include <string_view>

namespace iw {

class TypeRegistry;
class AssetStore;
class ClipCache;
class Log;

void registerAudioTypes(TypeRegistry& types);
// Generated sounds are kept in `clipFolder` once made (see clip_cache.h; none when empty),
// and the cache's troubles said in `log`, which must outlive the store.
void registerAudioAssets(AssetStore& store, const std::filesystem::path& clipFolder = {},
                         Log* log = nullptr);

// The clip of an asset path: `relative` as data writes it, `file` where it lies on disk; a
// generated sound comes from the cache when there is one.
ClipLoad loadClipAsset(std::string_view relative, const std::filesystem::path& file,
                       const ClipCache* cache = nullptr);

}  // namespace iw
