/*
 * Turns a prefab instance in a scene or prefab file into objects and applies the field overrides
 * written with it. expandPrefab checks the entry, gets the prefab's root from the document cache,
 * pushes a name scope and a frame, and builds the subtree with buildItem. The overrides are parsed
 * first into an OverrideSet that the frame points to; overridesOf and findOverride then look
 * values up through an item's frames and mark them used. checkOverridesUsed has to run after that
 * building, as it refuses what stayed unmarked. fail must not return, since the code after it uses
 * the checked values.
 */
#include "engine/scene/scene_builder_impl.h"

namespace iw {

using namespace scenefile;

void SceneBuilder::Impl::expandPrefab(Item& item) {
    Value o = item.object;
    std::string unknown;
    std::string entry = "entry " + std::to_string(item.entry) + ": ";
    if (!hasOnly(o, {"prefab", "name", "tag", "layer", "active", "transform", "overrides",
                     "onDemand"},
                 unknown))
        fail(at(item, entry + "unknown key \"" + unknown + "\" for a prefab instance"));
    Value prefab;
    json::find(o, "prefab", prefab);
    if (!prefab.is_string())
        fail(at(item, entry + "prefab: expected a path, got " + json::kindOf(prefab)));
    std::string path(json::textOf(prefab));
    AssetPath where = normalAssetPath(path);
    if (!where.error.empty()) fail(at(item, entry + "prefab " + path + ": " + where.error));
    // Has to come before the prefab is expanded: a file that contains itself would otherwise
    // expand without end.
    checkNotIncluded(item, where.relative);
    // A part being built passes the check again, so a mark its build meets fails as at load.
    if (builtOnDemand(item, entry) && !item.made) return deferPart(item);
    // A deferred part has returned by now, so its prefab file is not read here until the part is
    // built.
    Value root = prefabRoot(item, where.relative);

    Value rootName;
    json::find(root, "name", rootName);
    std::string name(json::textOf(rootName));
    // The scope keeps the prefab's own root name even when the instance is renamed, since paths
    // inside the prefab start with it. The frame below holds the addresses of this scope, the
    // override set and the map key, so these containers must not move their elements when they
    // grow.
    scopes.push_back({false, nullptr, name});
    OverrideSet* overrides = readOverrides(item, o, name);
    Frame frame{&documents.find(where.relative)->first, &scopes.back(), overrides, "", true};
    Item rootItem{root, item.parent, item.frames, item.instances, item.depth, item.entry,
                  item.made};
    rootItem.frames.push_back(frame);
    rootItem.instances.push_back({o, item.frames.back().file});
    // An instance is one step of a spread load: its whole subtree is built now.
    std::vector<Item> local{std::move(rootItem)};
    while (!local.empty()) {
        // Moved out and popped before the call, because buildItem gets the same vector and may
        // push to it.
        Item next = std::move(local.back());
        local.pop_back();
        buildItem(next, local);
    }
}

// Walks the frames from the outermost in and starts the chain at the first file equal to path.
// With frames scene, a, b and path a, the message reads a -> b -> a.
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
Value SceneBuilder::Impl::prefabRoot(const Item& item, const std::string& path) {
    auto found = documents.find(path);
    if (found == documents.end()) {
        AssetPath where = assets.resolve(path);
        std::string text, problem = where.error;
        if (!problem.empty() || !readTextFile(where.file, text, problem))
            fail(at(item, "prefab " + path + ": " + problem));
        json::Document doc;
        if (!json::parse(text, doc, problem)) fail(path + ": " + problem);
        // The map keeps the parsed document, because the Values taken from it point into it and
        // are used after this call.
        found = documents.emplace(path, std::move(doc)).first;
    }
    std::vector<Value> objects = json::elementsOf(objectList(found->second.root(), path));
    if (objects.size() != 1)
        fail(path + ": a prefab holds exactly one root object, not " +
             std::to_string(objects.size()));
    Value root = objects[0], name;
    if (!root.is_object() || !json::find(root, "name", name) || !name.is_string())
        fail(path + ": the root object of a prefab needs a \"name\"");
    return root;
}

// Returns null without an "overrides" key; otherwise the set stays in overrideSets, where
// checkOverridesUsed finds it.
OverrideSet* SceneBuilder::Impl::readOverrides(const Item& item, Value o,
                                               const std::string& rootName) {
    Value list, name;
    if (!json::find(o, "overrides", list)) return nullptr;
    const Frame& outer = item.frames.back();
    bool named = json::find(o, "name", name) && name.is_string();
    std::string instance =
        joinPath(outer.pathInFile(), named ? std::string(json::textOf(name)) : rootName);
    overrideSets.push_back({*outer.file, outer.scope, instance, {}, {}});
    OverrideSet& set = overrideSets.back();
    if (!list.is_array())
        fail(at(item, "overrides: expected an array, got " + json::kindOf(list)));
    size_t i = 0;
    for (Value e : json::itemsOf(list)) {
        std::string place = "overrides[" + std::to_string(i++) + "]: ";
        std::string unknown;
        if (!e.is_object() || !hasOnly(e, {"path", "component", "fields"}, unknown))
            fail(at(item, place + "expected {\"path\", \"component\", \"fields\"}"));
        Value path, comp, fields;
        bool hasPath = json::find(e, "path", path);
        if (hasPath && !path.is_string()) fail(at(item, place + "path: expected a string"));
        if (!json::find(e, "component", comp) || !comp.is_string())
            fail(at(item, place + "expected a \"component\" type"));
        if (!json::find(e, "fields", fields) || !fields.is_object())
            fail(at(item, place + "expected an object \"fields\""));
        // No path means the prefab's root, stored as "". Other paths are rewritten by
        // canonicalPath so that they can be matched with relPath as plain text.
        std::string rel = hasPath ? canonicalPath(std::string(json::textOf(path))) : "";
        ComponentKey key = parseComponentKey(json::textOf(comp));
        set.objects.insert(rel);
        for (simdjson::dom::key_value_pair member : json::membersOf(fields)) {
            std::string field(member.key);
            std::string target = "object \"" + rel + "\", component " + key.text();
            // A later entry for the same object, component and field overwrites the earlier one.
            set.byComponent[overrideKey(rel, key)][field] = {member.value, std::move(target), field};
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

// The result runs from the outermost instance to the innermost, because expandPrefab appends a
// frame per nesting level; findOverride relies on that order. The objects set rules a frame out
// before any key is built.
ComponentOverrides SceneBuilder::Impl::overridesOf(const Item& item, const ComponentKey& key) {
    ComponentOverrides out;
    std::string keyText;  // made once, and only for an item under overrides
    for (const Frame& f : item.frames) {
        if (!f.overrides || !f.overrides->objects.contains(f.relPath)) continue;
        if (keyText.empty()) keyText = key.text();
        auto it = f.overrides->byComponent.find(overrideKey(f.relPath, keyText));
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

// A wrong path, component type or field name ends up here, since no lookup by findOverride reached
// it. Sets before the index first are left out of the check.
void SceneBuilder::Impl::checkOverridesUsed(size_t first) {
    for (size_t i = first; i < overrideSets.size(); ++i) {
        const OverrideSet& set = overrideSets[i];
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
