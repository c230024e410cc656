// The exploding shell of the cannons: on its first contact it splashes (on water) or explodes,
// and damages every body within its blast. Spent after that first contact.
#pragma once

#include "engine/core/component.h"

class BulletTime : public iw::Component {
public:
    static constexpr const char* typeName = "BulletTime";
    static void describe(iw::TypeBuilder& t);

    static constexpr float kBlastRadius = 15;  // units
    static constexpr float kDamage = 5;

    int attackMask = 0;
    bool isEnemyDetected = false;

    void onEnable() override;
    void onTriggerEnter(iw::Collider& other) override;
    void Explode();

private:
    bool spent = false;
};

// Destroys its object a while after it was switched on.
class DestroyableObject : public iw::Component {
public:
    static constexpr const char* typeName = "DestroyableObject";
    static void describe(iw::TypeBuilder& t);

    float lifeTime = 0;  // seconds

    void onEnable() override;
};
