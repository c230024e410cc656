/*
 * Turns one work item into a scene object: its entry is checked, the object made or adopted, its
 * properties and components read, and its children pushed for later. Field values go through
 * json::readField, which calls back into reference() and asset(); readScope, readPlace and
 * readOwner tell those callbacks what is being read. Assets are filled at once, but references to
 * objects are only noted in pending, because their targets may not exist yet. A wrong entry ends
 * the load through fail(), which throws with the place written out.
 */
#include "engine/scene/scene_builder_impl.h"

namespace iw {

using namespace scenefile;

// The item must not be an element of the stack it is given: pushing the children may move the
// elements while item.frames is still being read.
void SceneBuilder::Impl::buildItem(Item& item, std::vector<Item>& stack) {
    Value o = item.object;
    if (!o.is_object())
        fail(at(item, "entry " + std::to_string(item.entry) + ": expected an object, got " +
                          json::kindOf(o)));
    // Comes before the key check, because an instance entry has keys of its own, such as "prefab",
    // that the list below would refuse.
    if (json::has(o, "prefab")) return expandPrefab(item);
    std::string unknown;
    if (!hasOnly(o, {"name", "tag", "layer", "active", "transform", "components", "children"},
                 unknown))
        fail(at(item, "entry " + std::to_string(item.entry) + ": unknown key \"" + unknown + "\""));
    SceneObject& obj = item.made ? adoptObject(item) : makeObject(item, nameOf(item));
    applyProperties(item, obj, o);
    // Innermost instance first, so the outermost is applied last and wins. If the prefab's object
    // says layer 2, the inner instance 5 and the outer one 7, the object ends on layer 7.
    for (auto inst = item.instances.rbegin(); inst != item.instances.rend(); ++inst)
        applyProperties(item, obj, inst->entry);
    json::Wanted parts[] = {{"components"}, {"children"}};
    json::findEach(o, parts);
    if (parts[0].found) addComponents(item, obj, parts[0].value);
    if (Value kids = parts[1].value; parts[1].found) {
        if (!kids.is_array())
            fail(at(item, "children: expected an array, got " + json::kindOf(kids)));
        std::vector<Value> list = json::elementsOf(kids);
        for (size_t i = list.size(); i-- > 0;)
            stack.push_back({list[i], &obj, item.frames, {}, item.depth + 1, i});
    }
}

// The outermost instance that gives a name wins, then the object's own entry. A '/' is refused
// because it separates the names in an object path.
std::string SceneBuilder::Impl::nameOf(const Item& item) {
    Value name;
    bool named = false;
    for (const Instance& inst : item.instances)
        if (!named) named = json::find(inst.entry, "name", name);
    if (!named) named = json::find(item.object, "name", name);
    if (!named) fail(at(item, "entry " + std::to_string(item.entry) + ": the object needs a \"name\""));
    if (!name.is_string())
        fail(at(item, "entry " + std::to_string(item.entry) + ": name: expected a string, got " +
                          json::kindOf(name)));
    std::string text(json::textOf(name));
    if (text.find('/') != std::string::npos)
        fail(at(item, "entry " + std::to_string(item.entry) + ": the name \"" + text +
                          "\" holds a '/'"));
    return text;
}

SceneObject& SceneBuilder::Impl::makeObject(Item& item, const std::string& name) {
    // The scene's top objects have depth 1, so 100 levels pass and the 101st fails.
    if (item.depth > kMaxDepth)
        fail(at(item, "objects are nested deeper than " + std::to_string(kMaxDepth) + " levels"));
    // Counted before the object is made: number 20,000 still passes, the next one fails. The roots
    // of on-demand parts are counted here when they are deferred, and adoptObject does not count
    // them again.
    if (++createdObjects > kMaxObjects)
        fail(at(item, "the load would create more than " + std::to_string(kMaxObjects) +
                          " objects (prefab instances multiply)"));
    SceneObject& obj = scene->createObject(name, item.parent);
    // The count before this object tells siblings of one name apart: the first "Wheel" under a
    // parent gets 0, the second 1. The key must view obj.name and not the parameter, whose text
    // may be gone while the map is still in use.
    placeInFrames(item, obj, pathSegment(name, nameCounts[item.parent][obj.name]++));
    return obj;
}

// The root of an on-demand part was made at load; its prefab now starts from it.
SceneObject& SceneBuilder::Impl::adoptObject(Item& item) {
    // Uses the segment kept from the first making; counting the name again would place the root as
    // if it were another sibling.
    placeInFrames(item, *item.made->object, item.made->segment);
    return *item.made->object;
}

// Each frame follows the object by a path from its own root. For a prefab instance "Ship" in the
// scene, the scene's frame becomes "Ship", while the prefab's frame stays empty and its scope
// takes the object as root. A child "Gun" then is "Ship/Gun" in the first and "Gun" in the second.
void SceneBuilder::Impl::placeInFrames(Item& item, SceneObject& obj, const std::string& segment) {
    for (Frame& f : item.frames) {
        if (f.atRoot) {
            f.atRoot = false;
            f.scope->root = &obj;
        } else {
            appendPath(f.relPath, segment);
        }
    }
}

// Changes only what the entry gives, so it can run over the same object several times, once for
// each entry that places it. The item serves only for messages.
void SceneBuilder::Impl::applyProperties(const Item& item, SceneObject& obj, Value o) {
    json::Wanted parts[] = {{"tag"}, {"layer"}, {"active"}, {"transform"}};
    json::findEach(o, parts);
    if (Value tag = parts[0].value; parts[0].found) {
        if (!tag.is_string()) fail(at(item, "tag: expected a string, got " + json::kindOf(tag)));
        std::string name(json::textOf(tag));
        if (!project.hasTag(name))
            fail(at(item, "tag: unknown tag \"" + name + "\" (project.json lists the tags)"));
        obj.tag = name;
    }
    if (parts[1].found) obj.layer = layerOf(item, parts[1].value);
    if (Value active = parts[2].value; parts[2].found) {
        if (!active.is_bool())
            fail(at(item, "active: expected true or false, got " + json::kindOf(active)));
        obj.setActive(json::as<bool>(active));
    }
    if (parts[3].found) readTransform(item, obj.transform(), parts[3].value);
}

int SceneBuilder::Impl::layerOf(const Item& item, Value layer) {
    if (layer.is_string()) {
        std::string name(json::textOf(layer));
        auto n = project.layer(name);
        if (!n)
            fail(at(item, "layer: unknown layer \"" + name + "\" (project.json lists the layers)"));
        return *n;
    }
    if (layer.is_int64() && json::as<int64_t>(layer) >= 0 &&
        json::as<int64_t>(layer) < Project::kLayerCount)
        return int(json::as<int64_t>(layer));
    // A whole number out of range is shown by its value, so -1 reads "got -1"; anything else, such
    // as 2.5, is shown by its kind.
    bool whole = layer.is_int64() || layer.is_uint64();
    std::string got = whole ? json::dumpOf(layer) : json::kindOf(layer);
    fail(at(item, "layer: expected a layer name or a number from 0 to 31, got " + got));
}

void SceneBuilder::Impl::readTransform(const Item& item, Transform& t, Value value) {
    std::string unknown, problem;
    if (!value.is_object())
        fail(at(item, "transform: expected an object, got " + json::kindOf(value)));
    if (!hasOnly(value, {"position", "rotation", "scale"}, unknown))
        fail(at(item, "transform: unknown key \"" + unknown + "\""));
    Vec3 v;
    // A missing key leaves that part of the transform as it is: an instance that gives only a
    // position keeps its prefab's rotation and scale.
    auto part = [&](const char* key, auto&& apply) {
        Value it;
        if (!json::find(value, key, it)) return;
        if (!json::readNumbers(it, &v[0], 3, problem))
            fail(at(item, std::string("transform ") + key + ": " + problem));
        apply(v);
    };
    part("position", [&](Vec3 p) { t.setLocalPosition(p); });
    part("rotation", [&](Vec3 e) { t.setLocalEulerAngles(e); });
    part("scale", [&](Vec3 s) { t.setLocalScale(s); });
}

void SceneBuilder::Impl::addComponents(const Item& item, SceneObject& obj, Value list) {
    if (!list.is_array())
        fail(at(item, "components: expected an array, got " + json::kindOf(list)));
    std::map<std::string, size_t> perType;
    size_t i = 0;
    for (Value entry : json::itemsOf(list)) {
        std::string place = "components[" + std::to_string(i) + "]: ";
        std::string unknown;
        if (!entry.is_object())
            fail(at(item, place + "expected an object, got " + json::kindOf(entry)));
        if (!hasOnly(entry, {"type", "enabled", "fields"}, unknown))
            fail(at(item, place + "unknown key \"" + unknown + "\""));
        Value type;
        if (!json::find(entry, "type", type) || !type.is_string())
            fail(at(item, place + "expected a \"type\" name"));
        std::string name(json::textOf(type));
        if (name == TypeInfo::of<Transform>().name)
            fail(at(item, place + "the transform is given by \"transform\", not as a component"));
        const TypeInfo* info = world.types().find(name);
        if (!info) fail(at(item, place + "unknown component type \"" + name + "\""));
        if (!info->create)
            fail(at(item, place + "the component type \"" + name + "\" cannot be created"));
        Component& c = obj.addComponent(*info);
        // Numbered among components of the same type, not by place in the list: in Gun, Light, Gun
        // the last one is Gun number 1, though its entry is components[2]. Overrides are looked up
        // by this key.
        ComponentKey key{name, perType[name]++};
        if (Value enabled; json::find(entry, "enabled", enabled)) {
            if (!enabled.is_bool())
                fail(at(item, "component " + key.text() + ", enabled: expected true or false"));
            c.setEnabled(json::as<bool>(enabled));
        }
        readComponentFields(item, c, key, entry);
        ++i;
    }
}

void SceneBuilder::Impl::readComponentFields(const Item& item, Component& c,
                                             const ComponentKey& key, Value entry) {
    const TypeInfo& info = c.type();
    // The entry's values by field, found in one pass (the last, for a field written twice).
    std::vector<std::optional<Value>> given(info.fields.size());
    if (Value fields; json::find(entry, "fields", fields)) {
        if (!fields.is_object())
            fail(at(item, componentPlace(key) + "fields: expected an object, got " +
                              json::kindOf(fields)));
        for (simdjson::dom::key_value_pair member : json::membersOf(fields)) {
            const FieldInfo* field = info.findField(member.key);
            if (!field)
                fail(at(item, componentPlace(key) + "field " + std::string(member.key) +
                                  ": no such field in " + info.name));
            // The pointer difference is the field's index, which holds because findField points
            // into info.fields.
            given[size_t(field - info.fields.data())] = member.value;
        }
    }
    ComponentOverrides overrides = overridesOf(item, key);
    // Goes over the type's fields rather than the entry's, since an override may set a field that
    // the entry leaves out. A field given by neither keeps the value the component was created
    // with.
    for (size_t i = 0; i < info.fields.size(); ++i) {
        const FieldInfo& field = info.fields[i];
        if (auto [o, set] = findOverride(overrides, field.name); o) {
            // References in an override start from the scope of the instance that wrote it, not
            // from the prefab's. The entry's own value for the field is then not read at all.
            readValue(&c, field, o->value, set->scope, {nullptr, nullptr, set, o});
        } else if (given[i]) {
            readValue(&c, field, *given[i], item.frames.back().scope, {&item, &key});
        }
    }
}

// Sets the shared read state before the call, because the callbacks take scope, place and owner
// from it. The place may point at locals of the caller, so it is good only until this returns.
void SceneBuilder::Impl::readValue(Component* owner, const FieldInfo& field, Value value,
                                   Scope* scope, const ValuePlace& place) {
    readScope = scope;
    readPlace = place;
    readOwner = owner;
    std::string e = json::readField(owner, field, value, *this);
    if (!e.empty()) fail(textOf(readPlace) + e);
}

std::string SceneBuilder::Impl::textOf(const ValuePlace& p) const {
    if (p.set) return overridePlace(*p.set, *p.override);
    return at(*p.item, componentPlace(*p.component));
}

std::string SceneBuilder::Impl::textOf(const RefPlace& p) {
    std::string where = p.set ? overridePlace(*p.set, *p.override)
                              : at(p.frame, p.sceneObject ? &*p.sceneObject : nullptr,
                                   componentPlace(p.component));
    return where + "field " + p.field + ": ";
}

std::string SceneBuilder::Impl::componentPlace(const ComponentKey& key) {
    return "component " + key.text() + ", ";
}

std::string SceneBuilder::Impl::overridePlace(const OverrideSet& set, const Override& o) {
    return set.file + ": object " + set.instance + ", override of " + o.target + ", ";
}

// Copies the frame, path and component key, as the item they come from is gone by the time the
// reference is placed. The set and override can stay pointers, since a deque and a map keep their
// elements in place as they grow.
std::string SceneBuilder::Impl::reference(RefBase& ref, const RefTarget& target,
                                          const std::string& path, const std::string& field) {
    RefPlace place;
    place.set = readPlace.set;
    place.override = readPlace.override;
    if (const Item* item = readPlace.item) {
        place.frame = item->frames.back();
        if (item->frames.size() > 1) place.sceneObject = item->frames.front().relPath;
        place.component = *readPlace.component;
    }
    place.field = field;
    // The address of the reference itself is kept, so its component must stay where it is until
    // resolveOne has run.
    pending.push_back({&ref, target, path, readScope, std::move(place), readOwner});
    return "";
}

std::string SceneBuilder::Impl::asset(AssetRefBase& ref, const std::string& path) {
    return assets.fill(ref, path);
}

}  // namespace iw
