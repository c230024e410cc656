// The explosive missile: a direct hit on an enemy deals heavy damage at once; touching anything
// else arms a delayed blast that hurts every body near it. Spent after its first hit or blast.
#pragma once

#include "engine/core/component.h"

class Missile : public iw::Component {
public:
    static constexpr const char* typeName = "Missile";
    static void describe(iw::TypeBuilder& t);

    static constexpr float kDirectDamage = 100;
    static constexpr float kBlastDamage = 10;
    static constexpr float kBlastRadius = 15;  // units
    static constexpr float kBlastDelay = 8;    // seconds after a contact with a non-enemy

    void onTriggerEnter(iw::Collider& other) override;
    void Explode();
    bool spent() const { return used; }

private:
    bool used = false;
};
