// Two chasers: the homing missile flies along its up axis and swings that axis toward a
// target; the straight chaser closes on its target and, once close, flies on in that direction.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace iw {
class RigidBody;
}

class HomingMissile : public iw::Component {
public:
    static constexpr const char* typeName = "HomingMissile";
    static void describe(iw::TypeBuilder& t);

    iw::Ref<iw::Transform> target;
    float speed = 5;
    float rotateSpeed = 200;  // radians per second per unit of misalignment
    iw::Ref<iw::RigidBody> rb;

    void onStart() override;
    void onPhysicsStep() override;
    void onTriggerEnter(iw::Collider& other) override;

    // The angular velocity that turns `heading` toward `toTarget`; zero when either is zero.
    static iw::Vec3 turnToward(iw::Vec3 heading, iw::Vec3 toTarget, float rotateSpeed);

private:
    bool spent = false;
};

class missileL : public iw::Component {
public:
    static constexpr const char* typeName = "missileL";
    static void describe(iw::TypeBuilder& t);

    iw::Vec3 direction{0};
    iw::Ref<iw::Transform> target;
    float speed = 15;
    bool collided = false;
    float closeDistance = 1;

    void onUpdate() override;
};
