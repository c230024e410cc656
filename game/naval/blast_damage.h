// What the exploding projectiles share: the damage of one blast to the bodies around it and the
// enemy health bar a hit fills.
#pragma once

#include "engine/core/math.h"

#include <vector>

namespace iw {
class World;
}
class IDamageable;

namespace blast_damage {
// Deals `damage` once to each collider on the "Body" layer within `radius` of `centre` that
// has hit points on it or above it (so an actor with two such colliders is hit twice).
// Returns the victims, one entry per hit.
std::vector<IDamageable*> areaDamage(iw::World& world, iw::Vec3 centre, float radius, float damage);
// Shows the enemy health bar filled with the victim's hit points.
void showEnemyBar(IDamageable& victim);
}  // namespace blast_damage
