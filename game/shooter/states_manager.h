// Turns the soldier's wishes into a body in the world: builds the soldier at start (model,
// animation, physics body, guns, ragdoll), keeps it on the ground, turns and moves it, feeds
// its animation, fires its gun, switches between walking and swimming by its height, and
// drops it as a ragdoll when it dies. It sits on the soldier's body object.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/physics/physics_world.h"
#include "game/session/health.h"
#include "game/shooter/shooter_records.h"
#include "game/shooter/weapon.h"

#include <memory>
#include <string>
#include <vector>

namespace iw {
class Animator;
class Collider;
class RigidBody;
}  // namespace iw

namespace MTP {

class AnimatorHook;

class StatesManager : public iw::Component, public IKillable {
public:
    static constexpr const char* typeName = "MTP.StatesManager";
    static void describe(iw::TypeBuilder& t);

    static constexpr float kProbeRise = 0.6f;    // the ground probe starts this far above the feet
    static constexpr float kProbeLength = 0.7f;  // and reaches 0.1 below them

    float underWaterValue = 4;  // world height; below it the soldier swims
    float aboveWaterValue = 5;  // world height the swimmer is drawn to
    iw::AssetRef<ResourcesManager> r_manager;
    ControllerStates states;
    iw::AssetRef<ControllerStats> stats;
    InputVariables inp;
    WeaponManager weaponManager;
    iw::Ref<Health> health;
    iw::Ref<iw::Transform> weaponHolder;
    iw::Ref<AnimatorHook> animHook;
    iw::Ref<iw::SceneObject> activeModel;  // the model template; after Init the clone
    iw::Ref<iw::RigidBody> rigid;
    iw::Ref<iw::Collider> controllerCollider;
    iw::Ref<iw::Animator> anim;
    CharStates curState = CharStates::normal;
    iw::Ref<iw::Transform> referencesParent;
    int ignoreLayers = 0;
    iw::LayerMask ignoreGroundCheckLayers = 0;
    float delta = 0;        // seconds: the last Tick's or FixedTick's step
    float attackTimer = 0;  // seconds since the last shot
    std::vector<iw::Ref<iw::RigidBody>> rag_rigids;
    std::vector<iw::Ref<iw::Collider>> rag_cols;
    bool debugAim = false;
    // The gun models the weapon definitions name (their gunPrefab is a template's name).
    std::vector<iw::Ref<iw::SceneObject>> gunTemplates;

    void Init();
    void Tick(float d);
    void FixedTick(float d);
    void Die() override;
    void Revive() override {}
    void FootStep(std::string) {}

    void Init_WeaponManager();
    // Builds the gun of that id in the right hand, switched off; none for an unknown id or a
    // definition whose gun model is missing (the slot stays empty).
    void CreateRuntimeWeapon(const std::string& id, std::shared_ptr<RunTimeWeapons>& r_m_w);
    void EquipRuntimeWeapon(const std::shared_ptr<RunTimeWeapons>& rw);
    void HandleAttacking();

    // Casts the probe; on a hit it places the soldier on the ground unless told not to (the
    // swimmer's height belongs to the surface swimming).
    bool OnGround(bool snap = true);
    void HandleRotationNormal();
    void HandleMovementNormal();
    void HandleMovementAim();
    void HandleAnimationAll();
    void CheckIfUnderWater();
    void HandleWaterSurfaceMovement();

private:
    void CreateModel();
    void SetupAnimator();
    void SetupRagdoll();
    void dropWeapon();
    iw::Animator* liveAnim() const;
    iw::SceneObject* findGunTemplate(const std::string& name) const;

    float groundHeight = 0;  // world height of the last ground the probe found
};

}  // namespace MTP
