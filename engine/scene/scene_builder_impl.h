// The state of one scene load while it is built in steps, shared by the files that build it:
// reading the file, objects and components, prefab instances and references. Only those
// files include this.
#pragma once

#include "engine/core/assert.h"
#include "engine/core/world.h"
#include "engine/scene/asset_store.h"
#include "engine/scene/json_codec.h"
#include "engine/scene/object_path.h"
#include "engine/scene/project.h"
#include "engine/scene/scene_file.h"

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace iw {

namespace scenefile {

using json::Value;

inline constexpr int kMaxDepth = 100;
// Prefab instances multiply: a few small files could otherwise fill the memory.
inline constexpr size_t kMaxObjects = 20'000;

// What paths inside one file start from: the scene's roots, or a prefab instance's root.
struct Scope {
    bool scene = false;
    SceneObject* root = nullptr;
    std::string rootName;  // the prefab root's name as its own file writes it
};

struct Override {
    Value value;
    std::string target;  // "object \"Hull\", component Gun", for messages
    std::string field;
    bool used = false;
};

// The overrides of one component of one object, by field.
using FieldOverrides = std::map<std::string, Override>;

// The field values an instance entry gives to objects of its prefab, by object path and
// component, then by field: a component that no entry overrides costs one look-up.
struct OverrideSet {
    std::string file;      // where the instance entry is written
    Scope* scope;          // what references in the values start from
    std::string instance;  // the instance's path in that file, for messages
    std::map<std::string, FieldOverrides> byComponent;
    std::unordered_set<std::string> objects;  // the paths overridden, so others pass at a glance
};

inline std::string overrideKey(std::string_view path, std::string_view componentText) {
    return std::string(path).append("\n").append(componentText);
}
inline std::string overrideKey(std::string_view path, const ComponentKey& c) {
    return overrideKey(path, c.text());
}

// The overrides that instances give one component, outermost instance first.
using ComponentOverrides = std::vector<std::pair<FieldOverrides*, const OverrideSet*>>;

// One file being read at the current object: the scene file, or one prefab per instance.
struct Frame {
    const std::string* file;
    Scope* scope;
    OverrideSet* overrides = nullptr;  // given by the instance that opened this frame
    std::string relPath;               // of the object from the frame's root
    bool atRoot = false;               // the next object made is this frame's root

    std::string pathInFile() const {
        if (scope->scene) return relPath;
        return relPath.empty() ? scope->rootName : scope->rootName + "/" + relPath;
    }
};

struct Instance {
    Value entry;
    const std::string* file;
};

// The root of an on-demand part, made at load, and its path segment among its siblings.
struct MadeRoot {
    SceneObject* object = nullptr;
    std::string segment;
};

struct Item {
    Value object;
    SceneObject* parent;
    std::vector<Frame> frames;
    std::vector<Instance> instances;  // entries that place this object, outermost first
    int depth;
    size_t entry;  // index among its siblings in the file, for messages before it has a name
    const MadeRoot* made = nullptr;  // made already: the root of an on-demand part being built
};

// Where a value being read is written, for messages: either a field of the object's own
// entry or an override of an instance. Made into text only when a message needs it, which
// saves building a string for every field of a load.
struct ValuePlace {
    const Item* item = nullptr;
    const ComponentKey* component = nullptr;  // of the item's own entry
    const OverrideSet* set = nullptr;
    const Override* override = nullptr;
};

// Where a reference is written, kept in pieces until the references are placed: most of
// them resolve, and only one that does not needs its place as text.
struct RefPlace {
    const OverrideSet* set = nullptr;  // given by an override, or else by the object's entry:
    const Override* override = nullptr;
    Frame frame{nullptr, nullptr, nullptr, "", false};  // the entry's own file, at the object
    std::optional<std::string> sceneObject;  // the object's path in the scene, from a prefab
    ComponentKey component;
    std::string field;  // "targets[2]"
};

struct PendingRef {
    RefBase* ref;
    RefTarget target;
    std::string path;
    Scope* scope;
    RefPlace place;
    Component* owner;
};

// A prefab instance of the scene file built only when the load's chooser asks for it.
struct Part {
    Item item;  // its entry, as it was met before the root was made
    MadeRoot root;
    bool built = false;
    std::vector<PendingRef> waiting;  // references from elsewhere into its inside
    std::vector<const Component*> rootUsers;  // owners of references bound to its root
};

struct Failure {
    std::string message;
};

// The keys are views, whose lengths the compiler knows: every object of a load is checked.
inline bool hasOnly(Value object, std::initializer_list<std::string_view> keys,
                    std::string& unknown) {
    for (simdjson::dom::key_value_pair member : json::membersOf(object)) {
        std::string_view key = member.key;
        if (std::none_of(keys.begin(), keys.end(), [&](std::string_view k) { return key == k; })) {
            unknown = key;
            return false;
        }
    }
    return true;
}

}  // namespace scenefile

struct SceneBuilder::Impl : json::ReadSink, OnDemandParts {
    using Scope = scenefile::Scope;
    using Override = scenefile::Override;
    using OverrideSet = scenefile::OverrideSet;
    using ComponentOverrides = scenefile::ComponentOverrides;
    using ValuePlace = scenefile::ValuePlace;
    using Frame = scenefile::Frame;
    using Instance = scenefile::Instance;
    using Item = scenefile::Item;
    using PendingRef = scenefile::PendingRef;
    using Part = scenefile::Part;
    using Failure = scenefile::Failure;
    using Value = json::Value;

    enum class Stage { Read, Build, Resolve, Done };

    World& world;
    AssetStore& assets;
    Project fallbackProject;
    const Project& project;
    std::string file;  // the scene file, as messages name it
    std::string text;
    bool fromFile = true;
    PartChooser choose;
    bool choosing = false;

    Stage stage = Stage::Read;
    std::string failure;
    std::unique_ptr<Scene> scene;
    std::map<std::string, json::Document> documents;  // parsed files by path; nodes stay put
    std::deque<Scope> scopes;
    std::deque<OverrideSet> overrideSets;
    std::vector<Item> work;
    std::vector<PendingRef> pending;
    std::deque<Part> parts;  // in file order
    // Siblings made so far by name, the names viewed in the objects themselves (they outlive
    // the load and are not renamed during it).
    std::unordered_map<const SceneObject*, std::unordered_map<std::string_view, size_t>> nameCounts;
    size_t createdObjects = 0;
    size_t total = 0, built = 0;

    // While a field is read: where its references start from and how messages name it.
    Scope* readScope = nullptr;
    ValuePlace readPlace;
    Component* readOwner = nullptr;

    Impl(World& w, std::string path, PartChooser chooser)
        : world(w), assets(storeOf(w)), project(projectOf(w)), file(std::move(path)),
          choose(std::move(chooser)) {}

    AssetStore& storeOf(World& w) {
        AssetStore* s = w.service<AssetStore>();
        IW_ASSERT(s, "scene loading needs an AssetStore service in the world");
        return *s;
    }
    const Project& projectOf(World& w) {
        const Project* p = w.service<Project>();
        return p ? *p : fallbackProject;
    }

    [[noreturn]] void fail(std::string message) { throw Failure{std::move(message)}; }

    std::string at(const Item& item, const std::string& what) const {
        const std::string* sceneObject =
            item.frames.size() > 1 ? &item.frames.front().relPath : nullptr;
        return at(item.frames.back(), sceneObject, what);
    }
    static std::string at(const Frame& f, const std::string* sceneObject,
                          const std::string& what) {
        std::string where = *f.file + ": object " + f.pathInFile();
        if (sceneObject) where += " (scene object " + *sceneObject + ")";
        return where + ": " + what;
    }

    // The stages of a load (scene_builder.cpp)
    void read();
    Value objectList(Value doc, const std::string& name);
    static size_t countEntries(Value objects);
    void build(size_t maxObjects);
    void resolve();
    void chooseParts();
    // The scene keeps the roots of the parts left unbuilt, so that it is not written as whole.
    void keepUnbuilt();

    // Objects and their properties (scene_builder_objects.cpp)
    void buildItem(Item& item, std::vector<Item>& stack);
    SceneObject& adoptObject(Item& item);
    static void placeInFrames(Item& item, SceneObject& obj, const std::string& segment);
    std::string nameOf(const Item& item);
    SceneObject& makeObject(Item& item, const std::string& name);
    void applyProperties(const Item& item, SceneObject& obj, Value o);
    int layerOf(const Item& item, Value layer);
    void readTransform(const Item& item, Transform& t, Value value);

    // Components and their fields (scene_builder_objects.cpp)
    void addComponents(const Item& item, SceneObject& obj, Value list);
    void readComponentFields(const Item& item, Component& c, const ComponentKey& key,
                             Value entry);
    void readValue(Component* owner, const FieldInfo& field, Value value, Scope* scope,
                   const ValuePlace& place);
    std::string textOf(const ValuePlace& place) const;
    static std::string textOf(const scenefile::RefPlace& place);
    static std::string componentPlace(const ComponentKey& key);  // "component Gun, "
    static std::string overridePlace(const OverrideSet& set, const Override& o);
    std::string reference(RefBase& ref, const RefTarget& target, const std::string& path,
                          const std::string& field) override;
    std::string asset(AssetRefBase& ref, const std::string& path) override;

    // Prefab instances and their overrides (scene_builder_prefabs.cpp)
    void expandPrefab(Item& item);
    void checkNotIncluded(const Item& item, const std::string& path);
    // Each prefab file is read and parsed once per load, however many instances it has.
    Value prefabRoot(const Item& item, const std::string& path);
    OverrideSet* readOverrides(const Item& item, Value o, const std::string& rootName);
    static std::string canonicalPath(const std::string& path);
    ComponentOverrides overridesOf(const Item& item, const ComponentKey& key);
    // The outermost instance that sets this field wins; the inner ones it hides still count
    // as used.
    static std::pair<Override*, const OverrideSet*> findOverride(ComponentOverrides& overrides,
                                                                 const std::string& field);
    // The override sets from `first` on (those of one part, when it is built later).
    void checkOverridesUsed(size_t first = 0);

    // On-demand parts (scene_builder_parts.cpp)
    bool builtOnDemand(const Item& item, const std::string& entry);
    // Makes the part's root from its entry; the rest waits for the chooser.
    void deferPart(Item& item);
    std::vector<SceneObject*> unbuilt() const override;
    bool build(SceneObject& root) override;
    void buildPart(Part& part);
    Part* unbuiltPart(const SceneObject* root);
    // The unbuilt part that a path from the scene's roots runs into, if any.
    Part* unbuiltOnPath(const Scope& scope, const std::string& path);

    // References and calls by name, placed and checked once every object is built
    // (scene_builder_references.cpp)
    void resolveOne(const PendingRef& p);
    // A reference into a part not built yet waits for it; false when it goes nowhere else.
    bool waitForPart(const PendingRef& p, Part* part);
    static Component* firstInstance(const SceneObject& obj, const TypeInfo& type);
    SceneObject* findInScope(const Scope& scope, const std::string& path);
    // Calls by name are checked once every reference is placed, so a wrong binding is a load
    // error rather than a log line when a player first presses the control.
    void checkBindings();
};

}  // namespace iw
