// Items placed in a level that count toward the collection objective above them when picked
// up (apples, stones, checkpoints, destructible pick-ups), the ammunition pick-up of the
// training, and the player's inventory record. Picking up is bound in scene data.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"

namespace QuestSystem {
class CollectionObjectives;
}

class ICollectable {
public:
    virtual ~ICollectable() = default;
    virtual void PickUp() = 0;
};

class Collectable : public iw::Component, public ICollectable {
public:
    static constexpr const char* typeName = "Collectable";
    static void describe(iw::TypeBuilder& t);

    bool isPlayer = false;
    int id = 0;
    int speedLimit = 100;
    bool isObjective = true;
    iw::Ref<QuestSystem::CollectionObjectives> objectiveScript;

    bool IsPlayer() const { return isPlayer; }
    void onCreate() override;
    // Counts one item for the objective, then the item disappears (it may be reactivated).
    void PickUp() override;
};

// Item kinds told apart in scene data.
class Apple : public Collectable {
public:
    static constexpr const char* typeName = "Apple";
    static void describe(iw::TypeBuilder& t) { Collectable::describe(t); }
};
class Stone : public Collectable {
public:
    static constexpr const char* typeName = "Stone";
    static void describe(iw::TypeBuilder& t) { Collectable::describe(t); }
};
class CheckPoint : public Collectable {
public:
    static constexpr const char* typeName = "CheckPoint";
    static void describe(iw::TypeBuilder& t) { Collectable::describe(t); }
};

// A pick-up destroyed when taken. Its damage operations take nothing: weapons do not find it.
class Killable : public iw::Component, public ICollectable {
public:
    static constexpr const char* typeName = "Killable";
    static void describe(iw::TypeBuilder& t);

    bool isObjective = true;
    iw::Ref<QuestSystem::CollectionObjectives> objectiveScript;

    void onCreate() override;
    void PickUp() override;
    void TakeDamage(float) {}
    void TakeDamage(float, iw::Vec3) {}
};

// The ammunition crate of the training: raises "AmmoPick" once, then disappears.
class AmmoPickUp : public iw::Component, public ICollectable {
public:
    static constexpr const char* typeName = "AmmoPickUp";
    static void describe(iw::TypeBuilder& t);

    void PickUp() override;
    bool picked() const { return taken; }

private:
    bool taken = false;
};

// The inventory record of a player on foot; its counts come from scene data.
class Player : public iw::Component {
public:
    static constexpr const char* typeName = "Player";
    static void describe(iw::TypeBuilder& t);

    static Player* Instance() { return _instance.get(); }

    int appleCount = 0;
    int stoneCount = 0;
    int woodCount = 0;
    bool hasHammer = false;
    bool hasHome = false;
    iw::AssetRef<iw::AudioClip> footStepSound, hitSound, playerDeath;
    iw::Ref<iw::SceneObject> Axe;

    void onCreate() override { _instance = this; }
    void onStart() override { invoke("GetHammerAndHome", 0.5f); }
    void GetHammerAndHome() {}
    void OnItemConsumed(int) {}
    void FillInVentory() {}

private:
    static inline iw::Ref<Player> _instance;
};
