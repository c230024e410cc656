// What the exploding projectiles share: the damage of one blast to the bodies around it and the
// enemy health bar a hit fills.
#pragma once

#include "engine/core/math.h"

namespace iw {
class World;
}
class IDamageable;

namespace blast_damage {
// Deals `damage` once to each collider on the "Body" layer within `radius` of `centre` that
// has hit points on it or above it; `onHit` hears each victim. Returns the number of hits.
int areaDamage(iw::World& world, iw::Vec3 centre, float radius, float damage,
               void (*onHit)(IDamageable&) = nullptr);
// Shows the enemy health bar filled with the victim's hit points.
void showEnemyBar(IDamageable& victim);
}  // namespace blast_damage
