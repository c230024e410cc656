/*
 * Runs a patrolling soldier as a state machine, advanced once per physics step by the distance to
 * the player. State::Run is the patrol between points, Chase follows the player, and Attack stands
 * still and fires through the GunScript on the same object. Changes of state happen in
 * onPhysicsStep and its helpers, while FindState carries out the movement of the current state.
 * Death comes by OnHit or by Die, and the died flag lets just one of them count the kill.
 */
#include "game/enemies/patrol.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/services/minimap.h"
#include "engine/ui/slider.h"
#include "game/enemies/gun_script.h"
#include "game/player/character.h"
#include "game/session/all_ref.h"
#include "game/session/event_manager.h"
#include "game/session/level_manager.h"

#include <glm/gtx/norm.hpp>

void Patrol::describe(iw::TypeBuilder& t) {
    t.field("walkspeed", &Patrol::walkspeed)
        .field("runspeed", &Patrol::runspeed)
        .field("points", &Patrol::points)
        .field("destPoint", &Patrol::destPoint)
        .field("StartChaseDistance", &Patrol::StartChaseDistance)
        .field("LoseDistance", &Patrol::LoseDistance)
        .field("AttackRange", &Patrol::AttackRange)
        .field("health", &Patrol::health)
        .field("enemytype", &Patrol::enemytype)
        .field("AIState", &Patrol::AIState)
        .field("isDead", &Patrol::isDead)
        .method("OnHit", &Patrol::OnHit)
        .method("Die", &Patrol::Die);
}

// The object the player controls at the moment, looked up afresh on each call because
// currentController can change. The manager held by AllRef comes before the Character singleton.
iw::SceneObject* Patrol::playerForm() {
    AllRef* refs = AllRef::instance();
    Character* player = refs && refs->charactermanager ? refs->charactermanager.get() : Character::Instance();
    return player ? player->currentController.get() : nullptr;
}

// Falls back to PlayerMain when there is no controlled form. GunScript aims by this too, so chase
// and shots agree on the target.
iw::SceneObject* Patrol::playerTarget() {
    if (iw::SceneObject* form = playerForm()) return form;
    AllRef* refs = AllRef::instance();
    return refs ? refs->PlayerMain.get() : nullptr;
}

float Patrol::distanceToPlayer() const {
    iw::SceneObject* form = playerTarget();
    // Infinity keeps every "closer than" test false when there is no target.
    return form ? glm::length(form->transform().position() - transform().position()) : INFINITY;
}

void Patrol::onStart() {
    agent = object().getComponent<iw::NavMeshAgent>();
    anim = object().getComponentInChildren<iw::Animator>(true);
    if (!agent) return;
    agent->autoBraking = false;
    agent->speed = walkspeed;
}

void Patrol::setBool(const char* name, bool on) {
    if (anim) anim->setBool(name, on);
}

void Patrol::onPhysicsStep() {
    if (isDead || !playerTarget()) return;
    if (AIState == State::Idle) {
        AIState = State::Run;
        FindState();
        return;
    }
    const float distance = distanceToPlayer();
    // The tests run in sequence on one distance, so a soldier can pass from Run through Chase to
    // Attack in a single step. startChase has to come first, as it sets the stoppingDistance that
    // the attack test compares with.
    if (AIState == State::Run && distance < StartChaseDistance) startChase();
    if (AIState == State::Chase) {
        if (distance > LoseDistance) {
            if (agent) agent->stoppingDistance = 0;
            // The speed stays at runspeed here, so the soldier runs back to its route and walks
            // again only after FindState sees it arrive.
            GotoNextPoint();
            AIState = State::Run;
            FindState();
            return;
        }
        AllRef* refs = AllRef::instance();
        Health* playerHealth = refs && refs->PlayerHealth ? refs->PlayerHealth.get() : nullptr;
        if (!playerHealth)
            if (Character* player = Character::Instance()) playerHealth = player->myHealth.get();
        // With no Health to be found, the player counts as alive.
        const bool playerAlive = !playerHealth || !playerHealth->IsDead();
        if (agent && distance < agent->stoppingDistance && playerAlive) startAttack();
    }
    if (AIState == State::Attack) {
        // Between AttackRange and one unit beyond it nothing changes, so a player at the edge does
        // not flip the soldier between states. With a range of 10, it fires below 10 and gives
        // chase beyond 11. Firing also waits for the animator to reach its Shoot state.
        if (distance < AttackRange) {
            if (enemytype == EnemyType::Range && anim && anim->currentState(0).isName("Shoot")) RangeAttacks();
        } else if (distance > AttackRange + 1) {
            resumeChase();
        }
    }
    FindState();
}

void Patrol::startChase() {
    AIState = State::Chase;
    if (!agent) return;
    agent->stoppingDistance = AttackRange;
    agent->speed = runspeed;
}

// Whatever is set here (the animator flags, the drag, the stopped agent) is undone in resumeChase,
// so a change to one needs its match in the other.
void Patrol::startAttack() {
    AIState = State::Attack;
    setBool("Walk", false);
    setBool("Run", false);
    setBool("Shoot", true);
    if (auto* body = object().getComponent<iw::RigidBody>()) body->drag = kPinnedDrag;
    if (agent) agent->isStopped = true;
    log().info("Heyyyyyaaaahhhhhhh Fire In the HOLE");
}

void Patrol::resumeChase() {
    AIState = State::Chase;
    setBool("Shoot", false);
    setBool("Run", true);
    if (auto* body = object().getComponent<iw::RigidBody>()) body->drag = kMovingDrag;
    if (agent) agent->isStopped = false;
    // Gives the agent a fresh destination at once, since the old one dates from before the attack.
    Chase();
}

void Patrol::FindState() {
    switch (AIState) {
    case State::Retrieve: GotoNextPoint(); break;
    case State::Chase: Chase(); break;
    case State::Run:
        // While a path is still being computed, the remaining distance does not yet describe it;
        // without the pathPending test the soldier could skip points.
        if (agent && !agent->pathPending() && agent->remainingDistance() < kArrivalDistance) {
            agent->speed = walkspeed;
            setBool("Walk", true);
            setBool("Run", false);
            GotoNextPoint();
        }
        break;
    default: break;
    }
}

void Patrol::GotoNextPoint() {
    if (points.empty()) return;
    // Brings any starting index, even a negative one, into range: with 3 points, -1 becomes 2 and
    // 7 becomes 1. The empty list is turned away first because a remainder by zero is undefined.
    destPoint = ((destPoint % int(points.size())) + int(points.size())) % int(points.size());
    if (agent && points[size_t(destPoint)]) agent->setDestination(points[size_t(destPoint)]->position());
    // Advances even when the slot was empty, so a missing point is passed over on a later step
    // instead of holding up the route.
    destPoint = (destPoint + 1) % int(points.size());
}

void Patrol::Chase() {
    setBool("Walk", false);
    setBool("Run", true);
    iw::SceneObject* target = playerTarget();
    // Repeated on each step of a chase, so the destination follows a moving player.
    if (agent && target) agent->setDestination(target->transform().position());
}

void Patrol::RangeAttacks() {
    if (iw::SceneObject* form = playerForm()) {
        const iw::Vec3 to = form->transform().position() - transform().position();
        // Dropping the height keeps the soldier upright when the player stands higher or lower.
        // Straight above or below leaves no direction, so the rotation is then kept.
        const iw::Vec3 flat{to.x, 0, to.z};
        if (glm::length2(flat) > 0) transform().setRotation(iw::lookRotation(flat, iw::axis::up));
    }
    if (auto* gun = object().getComponent<GunScript>()) gun->Shoot();
}

void Patrol::onTriggerEnter(iw::Collider& other) {
    if (!other.object().compareTag("Weapon")) return;
    // A weapon with no parent belongs to no enemy, so it counts as the player's.
    iw::SceneObject* owner = other.object().parent();
    // Only the direct parent's tag is checked, which keeps soldiers from being hurt by each
    // other's weapons.
    if (owner && owner->compareTag("Enemy")) return;
    if (health >= 0) OnHit();
}

void Patrol::OnHit() {
    // Either flag means the death has already been handled. Trigger colliders stay enabled after
    // it, so hits can still arrive.
    if (isDead || died) return;
    health -= kHitCost;
    if (health > 0) return;
    if (auto* gun = object().getComponent<GunScript>()) iw::destroy(*gun);
    if (anim) anim->play("Death");
    if (iw::SceneObject* sound = scene().find("DeathSound"))
        if (auto* source = sound->getComponent<iw::AudioSource>()) source->play();
    log().error("hideeee");
    lieDown();
    // The soldier's hit points die with it, so a later hit cannot count the kill again.
    if (auto* hitPoints = object().getComponent<Health>()) hitPoints->SetIsDead(true);
    countKill();
    // The object stays for kDeathDelay so the death can be seen, while this component is destroyed
    // without that delay.
    iw::destroy(object(), kDeathDelay);
    isDead = true;
    iw::destroy(*this);
}

// The other way to die, independent of the health field. It disables the soldier's scripts and
// destroys its agent, but unlike OnHit it does not schedule the object's removal.
void Patrol::Die() {
    if (died) return;
    log().error("Trying to call Die - Patrol");
    if (auto* map = world().service<iw::Minimap>()) map->removeMarker(object(), false);
    countKill();
    if (anim) anim->crossFade("Death", 0);
    lieDown();
    if (agent) iw::destroy(*agent);
    setEnabled(false);
    if (auto* gun = object().getComponent<GunScript>()) gun->setEnabled(false);
    if (AllRef* refs = AllRef::instance(); refs && refs->EnemyHealthSlider)
        refs->EnemyHealthSlider->object().setActive(false);
}

// A dead soldier lies on the ground: its body no longer stops shots or blocks the way.
void Patrol::lieDown() {
    for (iw::Collider* c : object().getComponentsInChildren<iw::Collider>(true))
        if (!c->isTrigger) c->setEnabled(false);
}

// One kill is one objective step and one "EnemyKilled", whichever way the soldier died.
void Patrol::countKill() {
    // Set before the level check and the event, so that a listener leading back to OnHit or Die
    // finds the kill already counted.
    died = true;
    if (LevelManager* level = LevelManager::instance.get()) {
        // The count has to drop before OnLevelCheck, which would otherwise run on the old number.
        level->Objectives -= 1;
        level->OnLevelCheck();
    }
    EventManager::TriggerEvent("EnemyKilled");
}
