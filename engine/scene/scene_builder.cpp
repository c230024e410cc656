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
#include <unordered_map>

namespace iw {

using json::Json;

namespace {

constexpr int kMaxDepth = 100;
// Prefab instances multiply: a few small files could otherwise fill the memory.
constexpr size_t kMaxObjects = 20'000;

// What paths inside one file start from: the scene's roots, or a prefab instance's root.
struct Scope {
    bool scene = false;
    SceneObject* root = nullptr;
    std::string rootName;  // the prefab root's name as its own file writes it
};

struct Override {
    const Json* value;
    std::string target;  // "object \"Hull\", component Gun", for messages
    std::string field;
    bool used = false;
};

// The field values an instance entry gives to objects of its prefab, by object path,
// component and field.
struct OverrideSet {
    std::string file;      // where the instance entry is written
    Scope* scope;          // what references in the values start from
    std::string instance;  // the instance's path in that file, for messages
    std::map<std::string, Override> byKey;
};

std::string overrideKey(std::string_view path, const ComponentKey& c, std::string_view field) {
    return std::string(path) + "\n" + c.text() + "\n" + std::string(field);
}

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
    const Json* entry;
    const std::string* file;
};

struct Item {
    const Json* object;
    SceneObject* parent;
    std::vector<Frame> frames;
    std::vector<Instance> instances;  // entries that place this object, outermost first
    int depth;
    size_t entry;  // index among its siblings in the file, for messages before it has a name
};

struct PendingRef {
    RefBase* ref;
    RefTarget target;
    std::string path;
    Scope* scope;
    std::string place;
};

struct Failure {
    std::string message;
};

bool hasOnly(const Json& object, std::initializer_list<const char*> keys, std::string& unknown) {
    for (const auto& item : object.items()) {
        const std::string& key = item.key();
        if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; })) {
            unknown = key;
            return false;
        }
    }
    return true;
}

}  // namespace

struct SceneBuilder::Impl : json::ReadSink {
    enum class Stage { Read, Build, Resolve, Done };

    World& world;
    AssetStore& assets;
    Project fallbackProject;
    const Project& project;
    std::string file;  // the scene file, as messages name it
    std::string text;
    bool fromFile = true;

    Stage stage = Stage::Read;
    std::string failure;
    std::unique_ptr<Scene> scene;
    std::map<std::string, Json> documents;  // parsed files by path; nodes stay put
    std::deque<Scope> scopes;
    std::deque<OverrideSet> overrideSets;
    std::vector<Item> work;
    std::vector<PendingRef> pending;
    std::unordered_map<const SceneObject*, std::unordered_map<std::string, size_t>> nameCounts;
    size_t createdObjects = 0;
    size_t total = 0, built = 0;

    // While a field is read: where its references start from and how messages name it.
    Scope* readScope = nullptr;
    std::string readPlace;

    Impl(World& w, std::string path)
        : world(w), assets(storeOf(w)), project(projectOf(w)), file(std::move(path)) {}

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
        const Frame& f = item.frames.back();
        std::string where = *f.file + ": object " + f.pathInFile();
        if (item.frames.size() > 1) where += " (scene object " + item.frames.front().relPath + ")";
        return where + ": " + what;
    }

    // The stages -----------------------------------------------------------------------

    void read() {
        std::string problem;
        if (fromFile) {
            AssetPath where = resolveAssetPath(assets.root(), file);
            if (!where.error.empty()) fail(file + ": " + where.error);
            file = where.relative;
            if (!readTextFile(where.file, text, problem)) fail(file + ": " + problem);
        }
        Json& doc = documents[file];
        if (!json::parse(text, doc, problem)) fail(file + ": " + problem);
        text.clear();
        const Json* objects = objectList(doc, file);
        scene = world.makeScene(std::filesystem::path(file).stem().string());
        scopes.push_back({true, nullptr, ""});
        Frame top{&documents.find(file)->first, &scopes.back(), nullptr, "", false};
        for (size_t i = objects->size(); i-- > 0;)
            work.push_back({&(*objects)[i], nullptr, {top}, {}, 1, i});
        total = countEntries(*objects);
        stage = Stage::Build;
    }

    const Json* objectList(const Json& doc, const std::string& name) {
        std::string unknown;
        if (!doc.is_object())
            fail(name + ": expected an object with \"objects\", got " + json::kindOf(doc));
        if (!hasOnly(doc, {"objects"}, unknown)) fail(name + ": unknown key \"" + unknown + "\"");
        auto it = doc.find("objects");
        if (it == doc.end() || !it->is_array()) fail(name + ": expected an array \"objects\"");
        return &*it;
    }

    static size_t countEntries(const Json& objects) {
        size_t n = 0;
        std::vector<const Json*> todo{&objects};
        while (!todo.empty()) {
            const Json* list = todo.back();
            todo.pop_back();
            for (const Json& o : *list) {
                ++n;
                if (!o.is_object()) continue;
                auto kids = o.find("children");
                if (kids != o.end() && kids->is_array()) todo.push_back(&*kids);
            }
        }
        return n;
    }

    void build(size_t maxObjects) {
        for (size_t n = 0; n < std::max<size_t>(maxObjects, 1) && !work.empty(); ++n) {
            Item item = std::move(work.back());
            work.pop_back();
            buildItem(item, work);
            ++built;
        }
        if (work.empty()) {
            checkOverridesUsed();
            stage = Stage::Resolve;
        }
    }

    void resolve() {
        for (const auto& p : pending) resolveOne(p);
        pending.clear();
        checkBindings();
        stage = Stage::Done;
    }

    // Calls by name are checked once every reference is placed, so a wrong binding is a load
    // error rather than a log line when a player first presses the control.
    void checkBindings() {
        std::vector<const SceneObject*> todo;
        for (const SceneObject* r : scene->roots()) todo.push_back(r);
        while (!todo.empty()) {
            const SceneObject* obj = todo.back();
            todo.pop_back();
            for (const auto& c : obj->components()) {
                if (!c->type().checkBindings) continue;
                if (std::string e = c->type().checkBindings(*c); !e.empty())
                    fail(file + ": object " + obj->path() + ", component " + c->type().name +
                         ": " + e);
            }
            for (const SceneObject* kid : obj->children()) todo.push_back(kid);
        }
    }

    // Objects --------------------------------------------------------------------------

    void buildItem(Item& item, std::vector<Item>& stack) {
        const Json& o = *item.object;
        if (!o.is_object())
            fail(at(item, "entry " + std::to_string(item.entry) + ": expected an object, got " +
                              json::kindOf(o)));
        if (o.contains("prefab")) return expandPrefab(item);
        std::string unknown;
        if (!hasOnly(o, {"name", "tag", "layer", "active", "transform", "components", "children"},
                     unknown))
            fail(at(item,
                    "entry " + std::to_string(item.entry) + ": unknown key \"" + unknown + "\""));
        SceneObject& obj = makeObject(item, nameOf(item));
        applyProperties(item, obj, o);
        for (auto inst = item.instances.rbegin(); inst != item.instances.rend(); ++inst)
            applyProperties(item, obj, *inst->entry);
        if (auto comps = o.find("components"); comps != o.end()) addComponents(item, obj, *comps);
        if (auto kids = o.find("children"); kids != o.end()) {
            if (!kids->is_array())
                fail(at(item, "children: expected an array, got " + json::kindOf(*kids)));
            for (size_t i = kids->size(); i-- > 0;)
                stack.push_back({&(*kids)[i], &obj, item.frames, {}, item.depth + 1, i});
        }
    }

    std::string nameOf(const Item& item) {
        const Json* name = nullptr;
        for (const Instance& inst : item.instances)
            if (!name && inst.entry->contains("name")) name = &(*inst.entry)["name"];
        if (!name && item.object->contains("name")) name = &(*item.object)["name"];
        std::string entry = "entry " + std::to_string(item.entry) + ": ";
        if (!name) fail(at(item, entry + "the object needs a \"name\""));
        if (!name->is_string())
            fail(at(item, entry + "name: expected a string, got " + json::kindOf(*name)));
        const std::string& text = name->get_ref<const std::string&>();
        if (text.find('/') != std::string::npos)
            fail(at(item, entry + "the name \"" + text + "\" holds a '/'"));
        return text;
    }

    SceneObject& makeObject(Item& item, const std::string& name) {
        if (item.depth > kMaxDepth)
            fail(at(item,
                    "objects are nested deeper than " + std::to_string(kMaxDepth) + " levels"));
        if (++createdObjects > kMaxObjects)
            fail(at(item, "the load would create more than " + std::to_string(kMaxObjects) +
                              " objects (prefab instances multiply)"));
        SceneObject& obj = scene->createObject(name, item.parent);
        std::string segment = pathSegment(name, nameCounts[item.parent][name]++);
        for (Frame& f : item.frames) {
            if (f.atRoot) {
                f.atRoot = false;
                f.scope->root = &obj;
            } else {
                f.relPath = joinPath(f.relPath, segment);
            }
        }
        return obj;
    }

    void applyProperties(const Item& item, SceneObject& obj, const Json& o) {
        if (auto tag = o.find("tag"); tag != o.end()) {
            if (!tag->is_string())
                fail(at(item, "tag: expected a string, got " + json::kindOf(*tag)));
            if (!project.hasTag(tag->get<std::string>()))
                fail(at(item, "tag: unknown tag \"" + tag->get<std::string>() +
                                  "\" (project.json lists the tags)"));
            obj.tag = tag->get<std::string>();
        }
        if (auto layer = o.find("layer"); layer != o.end()) obj.layer = layerOf(item, *layer);
        if (auto active = o.find("active"); active != o.end()) {
            if (!active->is_boolean())
                fail(at(item, "active: expected true or false, got " + json::kindOf(*active)));
            obj.setActive(active->get<bool>());
        }
        if (auto t = o.find("transform"); t != o.end()) readTransform(item, obj.transform(), *t);
    }

    int layerOf(const Item& item, const Json& layer) {
        if (layer.is_string()) {
            auto n = project.layer(layer.get<std::string>());
            if (!n)
                fail(at(item, "layer: unknown layer \"" + layer.get<std::string>() +
                                  "\" (project.json lists the layers)"));
            return *n;
        }
        if (layer.is_number_integer() && layer.get<int64_t>() >= 0 &&
            layer.get<int64_t>() < Project::kLayerCount)
            return int(layer.get<int64_t>());
        std::string got = layer.is_number_integer() ? layer.dump() : json::kindOf(layer);
        fail(at(item, "layer: expected a layer name or a number from 0 to 31, got " + got));
    }

    void readTransform(const Item& item, Transform& t, const Json& value) {
        std::string unknown, problem;
        if (!value.is_object())
            fail(at(item, "transform: expected an object, got " + json::kindOf(value)));
        if (!hasOnly(value, {"position", "rotation", "scale"}, unknown))
            fail(at(item, "transform: unknown key \"" + unknown + "\""));
        Vec3 v;
        auto part = [&](const char* key, auto&& apply) {
            auto it = value.find(key);
            if (it == value.end()) return;
            if (!json::readNumbers(*it, &v[0], 3, problem))
                fail(at(item, std::string("transform ") + key + ": " + problem));
            apply(v);
        };
        part("position", [&](Vec3 p) { t.setLocalPosition(p); });
        part("rotation", [&](Vec3 e) { t.setLocalEulerAngles(e); });
        part("scale", [&](Vec3 s) { t.setLocalScale(s); });
    }

    // Components -----------------------------------------------------------------------

    void addComponents(const Item& item, SceneObject& obj, const Json& list) {
        if (!list.is_array())
            fail(at(item, "components: expected an array, got " + json::kindOf(list)));
        std::map<std::string, size_t> perType;
        for (size_t i = 0; i < list.size(); ++i) {
            const Json& entry = list[i];
            std::string place = "components[" + std::to_string(i) + "]: ";
            std::string unknown;
            if (!entry.is_object())
                fail(at(item, place + "expected an object, got " + json::kindOf(entry)));
            if (!hasOnly(entry, {"type", "enabled", "fields"}, unknown))
                fail(at(item, place + "unknown key \"" + unknown + "\""));
            auto type = entry.find("type");
            if (type == entry.end() || !type->is_string())
                fail(at(item, place + "expected a \"type\" name"));
            const std::string& name = type->get_ref<const std::string&>();
            if (name == TypeInfo::of<Transform>().name)
                fail(at(item,
                        place + "the transform is given by \"transform\", not as a component"));
            const TypeInfo* info = world.types().find(name);
            if (!info) fail(at(item, place + "unknown component type \"" + name + "\""));
            if (!info->create)
                fail(at(item, place + "the component type \"" + name + "\" cannot be created"));
            Component& c = obj.addComponent(*info);
            ComponentKey key{name, perType[name]++};
            if (auto enabled = entry.find("enabled"); enabled != entry.end()) {
                if (!enabled->is_boolean())
                    fail(at(item, "component " + key.text() + ", enabled: expected true or false"));
                c.setEnabled(enabled->get<bool>());
            }
            readComponentFields(item, c, key, entry);
        }
    }

    void readComponentFields(const Item& item, Component& c, const ComponentKey& key,
                             const Json& entry) {
        const TypeInfo& info = c.type();
        std::string where = "component " + key.text() + ", ";
        const Json* fields = nullptr;
        if (auto f = entry.find("fields"); f != entry.end()) {
            if (!f->is_object())
                fail(at(item, where + "fields: expected an object, got " + json::kindOf(*f)));
            fields = &*f;
            for (const auto& [name, value] : f->items())
                if (!info.findField(name))
                    fail(at(item, where + "field " + name + ": no such field in " + info.name));
        }
        for (const FieldInfo& field : info.fields) {
            if (auto [o, set] = findOverride(item, key, field.name); o) {
                readValue(
                    &c, field, *o->value, set->scope,
                    set->file + ": object " + set->instance + ", override of " + o->target + ", ");
            } else if (fields && fields->contains(field.name)) {
                readValue(&c, field, (*fields)[field.name], item.frames.back().scope,
                          at(item, where));
            }
        }
    }

    void readValue(Component* owner, const FieldInfo& field, const Json& value, Scope* scope,
                   std::string place) {
        readScope = scope;
        readPlace = std::move(place);
        std::string e = json::readField(owner, field, value, *this);
        if (!e.empty()) fail(readPlace + e);
    }

    std::string reference(RefBase& ref, const RefTarget& target, const std::string& path,
                          const std::string& field) override {
        pending.push_back({&ref, target, path, readScope, readPlace + "field " + field + ": "});
        return "";
    }

    std::string asset(AssetRefBase& ref, const std::string& path) override {
        return assets.fill(ref, path);
    }

    // Prefab instances -----------------------------------------------------------------

    void expandPrefab(Item& item) {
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

    void checkNotIncluded(const Item& item, const std::string& path) {
        std::string chain;
        bool cycle = false;
        for (const Frame& f : item.frames) {
            if (*f.file == path) cycle = true;
            if (cycle) chain += *f.file + " -> ";
        }
        if (cycle) fail(at(item, "the prefab " + path + " includes itself (" + chain + path + ")"));
    }

    // Each prefab file is read and parsed once per load, however many instances it has.
    const Json& prefabRoot(const Item& item, const std::string& path) {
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

    OverrideSet* readOverrides(const Item& item, const Json& o, const std::string& rootName) {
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
                set.byKey[overrideKey(rel, key, field)] = {&value, std::move(target), field};
            }
        }
        return &set;
    }

    static std::string canonicalPath(const std::string& path) {
        if (path.empty()) return "";
        std::string out;
        for (const auto& s : splitObjectPath(path))
            out = joinPath(out, pathSegment(s.name, s.index));
        return out;
    }

    // The outermost instance that sets this field wins; the inner ones it hides still count
    // as used.
    std::pair<Override*, const OverrideSet*> findOverride(const Item& item, const ComponentKey& key,
                                                          const std::string& field) {
        std::pair<Override*, const OverrideSet*> found{nullptr, nullptr};
        for (const Frame& f : item.frames) {
            if (!f.overrides) continue;
            auto it = f.overrides->byKey.find(overrideKey(f.relPath, key, field));
            if (it == f.overrides->byKey.end()) continue;
            it->second.used = true;
            if (!found.first) found = {&it->second, f.overrides};
        }
        return found;
    }

    void checkOverridesUsed() {
        for (const OverrideSet& set : overrideSets) {
            for (const auto& [key, o] : set.byKey) {
                if (!o.used)
                    fail(set.file + ": object " + set.instance + ", override of " + o.target +
                         ", field " + o.field + ": matches no field of the prefab");
            }
        }
    }

    // References -----------------------------------------------------------------------

    void resolveOne(const PendingRef& p) {
        std::string objectPart = p.path;
        ComponentKey key;
        bool named = p.target.kind == RefTarget::Kind::Component &&
                     splitComponentPath(p.path, objectPart, key);
        SceneObject* obj = findInScope(*p.scope, objectPart);
        if (!obj) fail(p.place + "the reference \"" + p.path + "\" resolves to nothing");
        switch (p.target.kind) {
        case RefTarget::Kind::Object: p.ref->setAnchor(obj->anchor()); break;
        case RefTarget::Kind::Transform: p.ref->setAnchor(obj->transform().anchor()); break;
        case RefTarget::Kind::Component: {
            // A path without a type takes the first component the field can hold.
            if (!named) key = {p.target.type->name, 0};
            Component* c = named ? findComponent(*obj, key) : firstInstance(*obj, *p.target.type);
            if (!c)
                fail(p.place + "the reference \"" + p.path +
                     "\" resolves to nothing (no component " + key.text() + " there)");
            if (!p.target.type->isInstance(*c))
                fail(p.place + "the reference \"" + p.path + "\" is a " + c->type().name +
                     ", the field takes a " + p.target.type->name);
            p.ref->setAnchor(c->anchor());
            break;
        }
        }
    }

    static Component* firstInstance(const SceneObject& obj, const TypeInfo& type) {
        for (const auto& c : obj.components())
            if (!c->destroyed() && type.isInstance(*c)) return c.get();
        return nullptr;
    }

    SceneObject* findInScope(const Scope& scope, const std::string& path) {
        std::vector<PathSegment> segments = splitObjectPath(path);
        if (scope.scene) return findObject(scene->roots(), segments);
        const PathSegment& first = segments.front();
        if (first.name != scope.rootName || first.index != 0) return nullptr;
        segments.erase(segments.begin());
        return segments.empty() ? scope.root : findObject(scope.root->children(), segments);
    }
};

SceneBuilder::SceneBuilder(World& world, std::string path)
    : impl(std::make_unique<Impl>(world, std::move(path))) {}

SceneBuilder::SceneBuilder(std::unique_ptr<Impl> i) : impl(std::move(i)) {}

std::unique_ptr<SceneBuilder> SceneBuilder::fromText(World& world, std::string text,
                                                     std::string fileName) {
    auto impl = std::make_unique<Impl>(world, std::move(fileName));
    impl->text = std::move(text);
    impl->fromFile = false;
    return std::unique_ptr<SceneBuilder>(new SceneBuilder(std::move(impl)));
}

SceneBuilder::~SceneBuilder() = default;

bool SceneBuilder::step(size_t maxObjects) {
    Impl& b = *impl;
    if (done()) return true;
    try {
        switch (b.stage) {
        case Impl::Stage::Read: b.read(); break;
        case Impl::Stage::Build: b.build(maxObjects); break;
        case Impl::Stage::Resolve: b.resolve(); break;
        case Impl::Stage::Done: break;
        }
    } catch (const Failure& f) {
        b.failure = f.message;
    } catch (const std::exception& e) {
        b.failure = b.file + ": internal error: " + e.what();
    }
    if (!b.failure.empty()) {
        // Nothing half-built stays: the detached scene goes before anyone sees it.
        b.scene.reset();
        b.work.clear();
        b.pending.clear();
        b.stage = Impl::Stage::Done;
    }
    return done();
}

void SceneBuilder::finish() {
    while (!step(SIZE_MAX)) {
    }
}

bool SceneBuilder::done() const { return impl->stage == Impl::Stage::Done; }

const std::string& SceneBuilder::error() const { return impl->failure; }

float SceneBuilder::progress() const {
    const Impl& b = *impl;
    switch (b.stage) {
    case Impl::Stage::Read: return 0;
    case Impl::Stage::Build:
        return 0.05f + 0.9f * float(b.built) / float(std::max<size_t>(b.total, 1));
    case Impl::Stage::Resolve: return 0.95f;
    case Impl::Stage::Done: return 1;
    }
    return 1;
}

std::unique_ptr<Scene> SceneBuilder::take() {
    IW_ASSERT(done(), "the scene is taken before its load has finished");
    return std::move(impl->scene);
}

LoadResult loadScene(World& world, std::string_view path) {
    SceneBuilder b(world, std::string(path));
    b.finish();
    return {b.take(), b.error()};
}

LoadResult loadSceneText(World& world, std::string_view text, std::string_view fileName) {
    auto b = SceneBuilder::fromText(world, std::string(text), std::string(fileName));
    b->finish();
    return {b->take(), b->error()};
}

}  // namespace iw
