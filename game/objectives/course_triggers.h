// The small components placed in levels that end or advance a level when something touches
// them: finish points, checkpoints, deadly obstacles, losing zones, the health-bar watcher,
// the shooting range's barrier and a rotation aligner for flying bodies.
#pragma once

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

#include <vector>

namespace iw {
class Slider;
class Image;
class BoxCollider;
}  // namespace iw

// Fails the level the first frame the player's health bar is empty.
class PlayerFall : public iw::Component {
public:
    static constexpr const char* typeName = "PlayerFall";
    static void describe(iw::TypeBuilder& t);
    iw::Ref<iw::Slider> playerHealth;
    bool isGameover = false;
    void onUpdate() override;
};

// A deadly obstacle: touching it loses the level.
class hurdle : public iw::Component {
public:
    static constexpr const char* typeName = "hurdle";
    static void describe(iw::TypeBuilder&) {}
    void onContactBegin(const iw::Contact& contact) override;
};

// A finish point: one objective step, once.
class DestinationChecck : public iw::Component {
public:
    static constexpr const char* typeName = "DestinationChecck";
    static void describe(iw::TypeBuilder& t);
    bool isReached = false;
    void onContactBegin(const iw::Contact& contact) override;
};

// A checkpoint the submarine must pass: one objective step, once.
class Checkpoints : public iw::Component {
public:
    static constexpr const char* typeName = "Checkpoints";
    static void describe(iw::TypeBuilder&) {}
    void onTriggerEnter(iw::Collider& other) override;

private:
    // Its own removal waits for the end of the frame; a second entry before then is ignored.
    bool passed = false;
};

// A losing zone, or with isNotify a notice zone that shows the shooting controls for 5 s.
class LevelFailTrigger : public iw::Component {
public:
    static constexpr const char* typeName = "LevelFailTrigger";
    static void describe(iw::TypeBuilder& t);
    iw::Ref<iw::SceneObject> Image;
    iw::Ref<iw::SceneObject> shootButton;
    std::vector<iw::Ref<iw::Image>> Crosshairs;
    bool isNotify = false;
    void onStart() override;
    void onTriggerEnter(iw::Collider& other) override;
    void RemoveImage();
};

// A mine field edge: the submarine touching it loses the level at the next check.
class gameover : public iw::Component {
public:
    static constexpr const char* typeName = "gameover";
    static void describe(iw::TypeBuilder&) {}
    void onTriggerEnter(iw::Collider& other) override;
};

// A guarded place: an enemy reaching it loses the level.
class EnemyWin : public iw::Component {
public:
    static constexpr const char* typeName = "EnemyWin";
    static void describe(iw::TypeBuilder&) {}
    void onTriggerEnter(iw::Collider& other) override;
};

// Carries the barrier that the third shooting-range target releases.
class DisableTrigger : public iw::Component {
public:
    static constexpr const char* typeName = "DisableTrigger";
    static void describe(iw::TypeBuilder& t);
    iw::Ref<iw::BoxCollider> cube;
};

// Turns a flying body to face along its velocity, from the end of its first contact on.
class Rotation : public iw::Component {
public:
    static constexpr const char* typeName = "Rotation";
    static void describe(iw::TypeBuilder& t);
    bool _rotate = false;
    void onUpdate() override;
    void onContactBegin(const iw::Contact& contact) override;
    void onContactEnd(const iw::Contact& contact) override;
};

// Markers placed by scene data; they have no behaviour.
class levelcomplete : public iw::Component {
public:
    static constexpr const char* typeName = "levelcomplete";
    static void describe(iw::TypeBuilder&) {}
};
class EndPoint : public iw::Component {
public:
    static constexpr const char* typeName = "EndPoint";
    static void describe(iw::TypeBuilder&) {}
};
class CountrySidePack : public iw::Component {
public:
    static constexpr const char* typeName = "CountrySidePack";
    static void describe(iw::TypeBuilder&) {}
};
