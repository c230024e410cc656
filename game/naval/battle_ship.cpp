/*
 * Turns the input record into sailing, turning and gunfire, and runs the ship's death. In each
 * update the record is filled either by the player's input or by AIBattleShip::Tick(), never by
 * both. The physics step then reads the same record, smooths throttle and rudder, and moves the
 * body. Both kinds of ship share the reload timer field, which is advanced once per update on
 * either path. Die() runs its course once, switches the behaviours off and leaves the wreck in
 * place for a while.
 */
#include "game/naval/battle_ship.h"

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/services/minimap.h"
#include "engine/ui/slider.h"
#include "game/naval/ai_battle_ship.h"
#include "game/naval/cannon.h"
#include "game/naval/float_object_script.h"
#include "game/naval/layers.h"
#include "game/player/camera_manager.h"
#include "game/player/character.h"
#include "game/player/input_manager.h"
#include "game/session/all_ref.h"
#include "game/session/event_manager.h"
#include "game/session/level_manager.h"
#include "game/session/shared_players.h"

#include <cmath>

namespace {

// The blend factor of a smoothing with this time constant; 0 or less means no smoothing.
float smoothing(float dt, float threshold) { return threshold > 0 ? iw::clamp01(dt / threshold) : 1; }

// Keeps NaN and infinite values out of the physics body, where they would spread into its position
// and speed.
bool finite(iw::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// What a dying ship switches off: its behaviours and sounds, not its body, shape or looks.
bool stopsAtDeath(const iw::Component& c) {
    // Works by exclusion: a new component type is switched off at death unless it is listed here.
    // KitMesh is recognised by its type name instead of a cast.
    return !dynamic_cast<const iw::Transform*>(&c) && !dynamic_cast<const iw::RigidBody*>(&c) &&
           !dynamic_cast<const iw::Collider*>(&c) && !dynamic_cast<const iw::Renderer*>(&c) &&
           !dynamic_cast<const iw::MeshFilter*>(&c) && !dynamic_cast<const iw::ParticleSystem*>(&c) &&
           c.type().name != "KitMesh";
}

}  // namespace

void InputHandler::describeRecord(iw::RecordBuilder<InputHandler>& r) {
    r.field("vertical", &InputHandler::vertical)
        .field("horizontal", &InputHandler::horizontal)
        .field("aiming", &InputHandler::aiming)
        .field("fire", &InputHandler::fire);
}

void BattleShip::describe(iw::TypeBuilder& t) {
    t.field("sailSpeed", &BattleShip::sailSpeed)
        .field("sailThreshold", &BattleShip::sailThreshold)
        .field("steerSpeed", &BattleShip::steerSpeed)
        .field("steerThreshold", &BattleShip::steerThreshold)
        .field("AIShipController", &BattleShip::AIShipController)
        .field("timeBetweenAttacks", &BattleShip::timeBetweenAttacks)
        .field("COM", &BattleShip::COM)
        .field("input", &BattleShip::input)
        .field("Type", &BattleShip::Type)
        .method("Die", &BattleShip::Die);
}

void BattleShip::onCreate() {
    floatObject = object().getComponent<FLoatObjectScript>();
    // Gathered once at creation, so a cannon added to the ship later does not join the volleys.
    for (Cannon* c : object().getComponentsInChildren<Cannon>(true)) cannons.emplace_back(c);
    shipAudio = object().getComponent<iw::AudioSource>();
}

void BattleShip::onStart() {
    // Looked up here and not in onCreate, because AIBattleShip sets the flag in its own onCreate.
    if (AIShipController) aiBattleShip = object().getComponent<AIBattleShip>();
}

// Prefers the body the floating script works with and falls back to the one on this object. The
// result can be null, so callers check it.
iw::RigidBody* BattleShip::body() const {
    return floatObject && floatObject->objectRigidBody ? floatObject->objectRigidBody.get()
                                                       : object().getComponent<iw::RigidBody>();
}

void BattleShip::onUpdate() {
    // Idle gives pitch 1, full ahead 2 and full astern 0.
    if (shipAudio) shipAudio->pitch = input.vertical + 1;
    if (AIShipController) {
        if (aiBattleShip) aiBattleShip->Tick();  // the AI fills the record and fires
        // AIAttacking() advances the timer for AI ships, so going on from here would count the
        // reload twice and overwrite the record with player input.
        return;
    }
    readPlayerInput();
    aim();
    timer += time().delta;
    // The timer keeps growing while no shot is asked for, so a loaded ship fires on the first
    // press.
    if (timer >= timeBetweenAttacks && input.aiming) Fire();
}

void BattleShip::readPlayerInput() {
    auto* in = world().service<iw::Input>();
    if (!in) return;
    input.vertical = in->axis("Vertical");
    input.horizontal = in->axis("Horizontal");
    // Aiming is a toggle and persists between frames, unlike fire below, which is true only in the
    // frame of the press. A press during the reload is therefore not remembered.
    if (in->buttonDown("Fire2")) {
        input.aiming = !input.aiming;
        if (InputManager* im = InputManager::Instance()) im->currentInput = "Fire2";
    }
    input.fire = in->buttonDown("Fire1");
    if (input.fire)
        if (InputManager* im = InputManager::Instance()) im->currentInput = "Fire1";
}

void BattleShip::aim() {
    CameraManager* rig = CameraManager::singelton.get();
    if (rig) rig->ChangeState(input.aiming ? "ShipAiming" : "Ship");
    AllRef* refs = AllRef::instance();
    if (refs && refs->CameraManagerObj)
        if (auto* cm = refs->CameraManagerObj->getComponent<CameraManager>())
            cm->isController = !input.aiming;
    if (input.aiming && rig) {
        // All cannons get the same rotation, along the camera rig's forward direction. The factor
        // 100 changes only the vector's length, not the rotation.
        const iw::Quat look = iw::lookRotation(rig->forward() * 100.0f, iw::axis::up);
        for (auto& c : cannons)
            if (c) c->transform().setRotation(look);
    }
    if (Character* player = Character::Instance(); player && player->crossHiar)
        player->crossHiar->object().setActive(input.aiming);
}

iw::Vec3 BattleShip::aimPoint() const {
    iw::Camera* cam = iw::Camera::main(world());
    auto* physics = world().service<iw::PhysicsWorld>();
    // Without a camera the aim point lies 600 units ahead of the ship's own position.
    if (!cam) return transform().position() + transform().forward() * kAimRange;
    const iw::Vec4 px = cam->pixelRect();
    const int width = int(px.z), height = int(px.w);
    const iw::Ray ray = cam->screenPointToRay(iw::Vec3(float(width / 2), float(height / 2), 0));
    // The mask limits what can stop the ray, so objects on other layers between the camera and the
    // water do not catch the aim.
    if (physics)
        if (auto hit = physics->raycast(ray.origin, ray.direction, kAimRange, layers::kWaterMask))
            return hit->point;
    return cam->transform().forward() * kAimRange;
}

void BattleShip::Fire() {
    // Leaves before the timer is reset, so aiming without shooting does not cost the reload.
    if (!input.fire) return;
    // Worked out once, so the whole volley shares one target point.
    const iw::Vec3 target = aimPoint();
    for (auto& c : cannons)
        if (c) c->Fire(target);
    timer = 0;
}

void BattleShip::AIAttacking(iw::Vec3 position) {
    // Counts on every call, even when the ship may not fire yet. With timeBetweenAttacks 3, the
    // volley goes off on the first call where the timer has reached 3 and both flags are set, and
    // then the count starts again from zero.
    timer += time().delta;
    if (timer < timeBetweenAttacks || !input.aiming || !input.fire) return;
    for (auto& c : cannons)
        if (c) c->Fire(position);
    timer = 0;
}

void BattleShip::onPhysicsStep() {
    const float dt = time().delta;
    balance();
    sail(dt);
    steer(dt);
}

void BattleShip::balance() {
    // The marker object is created on the first physics step and reused afterwards. It is placed
    // even when there is no body to balance.
    if (!m_com) m_com = &scene().createObject("COM", &object()).transform();
    const iw::Vec3 marker = COM + transform().position();
    m_com->setPosition(marker);
    iw::RigidBody* rb = body();
    if (!rb || !finite(COM)) return;
    // The weight sits at the offset as the hull carries it (its own frame), which is what the
    // marker's point means for a ship at the origin. Anywhere else the raw world point would
    // capsize the ship, and a point kept straight below the hull would give it no righting.
    if (glm::length(COM - rb->centerOfMass()) > kComTolerance) rb->setCenterOfMass(COM);
}

void BattleShip::sail(float dt) {
    // Eases towards the throttle by dt / sailThreshold per step. With dt 0.02 and a threshold of
    // 0.5 the blend is 0.04, so full throttle from rest gives 0.04, then 0.0784.
    movementFactor = iw::lerp(movementFactor, input.vertical, smoothing(dt, sailThreshold));
    // Added afresh in each step as a change of speed: a factor of 0.5 with sailSpeed 0.2 adds 0.1
    // along the bow every step.
    const iw::Vec3 push = transform().forward() * movementFactor * sailSpeed;
    if (iw::RigidBody* rb = body(); rb && finite(push))
        rb->addForce(push, iw::ForceMode::VelocityChange);
}

void BattleShip::steer(float dt) {
    iw::RigidBody* rb = body();
    const iw::Vec3 v = rb ? iw::normalizeSafe(rb->velocity()) : iw::Vec3(0);
    // The velocity is normalised, so this measures how well the motion lines up with the bow, not
    // how fast the ship is. A ship at rest gives 0 and cannot start a turn; moving 60 degrees off
    // the bow gives 0.5, half the rudder effect.
    const float f = transform().inverseTransformDirection(v).z;
    // The absolute value keeps the rudder's sense the same when moving astern.
    steerFactor = iw::lerp(steerFactor, std::abs(f) * input.horizontal, smoothing(dt, steerThreshold));
    const float degrees = steerFactor * steerSpeed;
    if (std::isfinite(degrees) && degrees != 0) transform().rotate({0, degrees, 0}, iw::Space::Self);
}

void BattleShip::Die() {
    log().error("Trying to call Die - BattleShip");
    Character* player = Character::Instance();
    const bool shipScene = player && player->currenctControllerType == "Ship";
    // An enemy can die at any time, an ally only while the player's current controller is of type
    // "Ship".
    if (!shipScene && Type != ShipType::Enemy) return;
    if (dying) return;  // a second call must not count the kill again
    log().error("Die has run - BattleShip");
    // Set before the level check and the events below, so a call to Die() coming back from them
    // stops at the test above.
    dying = true;
    if (AIShipController) {
        if (Type == ShipType::Enemy) {
            if (AllRef* refs = AllRef::instance(); refs && refs->EnemyHealthSlider)
                refs->EnemyHealthSlider->object().setActive(false);
            log().info("Enemy Ship Killed");
            if (auto* map = world().service<iw::Minimap>()) map->removeMarker(object(), false);
            if (LevelManager* level = LevelManager::instance.get()) {
                // Lowered before the check, so that OnLevelCheck() already sees this kill.
                level->Objectives -= 1;
                level->OnLevelCheck();
            }
            EventManager::TriggerEvent("EnemyKilled");
        } else {
            log().info("Player Ship Killed");
            EventManager::TriggerEvent("AllyKilled");
        }
    }
    // The body stays active after death, so strong drag is what brings the hull to a stop.
    if (iw::RigidBody* rb = body()) rb->drag = 80;
    // Chosen first but disabled only after the sequence, sound and effect have been started. This
    // component is in the list too.
    std::vector<iw::Component*> behaviours;
    for (auto& c : object().components())
        if (stopsAtDeath(*c)) behaviours.push_back(c.get());
    const iw::Vec3 position = transform().position();
    startSequence(DestroyingShip());
    if (SoundManager* sounds = SoundManager::Instance()) sounds->PlayEffect(sounds->death.get());
    // Played at height 0 under or over the ship, whatever the hull's own height.
    if (EffectsManager* effects = EffectsManager::Instance())
        effects->PlayEffect(effects->deathEffect, {position.x, 0, position.z});
    for (iw::Component* c : behaviours) c->setEnabled(false);
    // An ally's loss is checked only now, after its behaviours are off; enemies had their check
    // above.
    if (Type == ShipType::Ally)
        if (LevelManager* level = LevelManager::instance.get()) level->OnLevelCheck();
    // Detached so that the wreck no longer moves with, or is switched off by, a former parent.
    object().setParent(nullptr);
    log().error("Die has run  Completed - BattleShip");
}

iw::Sequence BattleShip::DestroyingShip() {
    co_await iw::WaitSeconds{10};
    // After ten seconds the wreck is deactivated, not destroyed, so the object still exists for
    // whoever refers to it.
    object().setActive(false);
}
