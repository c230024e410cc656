/*
 * Registers the audio components and a clip loader that sends a path either to the WAV decoder or,
 * under the generated prefix, to the generated sounds. An unreadable file or an unknown generated
 * name gives a null clip and a message for the store.
 */
#include "engine/audio/audio_types.h"

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/clip_cache.h"
#include "engine/audio/clip_synth.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/scene/asset_store.h"

namespace iw {

namespace {
constexpr std::string_view kGeneratedFolder = "generated/";
}  // namespace

void registerAudioTypes(TypeRegistry& types) {
    types.add<AudioSource>();
    types.add<AudioListener>();
}

ClipLoad loadClipAsset(std::string_view relative, const std::filesystem::path& file,
                       const ClipCache* cache) {
    if (!relative.starts_with(kGeneratedFolder)) {
        std::string bytes, error;
        if (!readTextFile(file, bytes, error)) return {nullptr, error};
        auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        return decodeWav({data, bytes.size()}, std::string(relative));
    }
    std::string_view name = relative.substr(kGeneratedFolder.size());
    // The name is the path without its prefix, so "generated/abc" asks for "abc". Without a cache
    // the sound is made anew on each call.
    if (auto clip = cache ? cache->clip(name) : generateClip(name)) return {clip, ""};
    std::string known;
    for (const char* n : generatedClipNames()) known += str(known.empty() ? "" : ", ", n);
    return {nullptr,
            str("no sound is generated under the name \"", name, "\" (there are ", known, ")")};
}

void registerAudioAssets(AssetStore& store, const std::filesystem::path& clipFolder, Log* log) {
    // The loader's lambda shares ownership, so the cache lives as long as the loader does. With no
    // folder it stays null, and loadClipAsset then generates directly.
    std::shared_ptr<ClipCache> cache;
    if (!clipFolder.empty()) cache = std::make_shared<ClipCache>(clipFolder, log);
    store.registerLoader(AudioClip::assetKind(), [cache](AssetStore&, const AssetPath& path) {
        ClipLoad load = loadClipAsset(path.relative, path.file, cache.get());
        AssetStore::Loaded out;
        out.asset = load.clip;
        out.error = load.error;
        return out;
    });
}

}  // namespace iw
