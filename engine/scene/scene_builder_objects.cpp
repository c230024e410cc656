#include "engine/scene/scene_builder_impl.h"

namespace iw {

using namespace scenefile;

void SceneBuilder::Impl::buildItem(Item& item, std::vector<Item>& stack) {
    const Json& o = *item.object;
    if (!o.is_object())
        fail(at(item, "entry " + std::to_string(item.entry) + ": expected an object, got " +
                          json::kindOf(o)));
    if (o.contains("prefab")) return expandPrefab(item);
    std::string unknown;
    if (!hasOnly(o, {"name", "tag", "layer", "active", "transform", "components", "children"},
                 unknown))
        fail(at(item, "entry " + std::to_string(item.entry) + ": unknown key \"" + unknown + "\""));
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

std::string SceneBuilder::Impl::nameOf(const Item& item) {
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

SceneObject& SceneBuilder::Impl::makeObject(Item& item, const std::string& name) {
    if (item.depth > kMaxDepth)
        fail(at(item, "objects are nested deeper than " + std::to_string(kMaxDepth) + " levels"));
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

void SceneBuilder::Impl::applyProperties(const Item& item, SceneObject& obj, const Json& o) {
    if (auto tag = o.find("tag"); tag != o.end()) {
        if (!tag->is_string()) fail(at(item, "tag: expected a string, got " + json::kindOf(*tag)));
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

int SceneBuilder::Impl::layerOf(const Item& item, const Json& layer) {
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

void SceneBuilder::Impl::readTransform(const Item& item, Transform& t, const Json& value) {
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

void SceneBuilder::Impl::addComponents(const Item& item, SceneObject& obj, const Json& list) {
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
            fail(at(item, place + "the transform is given by \"transform\", not as a component"));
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

void SceneBuilder::Impl::readComponentFields(const Item& item, Component& c,
                                             const ComponentKey& key, const Json& entry) {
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
    ComponentOverrides overrides = overridesOf(item, key);
    for (const FieldInfo& field : info.fields) {
        if (auto [o, set] = findOverride(overrides, field.name); o) {
            readValue(&c, field, *o->value, set->scope, {nullptr, nullptr, set, o});
        } else if (fields) {
            if (auto value = fields->find(field.name); value != fields->end())
                readValue(&c, field, *value, item.frames.back().scope, {&item, &where});
        }
    }
}

void SceneBuilder::Impl::readValue(Component* owner, const FieldInfo& field, const Json& value,
                                   Scope* scope, const ValuePlace& place) {
    readScope = scope;
    readPlace = place;
    std::string e = json::readField(owner, field, value, *this);
    if (!e.empty()) fail(textOf(readPlace) + e);
}

std::string SceneBuilder::Impl::textOf(const ValuePlace& p) const {
    if (p.set)
        return p.set->file + ": object " + p.set->instance + ", override of " + p.override->target +
               ", ";
    return at(*p.item, *p.where);
}

std::string SceneBuilder::Impl::reference(RefBase& ref, const RefTarget& target,
                                          const std::string& path, const std::string& field) {
    pending.push_back({&ref, target, path, readScope, textOf(readPlace) + "field " + field + ": "});
    return "";
}

std::string SceneBuilder::Impl::asset(AssetRefBase& ref, const std::string& path) {
    return assets.fill(ref, path);
}

}  // namespace iw
