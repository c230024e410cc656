/*
 * Runs a soldier on foot: movement, turning, animation, swimming, shooting and death. Init builds
 * the model, the weapons and the ragdoll lists, after which Tick does the per-frame work and
 * FixedTick the physics work, both branching on curState. They read the flags and movement values
 * that the input handler fills in beforehand, and share delta, which each sets before calling its
 * helpers. CheckIfUnderWater moves curState between normal and swimming, and Die sets isDead,
 * which halts both ticks.
 */
#include "game/shooter/states_manager.h"

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/renderer.h"
#include "game/naval/layers.h"
#include "game/player/camera_manager.h"
#include "game/player/character.h"
#include "game/session/all_ref.h"
#include "game/shooter/animator_hook.h"
#include "game/shooter/weapon_hook.h"

namespace MTP {

namespace {

// Drag that brings a grounded or swimming soldier to a stop once the stick is released; it is
// lifted while he moves.
constexpr float kRestDrag = 4;
constexpr float kMovingStick = 0.05f;      // a deflection above this counts as moving
constexpr float kParameterDamping = 0.15f;  // seconds
constexpr float kWalkBlend = 0.5f;          // where the locomotion blend holds the walk
constexpr float kLaserReach = 30;           // units
constexpr float kLaserLead = 0.1f;          // seconds before the next shot the laser lights
constexpr float kDropSpin = 20;             // radians per second
constexpr float kProbeSlack = 1e-3f;        // ground exactly at the probe's end counts
constexpr const char* kWalkController = "TPSAnimatorContoller";
constexpr const char* kSwimController = "SwimmingAnimator";

}  // namespace

void ControllerStats::describeRecord(iw::RecordBuilder<ControllerStats>& r) {
    r.field("moveSpeed", &ControllerStats::moveSpeed)
        .field("runSpeed", &ControllerStats::runSpeed)
        .field("aimSpeed", &ControllerStats::aimSpeed)
        .field("crouchSpeed", &ControllerStats::crouchSpeed)
        .field("rotateSpeed", &ControllerStats::rotateSpeed);
}

void StatesManager::describe(iw::TypeBuilder& t) {
    t.field("underWaterValue", &StatesManager::underWaterValue)
        .field("aboveWaterValue", &StatesManager::aboveWaterValue)
        .field("r_manager", &StatesManager::r_manager)
        .field("stats", &StatesManager::stats)
        .field("weaponManager", &StatesManager::weaponManager)
        .field("health", &StatesManager::health)
        .field("weaponHolder", &StatesManager::weaponHolder)
        .field("activeModel", &StatesManager::activeModel)
        .field("controllerCollider", &StatesManager::controllerCollider)
        .field("curState", &StatesManager::curState)
        .field("referencesParent", &StatesManager::referencesParent)
        .field("ignoreLayers", &StatesManager::ignoreLayers)
        .field("debugAim", &StatesManager::debugAim)
        .field("gunTemplates", &StatesManager::gunTemplates)
        .method("Die", &StatesManager::Die)
        .method("Revive", &StatesManager::Revive)
        .method("FootStep", &StatesManager::FootStep);
}

// An animator without a controller counts as none, so parameters are set just where a controller
// can receive them.
iw::Animator* StatesManager::liveAnim() const {
    return anim && anim->controller() ? anim.get() : nullptr;
}

// Must run once: CreateModel replaces the activeModel template with its live clone, so a second
// run would clone the clone. The order is also fixed, since the weapons need the animator's right
// hand, the animator hook and an initialised r_manager, and SetupRagdoll needs rigid to tell the
// soldier's own body from the limbs.
void StatesManager::Init() {
    // The ground probe must not land on water, or it would hold the soldier up at the surface, nor
    // on his own collider or limbs.
    ignoreGroundCheckLayers = iw::kAllLayers & ~(layers::kWaterMask |
                                                 iw::layerBit(layers::kPlayer) |
                                                 iw::layerBit(layers::kRagdoll));
    CreateModel();
    if (animHook) animHook->Init(*this);
    if (r_manager) r_manager->Init();
    Init_WeaponManager();
    SetupRagdoll();
}

void StatesManager::CreateModel() {
    // Without a model the soldier also gets no animator, hook or body, which is why later methods
    // test those pointers.
    if (!activeModel) return;
    iw::SceneObject& model = scene().instantiate(*activeModel, iw::Vec3(0), iw::identity());
    model.setParent(&object(), false);
    model.transform().setLocalPosition(iw::Vec3(0));
    model.transform().setLocalRotation(iw::identity());
    // The clone is switched on explicitly, so an inactive template works too.
    model.setActive(true);
    activeModel = &model;
    SetupAnimator();
    rigid = object().getComponent<iw::RigidBody>();
    if (!rigid) rigid = &object().addComponent<iw::RigidBody>();
    rigid->drag = kRestDrag;
    rigid->angularDrag = 999;
    // Physics may not turn the soldier; HandleRotationNormal sets his rotation through the
    // transform.
    rigid->constraints = iw::Constraints::freezeRotation();
    controllerCollider = object().getComponent<iw::Collider>();
}

void StatesManager::SetupAnimator() {
    anim = object().getComponent<iw::Animator>();
    auto* modelAnim = activeModel->getComponentInChildren<iw::Animator>(true);
    if (anim && modelAnim && modelAnim != anim.get()) {
        // The skeleton is taken over before the model's animator is destroyed below. If the
        // soldier's object has no animator, anim stays null and the model keeps its own.
        anim->setSkeleton(modelAnim->skeleton());
        // The soldier's object animates the model from now on.
        modelAnim->setEnabled(false);
        iw::destroy(*modelAnim);
    }
    animHook = &object().addComponent<AnimatorHook>();
}

// Each ragdoll body pairs with the collider on its own object, so a model whose colliders
// sit in another order than its bodies still falls apart limb by limb.
void StatesManager::SetupRagdoll() {
    rag_rigids.clear();
    rag_cols.clear();
    if (!activeModel) return;
    if (auto* physics = world().service<iw::PhysicsWorld>())
        physics->setLayerCollision(layers::kPlayer, layers::kRagdoll, false);
    for (iw::RigidBody* body : activeModel->getComponentsInChildren<iw::RigidBody>(true)) {
        iw::Collider* col = body->object().getComponent<iw::Collider>();
        rag_rigids.emplace_back(body);
        // A body without a collider stores null, so index i means the same limb in both lists, as
        // Die expects.
        rag_cols.emplace_back(col);
        if (body == rigid.get()) continue;
        body->isKinematic = true;
        if (col) col->isTrigger = true;
    }
}

void StatesManager::Tick(float d) {
    if (states.isDead) return;
    delta = d;
    switch (curState) {
        // A swimmer just animates here, since FixedTick moves and turns him and checks the water.
        // HandleAttacking is skipped as well, so he cannot fire and the attack timer stands still.
        case CharStates::swimming: HandleAnimationAll(); return;
        case CharStates::normal: break;
        default: return;
    }
    // Overrides the flag after the input handler has published it, and so has to be repeated each
    // tick. isShooting is not touched, so firing still needs the real aim input.
    if (debugAim) states.isAiming = true;
    // Refreshed before the animation, which reads onGround. The water check comes last, so a
    // change to swimming takes effect from the next tick.
    states.onGround = OnGround();
    HandleRotationNormal();
    HandleAnimationAll();
    HandleAttacking();
    CheckIfUnderWater();
}

void StatesManager::FixedTick(float d) {
    if (states.isDead) return;
    delta = d;
    switch (curState) {
        case CharStates::swimming:
            // No snapping here: it would pull a swimmer down to a sea floor within the probe's
            // reach. The probe still runs because CheckIfUnderWater needs a fresh onGround and
            // groundHeight to decide whether he may walk out.
            states.onGround = OnGround(false);
            CheckIfUnderWater();
            // Tested again because the check above may just have put him back on land; the walking
            // branch then takes over at the next step.
            if (states.isOnWater) {
                HandleWaterSurfaceMovement();
                HandleRotationNormal();
            }
            return;
        case CharStates::normal: break;
        default: return;
    }
    states.onGround = OnGround();
    if (states.isAiming) HandleMovementAim();
    else HandleMovementNormal();
}

bool StatesManager::OnGround(bool snap) {
    auto* physics = world().service<iw::PhysicsWorld>();
    if (!physics) return false;
    // Starting above the feet lets the ray find ground slightly higher than the soldier, such as a
    // small step, and snapping then lifts him onto it.
    const iw::Vec3 origin = transform().position() + iw::axis::up * kProbeRise;
    auto hit = physics->raycast(origin, -iw::axis::up, kProbeLength + kProbeSlack,
                                ignoreGroundCheckLayers);
    if (!hit) return false;
    // Written on a hit alone; after a miss it keeps the old height, so read it together with
    // onGround.
    groundHeight = hit->point.y;
    if (snap) transform().setPosition(hit->point);
    return true;
}

void StatesManager::HandleRotationNormal() {
    // When not aiming the soldier faces where he walks; when aiming he keeps the camera's forward
    // that the input handler stored, and so can strafe.
    if (!states.isAiming) inp.rotateDirection = inp.moveDirection;
    iw::Vec3 target = inp.rotateDirection;
    target.y = 0;
    // With no direction to face he keeps his present heading, as lookRotation needs a direction
    // that is not zero.
    if (iw::normalizeSafe(target) == iw::Vec3(0)) target = transform().forward();
    const float rate = stats ? stats->rotateSpeed : 0;
    // Turns by a share of the angle left, so the turn slows as it nears the target: a rotateSpeed
    // of 8 over 0.02 seconds covers 16 percent of it. Without stats the rate is 0 and he does not
    // turn.
    transform().setRotation(iw::slerp(transform().rotation(), iw::lookRotation(target), rate * delta));
}

void StatesManager::HandleMovementNormal() {
    if (!rigid) return;
    // Airborne soldiers get no drag, so a fall is not slowed, and the return below leaves their
    // velocity to physics.
    rigid->drag = inp.moveAmount > kMovingStick || !states.onGround ? 0 : kRestDrag;
    if (!states.onGround || !stats) return;
    float speed = states.isRunning ? stats->runSpeed : stats->moveSpeed;
    // Crouching wins over running.
    if (states.isAiming || states.isCrouching) speed = stats->aimSpeed;
    // Replaces the whole velocity, vertical part included, since moveDirection is horizontal. With
    // a speed of 6 and moveAmount 0.5 he moves at 3 units per second.
    rigid->setVelocity(inp.moveDirection * speed * inp.moveAmount);
}

void StatesManager::HandleMovementAim() {
    if (!rigid) return;
    rigid->drag = inp.moveAmount > kMovingStick || !states.onGround ? 0 : kRestDrag;
    if (!states.onGround || !stats) return;
    // Not scaled by moveAmount, unlike normal walking: a stick at 0.3 already gives the full
    // aimSpeed.
    rigid->setVelocity(inp.moveDirection * stats->aimSpeed);
}

void StatesManager::HandleAnimationAll() {
    iw::Animator* a = liveAnim();
    if (!a) return;
    a->setFloat("moveAmount", inp.moveAmount);
    // An aiming soldier moves sideways and backwards relative to his facing, so both axes feed the
    // blend. Otherwise he turns into his movement and just the forward axis is used.
    if (states.isAiming) {
        a->setFloat("horizontal", inp.horizontal, kParameterDamping, delta);
        a->setFloat("vertical", inp.vertical, kParameterDamping, delta);
    } else {
        // The blend walks at 0.5 and runs at 1: a full stick walks unless the run button is held.
        const float gait = states.isRunning ? 1.0f : kWalkBlend;
        // Half a stick without running gives 0.5 * 0.5 = 0.25, between standing and walking.
        a->setFloat("vertical", inp.moveAmount * gait, kParameterDamping, delta);
        a->setFloat("horizontal", 0, kParameterDamping, delta);
    }
    // The pose layers of the controllers: the aim stance, crouching and falling.
    a->setBool("aiming", states.isAiming);
    a->setBool("crouch", states.isCrouching);
    // Water counts as ground here, so a swimmer does not take the falling pose.
    a->setBool("onGround", states.onGround || states.isOnWater);
}

// Leaves the water only onto ground at or above underWaterValue: a swimmer drawn up past
// underWaterValue in open water, or over a sea floor below it, stays a swimmer, so the band
// between the two heights cannot flip it back and forth.
void StatesManager::CheckIfUnderWater() {
    const float y = transform().position().y;
    if (y < underWaterValue) {
        // Loaded on entry alone; isOnWater is set after this test, so later calls while submerged
        // do not reload the controller.
        if (!states.isOnWater && anim) anim->loadController(kSwimController);
        curState = CharStates::swimming;
        states.isOnWater = true;
        return;
    }
    // With underWaterValue at -1, a swimmer at -0.5 over a floor at -3 stays a swimmer, while one
    // over ground at -0.8 goes on to walk. Heights equal to underWaterValue count as out of the
    // water.
    if (states.isOnWater && (!states.onGround || groundHeight < underWaterValue)) return;
    if (states.isOnWater && anim) anim->loadController(kWalkController);
    curState = CharStates::normal;
    states.isOnWater = false;
}

void StatesManager::HandleWaterSurfaceMovement() {
    iw::Vec3 p = transform().position();
    // Closes a delta-sized share of the gap to aboveWaterValue each step, so he rises gently: 1
    // unit below with a step of 0.02 seconds, he comes up 0.02 units, then a little less each
    // time.
    transform().setPosition(iw::lerp(p, iw::Vec3(p.x, aboveWaterValue, p.z), delta));
    if (!rigid) return;
    rigid->drag = inp.moveAmount > kMovingStick ? 0 : kRestDrag;
    const float speed = stats ? stats->moveSpeed : 0;
    // The direction has no vertical part, so this also clears any falling speed and leaves the
    // height to the lerp above. Running makes no difference in water.
    rigid->setVelocity(inp.moveDirection * speed * inp.moveAmount);
}

iw::SceneObject* StatesManager::findGunTemplate(const std::string& name) const {
    for (const auto& t : gunTemplates)
        if (t && t->name == name) return t.get();
    return nullptr;
}

void StatesManager::Init_WeaponManager() {
    CreateRuntimeWeapon(weaponManager.mainWeaponId, weaponManager.mainWeapon);
    CreateRuntimeWeapon(weaponManager.secondaryWeaponID, weaponManager.secondaryWeapon);
    // If the main slot stayed empty this does nothing, even when the secondary weapon was made;
    // switchTo can still equip that one later.
    EquipRuntimeWeapon(weaponManager.mainWeapon);
}

void StatesManager::CreateRuntimeWeapon(const std::string& id, std::shared_ptr<RunTimeWeapons>& r_m_w) {
    // The slot is emptied first and filled in the last line, so a failure leaves null, which
    // EquipRuntimeWeapon and the input handler's switchTo both accept.
    r_m_w = nullptr;
    std::shared_ptr<const Weapon> w = r_manager ? r_manager->GetWeapon(id) : nullptr;
    iw::SceneObject* model = w ? findGunTemplate(w->gunPrefab) : nullptr;
    iw::Transform* hand = anim ? anim->boneTransform(iw::HumanBone::RightHand) : nullptr;
    if (!w || !model || !hand) {
        // Names the first missing piece in the order weapon, gun model, hand.
        log().error(iw::str("The soldier ", object().name, " has no gun \"", id, "\": ",
                            !w ? "no such weapon" : !model ? "no gun model" : "no right hand"));
        return;
    }
    std::shared_ptr<RunTimeWeapons> rw =
        r_manager->runTime ? r_manager->runTime->WeaponToRunTimeWeapons(w)
                           : RunTimeReferences{}.WeaponToRunTimeWeapons(w);
    iw::SceneObject& gun = scene().instantiate(*model);
    // Both guns hang from the hand from the start, so each stays hidden until it is equipped.
    gun.setActive(false);
    rw->modelInstance = &gun;
    rw->weaponActual = w;
    rw->wHook = gun.getComponent<WeaponHook>();

    iw::SceneObject& holder = scene().createObject("Hand Holder", &hand->object());
    holder.transform().setLocalPosition(iw::Vec3(0));
    // The holder faces along the hand's right axis, which gives the gun a steady frame;
    // startRot_atHand is then each weapon's own correction inside that frame.
    holder.transform().setRotation(iw::lookRotation(hand->right()));
    gun.setParent(&holder, false);
    gun.transform().setLocalPosition(iw::Vec3(0));
    gun.transform().setLocalEulerAngles(w->startRot_atHand);
    r_m_w = rw;
}

// Shows the gun, hands it to the animator hook and makes it current. Hiding the previous gun is
// left to the caller.
void StatesManager::EquipRuntimeWeapon(const std::shared_ptr<RunTimeWeapons>& rw) {
    if (!rw) return;
    if (rw->modelInstance) rw->modelInstance->setActive(true);
    if (animHook) animHook->EquipWeapon(rw);
    if (iw::Animator* a = liveAnim(); a && rw->weaponActual)
        a->setInteger("weaponType", rw->weaponActual->weaponType);
    weaponManager.curWeapon = rw;
}

void StatesManager::HandleAttacking() {
    const auto& cw = weaponManager.curWeapon;
    WeaponHook* hook = cw && cw->weaponActual ? cw->wHook.get() : nullptr;
    // A weapon without a hook or a laser point can neither show its laser nor fire, and its timer
    // does not advance.
    if (!hook || !hook->laserPoint) return;
    const iw::Transform& muzzle = *hook->laserPoint;
    const float fireRate = cw->weaponActual->fireRate;
    if (hook->laserLine) {
        // With a fireRate of 0.5 the laser lights once the timer passes 0.4, and a shot is allowed
        // once it passes 0.5. The timer here does not yet include this frame's delta.
        hook->laserLine->setEnabled(states.isAiming && attackTimer > fireRate - kLaserLead);
        if (states.isAiming) {
            hook->laserLine->setPosition(0, muzzle.position());
            hook->laserLine->setPosition(1, muzzle.position() + muzzle.forward() * kLaserReach);
        }
    }
    // Time counts whether or not the trigger is held, so after a pause the first shot comes at
    // once.
    attackTimer += delta;
    if (!states.isShooting || attackTimer <= fireRate) return;
    // Sets off the recoil, which the input handler advances through RecoilActual right after Tick.
    if (animHook) animHook->RecoilAnim();
    hook->Shoot();
    cw->curAmmo -= 1;
    attackTimer = 0;
    if (iw::Animator* a = liveAnim()) a->setTrigger("fire");
}

void StatesManager::Die() {
    log().error("Trying to call Die - Character InpuHandler");
    Character* player = Character::Instance();
    // Death applies just while the player is the humanoid character; in another form nothing
    // changes.
    if (!player || player->currenctControllerType != "Humanoid") return;
    log().error("Die has run - Character InpuHandler");
    // A repeated call stops here, so the limbs are released and the gun is dropped once.
    if (states.isDead) return;
    AllRef* refs = AllRef::instance();
    if (refs && refs->PlayerHealth) refs->PlayerHealth->SetIsDead(true);
    if (refs && refs->CameraManagerObj)
        if (auto* cam = refs->CameraManagerObj->getComponent<CameraManager>()) cam->ChangeState("DeathState");
    if (refs && refs->OnDeathUIOBJ) refs->OnDeathUIOBJ->setActive(false);
    log().error("You are dead ass - InpuHandler");
    states.isDead = true;
    // A running animator would keep posing the bones that the ragdoll is about to move.
    if (anim) anim->setEnabled(false);
    for (size_t i = 0; i < rag_rigids.size(); ++i) {
        // The soldier's own body is left as it is; just the limbs become dynamic, and their
        // colliders turn solid below so that they can land on things.
        if (rag_rigids[i] && rag_rigids[i] != rigid) rag_rigids[i]->isKinematic = false;
        if (i < rag_cols.size() && rag_cols[i]) rag_cols[i]->isTrigger = false;
    }
    dropWeapon();
}

void StatesManager::dropWeapon() {
    const auto& cw = weaponManager.curWeapon;
    WeaponHook* hook = cw ? cw->wHook.get() : nullptr;
    if (!hook) return;
    iw::SceneObject& gun = hook->object();
    // Keeps the world pose, so the gun starts falling from where the hand held it.
    gun.setParent(nullptr, true);
    if (hook->laserLine) hook->laserLine->setEnabled(false);
    auto& body = gun.addComponent<iw::RigidBody>();
    // The cap is raised before the spin is set, so that it does not cut the spin short.
    body.maxAngularVelocity = kDropSpin;
    body.setAngularVelocity(gun.transform().right() * kDropSpin);
    // A small toss of one unit per second upwards before the gun falls.
    body.setVelocity(iw::axis::up);
    auto* renderer = gun.getComponentInChildren<iw::MeshRenderer>(true);
    if (!renderer) return;
    // The box goes on the renderer's own object because mesh bounds are in that object's space. A
    // gun without a mesh keeps the collider's default size, and one without a renderer gets no
    // collider here.
    auto& box = renderer->object().addComponent<iw::BoxCollider>();
    if (auto* filter = renderer->object().getComponent<iw::MeshFilter>())
        if (const iw::Mesh* mesh = filter->sharedMesh()) {
            box.center = mesh->bounds().center;
            box.size = mesh->bounds().size();
        }
}

}  // namespace MTP
