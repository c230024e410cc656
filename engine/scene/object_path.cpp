/*
 * Turns written paths into objects and components, and objects and components back into text.
 * Reading cuts the text into pairs of name and index, then walks down from the roots, counting
 * siblings of equal name at each level. Writing climbs from the object through its parents and
 * counts the equal names ahead of it. Indices start at zero and follow list order, so reordering
 * siblings of the same name changes which one a path means.
 */
#include "engine/scene/object_path.h"

#include "engine/core/scene.h"

namespace iw {

namespace {

// Splits "Name[12]" into "Name" and 12; false when the text does not end in an index.
bool splitIndex(std::string_view text, std::string_view& name, size_t& index) {
    // On false, name and index must stay untouched: callers fill them with the whole text and 0
    // beforehand and carry on with those.
    if (text.size() < 3 || text.back() != ']') return false;
    // The last bracket counts, so "Slot[1][0]" splits into "Slot[1]" and 0.
    size_t open = text.rfind('[');
    // At least one digit must stand between the brackets: "Boat[]" has open 4 and size 6, and 6 >
    // 5 refuses it.
    if (open == std::string_view::npos || open + 2 > text.size() - 1) return false;
    size_t value = 0;
    for (size_t i = open + 1; i + 1 < text.size(); ++i) {
        char c = text[i];
        // The limit is tested before each multiplication, so value cannot pass 1000000009 and fits
        // even a 32-bit size_t.
        if (c < '0' || c > '9' || value > 100000000) return false;
        value = value * 10 + size_t(c - '0');
    }
    name = text.substr(0, open);
    index = value;
    return true;
}

template <class Item>
size_t indexAmong(const std::vector<Item*>& items, const Item* item, auto&& sameName) {
    size_t n = 0;
    for (const Item* other : items) {
        if (other == item) break;
        if (sameName(*other)) ++n;
    }
    return n;
}

}  // namespace

std::vector<PathSegment> splitObjectPath(std::string_view path) {
    std::vector<PathSegment> out;
    while (true) {
        size_t slash = path.find('/');
        // Without a slash, npos makes substr take the whole rest. An empty path therefore gives
        // one segment with an empty name, not an empty list.
        std::string_view part = path.substr(0, slash);
        std::string_view name = part;
        size_t index = 0;
        splitIndex(part, name, index);
        out.push_back({std::string(name), index});
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return out;
}

std::string pathSegment(std::string_view name, size_t index) {
    std::string_view inner;
    size_t ignored = 0;
    // A first sibling named "Slot[1]" must be written "Slot[1][0]"; left bare, it would be read
    // back as the second "Slot".
    if (index == 0 && !splitIndex(name, inner, ignored)) return std::string(name);
    return std::string(name) + "[" + std::to_string(index) + "]";
}

std::string joinPath(std::string_view parent, std::string_view segment) {
    std::string out(parent);
    appendPath(out, segment);
    return out;
}

void appendPath(std::string& path, std::string_view segment) {
    if (!path.empty()) path += '/';
    path += segment;
}

SceneObject* pickSibling(const std::vector<SceneObject*>& objects, const PathSegment& segment) {
    size_t seen = 0;
    for (SceneObject* o : objects) {
        if (o->name != segment.name) continue;
        // Only objects of the right name advance the count, and it is compared before it grows:
        // index 2 passes over two matches and returns the third.
        if (seen++ == segment.index) return o;
    }
    return nullptr;
}

SceneObject* findObject(const std::vector<SceneObject*>& roots,
                        const std::vector<PathSegment>& segments) {
    const std::vector<SceneObject*>* level = &roots;
    // Stays null when there are no segments.
    SceneObject* at = nullptr;
    for (const auto& s : segments) {
        at = pickSibling(*level, s);
        if (!at) return nullptr;
        level = &at->children();
    }
    return at;
}

std::string objectPath(const SceneObject& object) {
    const SceneObject* parent = object.parent();
    const auto& siblings = parent ? parent->children() : object.scene().roots();
    size_t index =
        indexAmong(siblings, &object, [&](const SceneObject& o) { return o.name == object.name; });
    std::string segment = pathSegment(object.name, index);
    return parent ? joinPath(objectPath(*parent), segment) : segment;
}

std::string ComponentKey::text() const {
    return index == 0 ? type : type + "[" + std::to_string(index) + "]";
}

bool splitComponentPath(std::string_view path, std::string& objectPart, ComponentKey& key) {
    size_t colon = path.rfind(':');
    if (colon == std::string_view::npos) return false;
    objectPart = std::string(path.substr(0, colon));
    key = parseComponentKey(path.substr(colon + 1));
    return true;
}

ComponentKey parseComponentKey(std::string_view text) {
    std::string_view name = text;
    size_t index = 0;
    splitIndex(text, name, index);
    return {std::string(name), index};
}

ComponentKey componentKey(const Component& component) {
    std::vector<Component*> all;
    // indexAmong works on plain pointers, so they are gathered first, in the object's own order.
    for (const auto& c : component.object().components()) all.push_back(c.get());
    const std::string& type = component.type().name;
    size_t index =
        indexAmong(all, &component, [&](const Component& c) { return c.type().name == type; });
    return {type, index};
}

Component* findComponent(const SceneObject& object, const ComponentKey& key) {
    size_t seen = 0;
    for (const auto& c : object.components()) {
        if (c->type().name != key.type || c->destroyed()) continue;
        if (seen++ == key.index) return c.get();
    }
    return nullptr;
}

}  // namespace iw
