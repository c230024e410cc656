#include "engine/scene/scene_builder_impl.h"

namespace iw {

using namespace scenefile;

void SceneBuilder::Impl::expandPrefab(Item& item) {
    const Json& o = *item.object;
    std::string unknown;
    std::string entry = "entry " + std::to_string(item.entry) + ": ";
    if (!hasOnly(o, {"prefab", "name", "tag", "layer", "active", "transform", "overrides"},
                 unknown))
        fail(at(item, entry + "unknown key \"" + unknown + "\" for a prefab instance"));
    if (!o["prefab"].is_string())
        fail(at(item, entry + "prefab: expected a path, got " + json::kindOf(o["prefab"])));
    AssetPath where = normalAssetPath(o["prefab"].get<std::string>());
    if (!where.error.empty())
        fail(at(item, entry + "prefab " + o["prefab"].get<std::string>() + ": " + where.error));
    checkNotIncluded(item, where.relative);
    const Json& root = prefabRoot(item, where.relative);

    scopes.push_back({false, nullptr, root["name"].get<std::string>()});
    OverrideSet* overrides = readOverrides(item, o, root["name"].get<std::string>());
    Frame frame{&documents.find(where.relative)->first, &scopes.back(), overrides, "", true};
    Item rootItem{&root, item.parent, item.frames, item.instances, item.depth, item.entry};
    rootItem.frames.push_back(frame);
    rootItem.instances.push_back({&o, item.frames.back().file});
    // An instance is one step of a spread load: its whole subtree is built now.
    std::vector<Item> local{std::move(rootItem)};
    while (!local.empty()) {
        Item next = std::move(local.back());
        local.pop_back();
        buildItem(next, local);
    }
}

void SceneBuilder::Impl::checkNotIncluded(const Item& item, const std::string& path) {
    std::string chain;
    bool cycle = false;
    for (const Frame& f : item.frames) {
        if (*f.file == path) cycle = true;
        if (cycle) chain += *f.file + " -> ";
    }
    if (cycle) fail(at(item, "the prefab " + path + " includes itself (" + chain + path + ")"));
}

// Each prefab file is read and parsed once per load, however many instances it has.
const Json& SceneBuilder::Impl::prefabRoot(const Item& item, const std::string& path) {
    auto found = documents.find(path);
    if (found == documents.end()) {
        AssetPath where = resolveAssetPath(assets.root(), path);
        std::string text, problem = where.error;
        if (!problem.empty() || !readTextFile(where.file, text, problem))
            fail(at(item, "prefab " + path + ": " + problem));
        Json doc;
        if (!json::parse(text, doc, problem)) fail(path + ": " + problem);
        found = documents.emplace(path, std::move(doc)).first;
    }
    const Json* objects = objectList(found->second, path);
    if (objects->size() != 1)
        fail(path + ": a prefab holds exactly one root object, not " +
             std::to_string(objects->size()));
    const Json& root = (*objects)[0];
    if (!root.is_object() || !root.contains("name") || !root["name"].is_string())
        fail(path + ": the root object of a prefab needs a \"name\"");
    return root;
}

OverrideSet* SceneBuilder::Impl::readOverrides(const Item& item, const Json& o,
                                               const std::string& rootName) {
    auto list = o.find("overrides");
    if (list == o.end()) return nullptr;
    const Frame& outer = item.frames.back();
    auto name = o.find("name");
    std::string instance =
        joinPath(outer.pathInFile(),
                 name != o.end() && name->is_string() ? name->get<std::string>() : rootName);
    overrideSets.push_back({*outer.file, outer.scope, instance, {}});
    OverrideSet& set = overrideSets.back();
    if (!list->is_array())
        fail(at(item, "overrides: expected an array, got " + json::kindOf(*list)));
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& e = (*list)[i];
        std::string place = "overrides[" + std::to_string(i) + "]: ";
        std::string unknown;
        if (!e.is_object() || !hasOnly(e, {"path", "component", "fields"}, unknown))
            fail(at(item, place + "expected {\"path\", \"component\", \"fields\"}"));
        auto path = e.find("path");
        auto comp = e.find("component");
        auto fields = e.find("fields");
        if (path != e.end() && !path->is_string())
            fail(at(item, place + "path: expected a string"));
        if (comp == e.end() || !comp->is_string())
            fail(at(item, place + "expected a \"component\" type"));
        if (fields == e.end() || !fields->is_object())
            fail(at(item, place + "expected an object \"fields\""));
        std::string rel = path == e.end() ? "" : canonicalPath(path->get<std::string>());
        ComponentKey key = parseComponentKey(comp->get<std::string>());
        for (const auto& [field, value] : fields->items()) {
            std::string target = "object \"" + rel + "\", component " + key.text();
            set.byComponent[overrideKey(rel, key)][field] = {&value, std::move(target), field};
        }
    }
    return &set;
}

std::string SceneBuilder::Impl::canonicalPath(const std::string& path) {
    if (path.empty()) return "";
    std::string out;
    for (const auto& s : splitObjectPath(path)) out = joinPath(out, pathSegment(s.name, s.index));
    return out;
}

ComponentOverrides SceneBuilder::Impl::overridesOf(const Item& item, const ComponentKey& key) {
    ComponentOverrides out;
    for (const Frame& f : item.frames) {
        if (!f.overrides) continue;
        auto it = f.overrides->byComponent.find(overrideKey(f.relPath, key));
        if (it != f.overrides->byComponent.end()) out.push_back({&it->second, f.overrides});
    }
    return out;
}

// The outermost instance that sets this field wins; the inner ones it hides still count
// as used.
std::pair<Override*, const OverrideSet*> SceneBuilder::Impl::findOverride(
    ComponentOverrides& overrides, const std::string& field) {
    std::pair<Override*, const OverrideSet*> found{nullptr, nullptr};
    for (auto& [fields, set] : overrides) {
        auto it = fields->find(field);
        if (it == fields->end()) continue;
        it->second.used = true;
        if (!found.first) found = {&it->second, set};
    }
    return found;
}

void SceneBuilder::Impl::checkOverridesUsed() {
    for (const OverrideSet& set : overrideSets) {
        for (const auto& [component, fields] : set.byComponent) {
            for (const auto& [field, o] : fields) {
                if (o.used) continue;
                fail(set.file + ": object " + set.instance + ", override of " + o.target +
                     ", field " + o.field + ": matches no field of the prefab");
            }
        }
    }
}

}  // namespace iw
