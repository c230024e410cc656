// The radar: every tracked object gets two icons cloned from its own template, one riding on
// the object (shown while it is within the switch distance of the player) and one on a circle
// around the player in the object's direction (shown while it is farther). The radar's object
// follows the player 180 units above it, turning with the player's heading; a camera under it
// that sees only the icons' layer draws the radar picture.
#pragma once

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

#include <vector>

class RadarObject;

class Radar : public iw::Component {
public:
    static constexpr const char* typeName = "Radar";
    static void describe(iw::TypeBuilder& t);

    static constexpr float kHeight = 180;  // units above the player

    std::vector<iw::Ref<RadarObject>> trackObjects;
    std::vector<iw::Ref<iw::SceneObject>> radarObjects;   // in-range icons
    float switchDistance = 30;                            // units
    std::vector<iw::Ref<iw::SceneObject>> borderObjects;  // border icons, in step with the above
    iw::Ref<iw::Transform> playerTarget;                  // not read

    // The scene's radar, searched for when none is cached; none in a scene without one.
    static Radar* Instance();

    void onCreate() override;
    void onLateUpdate() override;

    void CreateObject(RadarObject& obj);
    // Unregisters a tracked object; one that never registered changes nothing.
    void RemoveObject(RadarObject& obj);

private:
    // The player's object: the controller the level plays.
    iw::SceneObject* player() const;
    void place(size_t i, iw::Vec3 centre);

    static inline iw::Ref<Radar> _instance;
};

class RadarObject : public iw::Component {
public:
    static constexpr const char* typeName = "RadarObject";
    static void describe(iw::TypeBuilder& t);

    iw::Ref<iw::SceneObject> radarPrefab;  // this object's icon template
    iw::Ref<iw::SceneObject> onRadar;      // the in-range clone
    iw::Ref<iw::SceneObject> onBorder;     // the border clone

    void onStart() override;
    void onDisable() override;
};
