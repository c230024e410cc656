// The radar: every tracked object gets two icons cloned from its own template, one riding on
// the object (shown while it is within the switch distance of the player) and one on a circle
// around the player in the object's direction (shown while it is farther). The radar's object
// follows the player 180 units above it, turning with the player's heading; a camera under it
// that sees only the icons' layer draws the radar picture.
#pragma once

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

#include <string>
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

// Puts a RadarObject with its icon template on every active object of a tag (the enemies of
// the level being played, ships cloned during it too), checking twice a second.
class RadarTagTracker : public iw::Component {
public:
    static constexpr const char* typeName = "RadarTagTracker";
    static void describe(iw::TypeBuilder& t);

    std::string tag = "Enemy";
    iw::Ref<iw::SceneObject> icon;
    float interval = 0.5f;  // seconds between checks

    void onStart() override;
    void Track();
};

// The camera that draws the radar picture: it sees only the icons' layer, which the main
// camera stops seeing.
class RadarView : public iw::Component {
public:
    static constexpr const char* typeName = "RadarView";
    static void describe(iw::TypeBuilder& t);

    int iconLayer = 12;

    void onStart() override;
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
