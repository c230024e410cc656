#include "game/session/health.h"

#include "engine/core/scene_object.h"
#include "game/naval/object_damage_control.h"
#include "game/session/level_manager.h"

void Health::describe(iw::TypeBuilder& t) {
    t.field("startingHealth", &Health::startingHealth)
        .field("currentHealth", &Health::currentHealth)
        .field("isDead", &Health::isDead)
        .method("Repair", &Health::Repair);
}

void Health::onStart() { currentHealth = startingHealth; }

bool Health::loseHealth(float damageAmount) {
    if (isDead) return false;
    currentHealth -= damageAmount;
    if (currentHealth > 0) return false;
    isDead = true;
    return true;
}

IKillable* Health::findKillable() const { return object().getComponentInChildren<IKillable>(); }

void Health::TakeDamage(float damageAmount) {
    if (!loseHealth(damageAmount)) return;
    IKillable* killable = findKillable();
    // A controller's Die counts the kill where it should (enemies) and not otherwise (the
    // player, allies); only deaths no controller handles are counted here, so dying never
    // advances a level and one kill is one step.
    if (!killable || dynamic_cast<ObjectDamageControl*>(killable)) {
        if (LevelManager* level = LevelManager::instance.get()) {
            level->Objectives -= 1;
            level->OnLevelCheck();
        }
    }
    if (killable) killable->Die();
}

void Health::TakeDamage(float damageAmount, iw::Vec3) {
    if (!loseHealth(damageAmount)) return;
    if (IKillable* killable = findKillable()) killable->Die();
}

void Health::Repair(float repairAmount) { startSequence(RepairHealthSlowly(repairAmount)); }

iw::Sequence Health::RepairHealthSlowly(float repairAmount) {
    while (currentHealth < startingHealth) {
        currentHealth += repairAmount;
        co_await iw::NextFrame{};
    }
}
