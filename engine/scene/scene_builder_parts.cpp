/*
 * Handles prefab instances of which a load makes only the root until its chooser asks for the
 * rest. builtOnDemand checks that an entry may wait, and deferPart makes the root and stores the
 * untouched entry as a Part. While the chooser runs, build() expands that entry onto the existing
 * root. A failure there is stored and returned as false, not thrown through the chooser.
 */
#include "engine/scene/scene_builder_impl.h"

namespace iw {

using namespace scenefile;

bool SceneBuilder::Impl::builtOnDemand(const Item& item, const std::string& entry) {
    Value flag, active;
    if (!json::find(item.object, "onDemand", flag)) return false;
    if (!flag.is_bool())
        fail(at(item, entry + "onDemand: expected true or false, got " + json::kindOf(flag)));
    if (!json::as<bool>(flag)) return false;
    if (item.frames.size() > 1)
        fail(at(item, entry + "only an instance written in the scene file can be built on demand"));
    if (!json::find(item.object, "active", active) || !active.is_bool() || json::as<bool>(active))
        fail(at(item, entry + "an instance built on demand must be inactive (\"active\": false)"));
    // The root is made before its prefab is applied, so nameOf can find a name only in this entry.
    if (!json::has(item.object, "name"))
        fail(at(item, entry + "an instance built on demand needs its own \"name\""));
    return true;
}

void SceneBuilder::Impl::deferPart(Item& item) {
    // Copied before makeObject adds the root's segment to the frames; adoptObject adds it later,
    // and a later copy would get it twice.
    Item entry = item;  // messages of its later build name the place as a full load would
    SceneObject& root = makeObject(item, nameOf(item));
    applyProperties(item, root, item.object);
    // makeObject has already raised the count, so one less is the number it used: a first "Dock"
    // has count 1 and number 0.
    std::string segment = pathSegment(root.name, nameCounts[item.parent][root.name] - 1);
    Part& part = parts.emplace_back(Part{std::move(entry), {&root, std::move(segment)}});
    // Set only now that the part has its final address; the deque keeps it there as more parts
    // follow.
    part.item.made = &part.root;
}

std::vector<SceneObject*> SceneBuilder::Impl::unbuilt() const {
    std::vector<SceneObject*> out;
    for (const Part& p : parts)
        if (!p.built) out.push_back(p.root.object);
    return out;
}

bool SceneBuilder::Impl::build(SceneObject& root) {
    IW_ASSERT(choosing, "on-demand parts are built while their load chooses them");
    if (!failure.empty()) return false;
    Part* part = unbuiltPart(&root);
    if (!part) return true;
    try {
        buildPart(*part);
    } catch (const Failure& f) {
        failure = f.message;
        return false;
    }
    return true;
}

// As a full load would: the instance is expanded, its overrides checked, then its own
// references and those from elsewhere that waited for it are placed.
void SceneBuilder::Impl::buildPart(Part& part) {
    // Marked first, so that paths into this part no longer count as running into an unbuilt one.
    part.built = true;
    Item item = part.item;
    size_t setsBefore = overrideSets.size();
    expandPrefab(item);
    checkOverridesUsed(setsBefore);
    // resolve() emptied pending before the chooser ran, so what it holds now comes from this part.
    std::vector<PendingRef> refs = std::exchange(pending, {});
    std::ranges::move(std::exchange(part.waiting, {}), std::back_inserter(refs));
    for (const PendingRef& p : refs) resolveOne(p);
}

SceneBuilder::Impl::Part* SceneBuilder::Impl::unbuiltPart(const SceneObject* root) {
    for (Part& p : parts)
        if (p.root.object == root && !p.built) return &p;
    return nullptr;
}

SceneBuilder::Impl::Part* SceneBuilder::Impl::unbuiltOnPath(const Scope& scope,
                                                            const std::string& path) {
    if (!scope.scene || parts.empty()) return nullptr;
    const std::vector<SceneObject*>* level = &scene->roots();
    for (const PathSegment& s : splitObjectPath(path)) {
        SceneObject* at = pickSibling(*level, s);
        if (!at) return nullptr;
        // Stops at the unbuilt root, before segments whose objects do not exist yet:
        // "Dock/Crane/Hook" ends at an unbuilt Crane.
        if (Part* part = unbuiltPart(at)) return part;
        level = &at->children();
    }
    return nullptr;
}

void buildEveryPart(Scene&, OnDemandParts& parts) {
    for (SceneObject* root : parts.unbuilt())
        if (!parts.build(*root)) return;
}

}  // namespace iw
