/*
 * Keeps the list of minimap markers in step with the items in the scene. Enabling an item shows
 * its marker and disabling it hides it, while addMarker and removeMarker also set the item's
 * removed flag, which outlasts disabling. A fading marker stays in the list until endFrame has
 * used up its alpha.
 */
#include "engine/services/minimap.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

#include <algorithm>

namespace iw {

void MinimapItem::describe(TypeBuilder& t) {
    t.field("icon", &MinimapItem::icon)
        .field("color", &MinimapItem::color)
        .field("size", &MinimapItem::size)
        .field("rotateWithObject", &MinimapItem::rotateWithObject);
}

void MinimapItem::onEnable() {
    if (auto* map = world().service<Minimap>(); map && !removed) map->show(*this);
}

void MinimapItem::onDisable() {
    if (auto* map = world().service<Minimap>()) map->hide(*this);
}

MinimapMarker* Minimap::find(const MinimapItem& item) {
    for (auto& m : shown)
        if (m.item.get() == &item) return &m;
    return nullptr;
}

void Minimap::show(MinimapItem& item) {
    // Reusing the entry keeps one marker per item, and also cancels a fade by restoring full
    // alpha.
    if (MinimapMarker* m = find(item)) {
        *m = {Ref<MinimapItem>(item), 1, false};
    } else {
        shown.push_back({Ref<MinimapItem>(item), 1, false});
    }
}

void Minimap::hide(MinimapItem& item) {
    std::erase_if(shown, [&](const MinimapMarker& m) { return m.item.get() == &item; });
}

void Minimap::addMarker(MinimapItem& item) {
    item.removed = false;
    if (item.isActiveAndEnabled()) show(item);
}

void Minimap::removeMarker(MinimapItem& item, bool immediate) {
    // Set even when no marker is showing, so an item removed while disabled stays off the map when
    // enabled.
    item.removed = true;
    if (immediate) return hide(item);
    if (MinimapMarker* m = find(item)) m->fading = true;
}

bool Minimap::removeMarker(SceneObject& object, bool immediate) {
    auto* item = object.getComponent<MinimapItem>();
    if (!item) return false;
    removeMarker(*item, immediate);
    return true;
}

bool Minimap::hasMarker(const SceneObject& object) const {
    return std::any_of(shown.begin(), shown.end(), [&](const MinimapMarker& m) {
        return m.item && &m.item->object() == &object;
    });
}

std::optional<Vec2> Minimap::offsetFromTarget(const MinimapMarker& marker) const {
    SceneObject* t = followed.get();
    if (!t || !marker.item) return std::nullopt;
    Vec3 d = marker.item->transform().position() - t->transform().position();
    return Vec2(d.x, d.z);
}

void Minimap::endFrame() {
    // The share of full alpha lost this frame: 0.125 s of a 0.5 s fade takes 0.25, so four such
    // frames end it. With fadeSeconds at zero or below, the step is 1 and the marker goes at once.
    float step = fadeSeconds > 0 ? world().time().unscaledDelta / fadeSeconds : 1;
    for (auto& m : shown)
        if (m.fading) m.alpha -= step;
    // Also drops markers whose item no longer exists, which find() could not match.
    std::erase_if(shown, [](const MinimapMarker& m) { return !m.item || m.alpha <= 0; });
}

void registerMinimapTypes(TypeRegistry& registry) { registry.add<MinimapItem>(); }

}  // namespace iw
