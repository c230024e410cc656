/*
 * Loads assets by path through the loader registered for their kind, and shares one copy of each.
 * A load goes from the cache to the path checks to the loader, and only a finished asset enters
 * the cache. Loaders may call back into the store: a record's fields are read through a
 * RecordSink, whose assets come from fill and so from load again. The list of paths being loaded
 * is what ends such a chain when it closes on itself.
 */
#include "engine/scene/asset_store.h"

#include "engine/scene/json_codec.h"

#include "engine/core/world.h"

#include <algorithm>
#include <cstdlib>

namespace iw {

namespace {

// Records are data: they may hold other assets, but no scene objects.
class RecordSink : public json::ReadSink {
public:
    explicit RecordSink(AssetStore& store) : store(store) {}
    std::string reference(RefBase&, const RefTarget&, const std::string&,
                          const std::string&) override {
        return "a shared data asset cannot refer to scene objects";
    }
    std::string asset(AssetRefBase& ref, const std::string& path) override {
        return store.fill(ref, path);
    }

private:
    AssetStore& store;
};

AssetStore::Loaded failure(std::string error) {
    AssetStore::Loaded out;
    out.error = std::move(error);
    return out;
}

}  // namespace

// paths is built from rootDir, not from root, which has been moved from by then; this needs
// rootDir declared before paths.
AssetStore::AssetStore(std::filesystem::path root) : rootDir(std::move(root)), paths(rootDir) {}

void AssetStore::registerLoader(std::string kind, Loader loader) {
    loaders[std::move(kind)] = std::move(loader);
}

std::filesystem::path AssetStore::rootOf(World& world) {
    if (auto* store = world.service<AssetStore>()) return store->root();
    if (const char* env = std::getenv("IW_ASSETS")) return env;
    return "assets";
}

bool AssetStore::hasLoader(std::string_view kind) const {
    return loaders.contains(std::string(kind));
}

void AssetStore::registerRecordKind(std::string kind, const RecordInfo& info,
                                    std::function<std::shared_ptr<void>()> make) {
    // info is captured by reference, so it must live as long as the loader; make is copied.
    registerLoader(std::move(kind), [&info, make](AssetStore& store, const AssetPath& path) {
        Loaded out;
        std::string text;
        json::Document doc;
        if (!readTextFile(path.file, text, out.error) || !json::parse(text, doc, out.error))
            return out;
        std::shared_ptr<void> record = make();
        RecordSink sink(store);
        out.error = json::readFields(record.get(), info.fields, doc.root(), sink);
        // A record with a bad field is dropped whole, so a half-read one is not shared.
        if (out.error.empty()) out.asset = std::move(record);
        return out;
    });
}

AssetStore::Loaded AssetStore::load(std::string_view kind, std::string_view path) {
    // The cache goes by the normal form, so that a path loaded once costs no file system call.
    // A path written in normal form (as data mostly is) finds its entry without being
    // normalised again, since normalising a normal form gives it back.
    auto cached = cache.find(std::string(path));
    AssetPath where;
    if (cached == cache.end()) {
        where = normalAssetPath(path);
        if (!where.error.empty()) return failure(std::string(path) + ": " + where.error);
        cached = cache.find(where.relative);
    } else {
        where.relative = cached->first;
    }
    if (cached != cache.end()) {
        // An asset is held without its type, so the kind must match before a caller may cast it.
        if (cached->second.kind == kind) return {cached->second.asset, "", where.relative};
        return failure(where.relative + ": already loaded as a " + cached->second.kind +
                       ", not a " + std::string(kind));
    }
    where = resolve(path);
    if (!where.error.empty()) return failure(std::string(path) + ": " + where.error);
    auto loader = loaders.find(std::string(kind));
    if (loader == loaders.end())
        return failure(where.relative + ": no loader for assets of kind " + std::string(kind));
    // If a.json names b.json and b.json names a.json, the second request for a.json finds it here.
    // The cache cannot catch this, as a.json is entered only when its loader is done.
    if (std::find(loading.begin(), loading.end(), where.relative) != loading.end())
        return failure(where.relative + ": the asset includes itself");
    loading.push_back(where.relative);
    Loaded made = loader->second(*this, where);
    loading.pop_back();
    // A loader that returns neither asset nor error counts as failed, so success means there is an
    // asset.
    if (!made.error.empty() || !made.asset) {
        if (made.error.empty()) made.error = "the loader made nothing";
        return failure(where.relative + ": " + made.error);
    }
    cache[where.relative] = {std::string(kind), made.asset};
    made.path = where.relative;
    return made;
}

std::string AssetStore::fill(AssetRefBase& ref, std::string_view path) {
    Loaded l = load(ref.assetKind(), path);
    if (!l.error.empty()) return l.error;
    // The handle changes only after a successful load; on an error it keeps its old path and
    // asset.
    ref.path = l.path;
    ref.setShared(std::move(l.asset));
    return "";
}

bool AssetStore::isLoaded(std::string_view path) const {
    AssetPath where = normalAssetPath(path);
    return where.error.empty() && cache.contains(where.relative);
}

}  // namespace iw
