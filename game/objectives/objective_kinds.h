// The objective kinds a quest runs through: reach a place, look at an object long enough,
// destroy enemies, protect an allied ship while destroying its attackers, collect items.
#pragma once

#include "engine/core/math.h"
#include "engine/physics/physics_world.h"
#include "game/objectives/quest.h"

#include <string>
#include <vector>

namespace iw {
class Slider;
}
class Health;
class Collectable;

namespace QuestSystem {

// Met while the player is within detectionDistance of the target.
class LocationObjectives : public QuestObjective {
public:
    static constexpr const char* typeName = "LocationObjectives";
    static void describe(iw::TypeBuilder& t);

    iw::Ref<iw::Transform> targetLocation;
    iw::Ref<iw::SceneObject> player;
    float detectionDistance = 20;

    void CheckProgress() override;
};

}  // namespace QuestSystem

// Met once the camera has looked at an object of the "Interactive Objs" layer for
// totalPragress seconds without looking away.
class TimedObjective : public QuestObjective {
public:
    static constexpr const char* typeName = "TimedObjective";
    static void describe(iw::TypeBuilder& t);

    float totalPragress = 0;  // seconds; must be above 0
    float currentTime = 0;
    // How far along the camera's view an object counts as looked at.
    float lookDistance = 1.5f;
    iw::Ref<iw::SceneObject> player;
    iw::Ref<iw::Transform> cam;
    iw::Ref<iw::Transform> objectiveObject;
    iw::LayerMask interactiveLayer = 0;

    void onCreate() override;
    void CheckProgress() override;

private:
    void refreshViewer();
};

// Met when killAmount "EnemyKilled" events have been heard while it was enabled.
class KillEnemyObjective : public QuestObjective {
public:
    static constexpr const char* typeName = "KillEnemyObjective";
    static void describe(iw::TypeBuilder& t);

    int killAmount = 0;
    int currentKill = 0;

    void onEnable() override;
    void onDisable() override;
    void OnEnemyKilled();
    void UpdateProgress() override;
    void CheckProgress() override;
    void ObjectiveFailed() { isFailed = true; }
};

// Met when killAmount enemies are destroyed while the ally survives; the ally's loss loses the
// level. The ally's hit points show on the ally health bar.
class RescueAlly : public QuestObjective {
public:
    static constexpr const char* typeName = "RescueAlly";
    static void describe(iw::TypeBuilder& t);

    int killAmount = 0;
    int currentKill = 0;
    iw::Ref<iw::SceneObject> Ally;  // the allied ship, carrying a Health
    // The bar showing the ally's hit points; the player character's ally bar when unset.
    iw::Ref<iw::Slider> allyHealthBar;

    void onEnable() override;
    void onDisable() override;
    void onStart() override;
    void OnEnemyKilled();
    void OnAllyKilled();
    void UpdateProgress() override;
    void CheckProgress() override;
    void ObjectiveFailed();

private:
    Health* allyHealth() const;
    iw::Slider* bar() const;
};

namespace QuestSystem {

// Met when collectionAmount items below it have been picked up.
class CollectionObjectives : public QuestObjective {
public:
    static constexpr const char* typeName = "CollectionObjectives";
    static void describe(iw::TypeBuilder& t);

    int collectionAmount = 0;
    int currentAmount = 0;
    std::string verb;
    iw::Ref<iw::SceneObject> itemToCollect;
    std::vector<iw::Ref<Collectable>> checkPoints;

    int CollectionAmount() const { return collectionAmount; }
    int CurrentAmount() const { return currentAmount; }
    const iw::Ref<iw::SceneObject>& ItemToCollect() const { return itemToCollect; }

    void UpdateProgress() override;
    void CheckProgress() override;
    void ObjectiveFailed() { isFailed = true; }
    std::string ToString() const override;
};

}  // namespace QuestSystem

// A place record kept for scene data.
class Location : public iw::Component {
public:
    static constexpr const char* typeName = "Location";
    static void describe(iw::TypeBuilder& t);

    enum class ZoneTypes { A = 0, B = 1, C = 2, None = 3 };

    iw::Vec3 worldCord3D{0};
    iw::Vec2 worldCord2D{0};
    int zone = int(ZoneTypes::None);

    iw::Vec3 WorldCord3D() const { return worldCord3D; }
    iw::Vec2 WorldCord2D() const { return worldCord2D; }
    ZoneTypes Zone() const { return ZoneTypes(zone); }
};
