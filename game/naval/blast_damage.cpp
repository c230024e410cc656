/*
 * Applies one blast to the damageable bodies in a sphere and puts a victim's hit points on the
 * shared enemy bar.
 */
#include "game/naval/blast_damage.h"

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/slider.h"
#include "game/naval/layers.h"
#include "game/session/all_ref.h"
#include "game/session/health.h"

namespace blast_damage {

std::vector<IDamageable*> areaDamage(iw::World& world, iw::Vec3 centre, float radius, float damage) {
    std::vector<IDamageable*> hit;
    auto* physics = world.service<iw::PhysicsWorld>();
    if (!physics) return hit;
    for (iw::Collider* c : physics->overlapSphere(centre, radius, layers::kBodyMask)) {
        // Searches upwards from the collider, so a hit on a child part reaches the hit points kept
        // on its parent.
        auto* victim = c->object().getComponentInParent<IDamageable>(true);
        if (!victim) continue;
        victim->TakeDamage(damage);
        hit.push_back(victim);
    }
    return hit;
}

// Does nothing without the bar. The maximum goes in before the value, which is then shown on this
// victim's scale.
void showEnemyBar(IDamageable& victim) {
    AllRef* refs = AllRef::instance();
    if (!refs || !refs->EnemyHealthSlider) return;
    refs->EnemyHealthSlider->object().setActive(true);
    refs->EnemyHealthSlider->setMaxValue(victim.StartingHealth());
    refs->EnemyHealthSlider->setValue(victim.CurrentHealth());
}

}  // namespace blast_damage
