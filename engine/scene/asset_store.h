// Assets loaded by path under assets/ (shared data records, and clips, meshes and the like
// that other modules register loaders for). Each path is loaded once per world, which is
// once per process, and every AssetRef of that path shares the one copy: values written into
// a shared data asset survive scene loads.
#pragma once

#include "engine/core/reflection.h"
#include "engine/core/service.h"
#include "engine/scene/asset_path.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace iw {

class AssetStore : public Service {
public:
    struct Loaded {
        std::shared_ptr<void> asset;
        std::string error;  // names the path and what is wrong; empty on success
        std::string path;   // the path in normal form, as handles keep it
    };
    // Makes one asset of its kind from a checked path. Returns the asset, or an error about
    // the file's content (the store puts the path in front).
    using Loader = std::function<Loaded(AssetStore& store, const AssetPath& path)>;

    explicit AssetStore(std::filesystem::path root);
    const std::filesystem::path& root() const { return rootDir; }
    // The assets folder of a world: its store's root; without a store, $IW_ASSETS or "assets".
    static std::filesystem::path rootOf(World& world);

    // A kind is an AssetRef target's assetKind(); one loader per kind.
    void registerLoader(std::string kind, Loader loader);
    bool hasLoader(std::string_view kind) const;
    // A plain record (describeRecord, assetKind) read from a JSON object of its fields.
    template <class T>
    void registerRecord();

    // The asset of that path, loaded on first use; a failed load is not remembered.
    Loaded load(std::string_view kind, std::string_view path);
    template <class T>
    std::shared_ptr<T> get(std::string_view path, std::string* error = nullptr);
    // Points the handle at the asset of `path`; returns an error, or an empty string.
    std::string fill(AssetRefBase& ref, std::string_view path);

    // resolveAssetPath under this store's root, with its folders looked up once.
    AssetPath resolve(std::string_view path) { return paths.resolve(path); }

    bool isLoaded(std::string_view path) const;
    size_t loadedCount() const { return cache.size(); }

private:
    struct Entry {
        std::string kind;
        std::shared_ptr<void> asset;
    };
    void registerRecordKind(std::string kind, const RecordInfo& info,
                            std::function<std::shared_ptr<void>()> make);

    std::filesystem::path rootDir;
    AssetPathResolver paths;
    std::unordered_map<std::string, Loader> loaders;
    std::unordered_map<std::string, Entry> cache;
    std::vector<std::string> loading;  // paths being loaded now, to refuse an asset in itself
};

template <class T>
void AssetStore::registerRecord() {
    registerRecordKind(T::assetKind(), detail::recordInfo<T>(),
                       [] { return std::static_pointer_cast<void>(std::make_shared<T>()); });
}

template <class T>
std::shared_ptr<T> AssetStore::get(std::string_view path, std::string* error) {
    Loaded l = load(T::assetKind(), path);
    if (error) *error = l.error;
    return std::static_pointer_cast<T>(l.asset);
}

}  // namespace iw
