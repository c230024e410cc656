// The minimap: the object it follows, and the markers of the items shown on it (ships,
// soldiers). The windowed game draws it; this keeps what it shows, headless.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/service.h"

#include <optional>
#include <string>
#include <vector>

namespace iw {

class TypeRegistry;

// Puts its object on the minimap while it is enabled on an active object.
class MinimapItem : public Component {
public:
    static constexpr const char* typeName = "MinimapItem";
    static void describe(TypeBuilder& t);

    std::string icon;  // the marker's sprite path; "" draws a dot
    Color color = Color::white();
    float size = 16;  // pixels on the map
    bool rotateWithObject = true;

    // Its marker was taken off the map; enabling it again does not bring it back.
    bool markerRemoved() const { return removed; }

    void onEnable() override;
    void onDisable() override;

private:
    friend class Minimap;
    bool removed = false;
};

struct MinimapMarker {
    Ref<MinimapItem> item;
    float alpha = 1;
    bool fading = false;  // on its way off the map
};

class Minimap : public Service {
public:
    float fadeSeconds = 0.5f;  // unscaled; how long a marker removed without hurry fades

    void setTarget(Ref<SceneObject> object) { followed = std::move(object); }
    SceneObject* target() const { return followed.get(); }

    // Shows the item's marker, also after it was removed.
    void addMarker(MinimapItem& item);
    // Takes the item's marker off the map, at once or fading out over fadeSeconds.
    void removeMarker(MinimapItem& item, bool immediate);
    // The same for the object's item; false when the object has none.
    bool removeMarker(SceneObject& object, bool immediate);
    bool hasMarker(const SceneObject& object) const;
    const std::vector<MinimapMarker>& markers() const { return shown; }
    // Where a marker's object lies from the followed object on the ground plane (world x, z);
    // no value without a target.
    std::optional<Vec2> offsetFromTarget(const MinimapMarker& marker) const;

    void endFrame() override;
    void sceneUnloading(Scene&) override { shown.clear(); }

private:
    friend class MinimapItem;
    void show(MinimapItem& item);
    void hide(MinimapItem& item);
    MinimapMarker* find(const MinimapItem& item);

    Ref<SceneObject> followed;
    std::vector<MinimapMarker> shown;
};

void registerMinimapTypes(TypeRegistry& registry);

}  // namespace iw
