// Hit points of every damageable actor. Weapons lower them through IDamageable; a death goes to
// the actor's own controller (IKillable), or, for actors no controller handles, straight to the
// level's objective count.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

class IDamageable {
public:
    virtual ~IDamageable() = default;
    virtual void SetStartingHealth(float v) = 0;
    virtual float StartingHealth() const = 0;
    virtual void SetCurrentHealth(float v) = 0;
    virtual float CurrentHealth() const = 0;
    virtual void TakeDamage(float damageAmount) = 0;
    virtual void TakeDamage(float damageAmount, iw::Vec3 damagePosition) = 0;
    virtual void Repair(float repairAmount) = 0;
};

class IKillable {
public:
    virtual ~IKillable() = default;
    virtual void Die() = 0;
    virtual void Revive() = 0;
};

class Health : public iw::Component, public IDamageable {
public:
    static constexpr const char* typeName = "Health";
    static void describe(iw::TypeBuilder& t);

    float startingHealth = 0;  // scene data
    float currentHealth = 0;
    bool isDead = false;

    void SetStartingHealth(float v) override { startingHealth = v; }
    float StartingHealth() const override { return startingHealth; }
    void SetCurrentHealth(float v) override { currentHealth = v; }
    float CurrentHealth() const override { return currentHealth; }
    bool IsDead() const { return isDead; }
    void SetIsDead(bool v) { isDead = v; }

    void onStart() override;
    void TakeDamage(float damageAmount) override;
    void TakeDamage(float damageAmount, iw::Vec3 damagePosition) override;
    void Repair(float repairAmount) override;

private:
    // Marks the hit points dead when they reach zero; returns true on that hit.
    bool loseHealth(float damageAmount);
    IKillable* findKillable() const;
    iw::Sequence RepairHealthSlowly(float repairAmount);
};
