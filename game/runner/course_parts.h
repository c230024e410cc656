// The pieces of an obstacle course the runner meets: ladders to climb, beams to balance on,
// the shooting range's targets and its gate, and the breath bar's two looks.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/session/health.h"

#include <string>

namespace iw {
class BoxCollider;
class Image;
}  // namespace iw

// A ladder's trigger volume: a runner inside it pushing forward climbs; at `top` it steps off.
class Ladder : public iw::Component {
public:
    static constexpr const char* typeName = "Ladder";
    static void describe(iw::TypeBuilder& t);
    iw::Ref<iw::Transform> top;
};

// A narrow beam: a runner standing on it walks slowly along its length (the object's z axis)
// and cannot step sideways off it.
class Beam : public iw::Component {
public:
    static constexpr const char* typeName = "Beam";
    static void describe(iw::TypeBuilder&) {}
    iw::Vec3 axis() const;
};

// A shooting-range target, whose hit points are a Health beside it: its death counts nothing
// toward the level (this is its controller), disables its colliders and tips it over; a
// target carrying a DisableTrigger reports its gate's collider to the level flow, which
// releases the gate after the third target.
class RangeTarget : public iw::Component, public IKillable {
public:
    static constexpr const char* typeName = "RangeTarget";
    static void describe(iw::TypeBuilder& t);
    void Die() override;
    void Revive() override {}
    bool fallen() const { return down; }

private:
    iw::Sequence fall();
    bool down = false;
};

// A harmful obstacle (a fire bar, barbed wire): touching it costs the runner hit points and
// throws it back the way it came.
class Hazard : public iw::Component {
public:
    static constexpr const char* typeName = "Hazard";
    static void describe(iw::TypeBuilder& t);
    float damage = 40;
    float knockBack = 5;  // metres per second
    void onContactBegin(const iw::Contact& contact) override;
};

// The look of a gate held by a box collider: once the collider is disabled, the gate sinks
// into the ground, so the player sees the way is open.
class GateLook : public iw::Component {
public:
    static constexpr const char* typeName = "GateLook";
    static void describe(iw::TypeBuilder& t);
    iw::Ref<iw::BoxCollider> gate;
    float sinkDepth = 4;    // metres
    float sinkTime = 1.5f;  // seconds
    void onUpdate() override;
    bool opened() const { return opening; }

private:
    iw::Sequence sink();
    bool opening = false;
};

// A notice's caption: shown only while the image of its parent object is enabled, so a
// trigger that switches the notice's image on and off shows its words with it.
class ImageCaption : public iw::Component {
public:
    static constexpr const char* typeName = "ImageCaption";
    static void describe(iw::TypeBuilder&) {}
    void onLateUpdate() override;
};

// The breath bar's animation states, played by name: "abc" shows the bar steady, "blink"
// flashes its fill in the warning colour.
class BreathBar : public iw::Component {
public:
    static constexpr const char* typeName = "BreathBar";
    static void describe(iw::TypeBuilder& t);
    iw::Ref<iw::Image> fill;
    iw::Color normalColor{0.45f, 0.78f, 0.96f, 1};
    iw::Color warningColor{0.95f, 0.25f, 0.15f, 1};
    float blinkPeriod = 0.5f;  // seconds for one flash
    void Play(std::string stateName);
    void onUpdate() override;
    const std::string& state() const { return current; }

private:
    std::string current = "abc";
    float phase = 0;
};
