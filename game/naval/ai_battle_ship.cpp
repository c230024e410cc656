/*
 * Detects the player with a trigger sphere and steers the ship on the same object towards the
 * chosen target. BattleShip calls Tick() once per update; it writes throttle, rudder and fire
 * flags into the ship's input record and then hands the target's position to AIAttacking(). A
 * target stays set after the player leaves the sphere.
 */
#include "game/naval/ai_battle_ship.h"

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "game/naval/battle_ship.h"
#include "game/player/character.h"
#include "game/session/health.h"

#include <cmath>

void AIBattleShip::describe(iw::TypeBuilder& t) {
    t.field("radarRange", &AIBattleShip::radarRange)
        .field("attackRange", &AIBattleShip::attackRange)
        .field("playerShip", &AIBattleShip::playerShip)
        .field("target", &AIBattleShip::target)
        .field("playerInrange", &AIBattleShip::playerInrange)
        .field("inAttackRange", &AIBattleShip::inAttackRange)
        .method("HandleHealth", &AIBattleShip::HandleHealth);
}

void AIBattleShip::onCreate() {
    battleShip = object().getComponent<BattleShip>();
    myHealth = object().getComponent<Health>();
    // Set at creation because BattleShip::onStart reads this flag to decide whether to look up its
    // AI.
    if (battleShip) battleShip->AIShipController = true;
    else log().error("AIBattleShip needs a BattleShip on the same object");
    auto& sphere = object().addComponent<iw::SphereCollider>();
    sphere.isTrigger = true;
    // The radius is copied once, so a later change of radarRange does not resize the sphere.
    sphere.radius = radarRange;
    rangeCollider = &sphere;
}

bool AIBattleShip::isEnemy() const { return battleShip && battleShip->Type == BattleShip::ShipType::Enemy; }

bool AIBattleShip::isPlayerVessel(const iw::Collider& c) {
    return c.object().compareTag("Submarine") || c.object().compareTag("Player");
}

void AIBattleShip::onTriggerEnter(iw::Collider& other) {
    // Only enemies pick a target by detection, and the first one is kept: a second vessel entering
    // does not replace it.
    if (!isPlayerVessel(other) || !isEnemy() || target) return;
    playerInrange = true;
    // Order of choice: the assigned playerShip, then the character's current controller, then the
    // object that entered.
    iw::SceneObject* player = playerShip.get();
    if (!player)
        if (Character* c = Character::Instance()) player = c->currentController.get();
    if (!player) player = &other.object();
    target = &player->transform();
}

void AIBattleShip::onTriggerExit(iw::Collider& other) {
    if (isPlayerVessel(other)) playerInrange = false;
}

float AIBattleShip::rudderToward(iw::Vec3 forward, iw::Vec3 up, iw::Vec3 toTarget) {
    iw::Vec3 f = iw::normalizeSafe(toTarget);
    // Flattened so that a height difference does not affect the turn. Facing (0,0,1) with the
    // target along (1,0,0), the cross product is (0,1,0), which agrees with up and gives +1.
    f.y = 0;
    const iw::Vec3 c = iw::normalizeSafe(glm::cross(forward, f));
    return glm::dot(c, up) >= 0 ? 1.0f : -1.0f;
}

void AIBattleShip::Tick() {
    if (!target || !battleShip) return;
    InputHandler& input = battleShip->input;
    const iw::Vec3 here = transform().position();
    const iw::Vec3 there = target->position();
    const float d = glm::length(there - here);
    // With attackRange 100, a target 120 away gives full throttle and full rudder; at 80 both drop
    // to zero and the ship aims and fires.
    inAttackRange = d < attackRange;
    input.vertical = inAttackRange ? 0.0f : 1.0f;
    input.horizontal = rudderToward(transform().forward(), transform().up(), there - here) * input.vertical;
    input.aiming = input.fire = inAttackRange;
    // Called out of range too, because it also advances the reload timer: a ship that has sailed
    // long enough can fire as soon as it comes within range.
    battleShip->AIAttacking(there);
}
