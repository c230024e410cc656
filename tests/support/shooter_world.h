// The world fixture for the soldier on foot: the enemy world (physics, input, level flow, a
// kill counter) with the game's assets, animation, the registry, a follow-camera rig with the
// soldier's camera states, and a soldier built in code as its prefab builds it: a player root
// with hit points and the form switcher, the soldier's body (animator, capsule, states manager,
// input handler) and templates of its model and guns. Weapons and speeds are records made
// here, so each test states the values it relies on.
#pragma once

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/primitives.h"
#include "engine/render/renderer.h"
#include "engine/render/render_types.h"
#include "engine/scene/asset_store.h"
#include "engine/ui/slider.h"
#include "game/game_types.h"
#include "game/naval/layers.h"
#include "game/session/all_ref.h"
#include "game/shooter/animator_hook.h"
#include "game/shooter/input_hadler.h"
#include "game/shooter/soldier_model.h"
#include "game/shooter/states_manager.h"
#include "game/shooter/weapon_hook.h"
#include "tests/support/assets_dir.h"
#include "tests/support/enemy_world.h"


namespace iw::test {

class ShooterWorld : public EnemyWorld {
protected:
    // The size of a test gun's model (a box on its "Model" child).
    static constexpr Vec3 kGunSize{0.1f, 0.2f, 0.8f};

    ShooterWorld() {
        auto& store = world.addService(std::make_unique<AssetStore>(assetsDir()));
        registerRenderAssets(store);
        registerAnimAssets(store);
        world.addService(std::make_unique<AnimationSystem>());
        registerGameAssets(world);
        makeRegistry();
    }

    void makeRegistry() {
        rig = &makeRig(-4);
        for (const char* id : {"HumanAiming", "DeathState"}) {
            CameraState s;
            s.id = id;
            s.cameraZ = -3;
            rig->cameraStates.push_back(s);
        }
        SceneObject& r = make("Registry");
        r.setActive(false);
        refs = &r.addComponent<AllRef>();
        refs->CameraManagerObj = &rig->object();
        deathUI = &make("SoldierControls");
        refs->OnDeathUIOBJ = deathUI;
        enemyBar = &make<Slider>("EnemyBar");
        refs->EnemyHealthSlider = enemyBar;
        r.setActive(true);
    }

    // Speeds: walk 4, run 8, aim 2, turn 10 per second.
    static std::shared_ptr<MTP::ControllerStats> speeds() {
        auto s = std::make_shared<MTP::ControllerStats>();
        *s = {4, 8, 2, 1, 10};
        return s;
    }

    static std::shared_ptr<MTP::Weapon> weapon(const std::string& id, const std::string& model,
                                               int type = 0, float fireRate = 0.1f) {
        auto w = std::make_shared<MTP::Weapon>();
        w->id = id;
        w->gunPrefab = model;
        w->weaponType = type;
        w->fireRate = fireRate;
        w->recoilSpeed = 1;
        w->m_h_IK.asset = std::make_shared<MTP::IKPositions>(MTP::IKPositions{{0, -0.1f, 0.4f}, {0, 0, 0}});
        w->o_h_IK.asset = std::make_shared<MTP::IKPositions>(MTP::IKPositions{{-0.1f, -0.1f, 0.5f}, {10, 0, 0}});
        w->recoilZ.keys = {{0, 0}, {0.5f, -0.1f}, {1, 0}};
        w->recoilY.keys = {{0, 0}, {0.5f, -0.2f}, {1, 0}};
        return w;
    }

    // The weapon table of every soldier made after: "Rifle" (model "RifleModel", type 0) and
    // "Carbine" (model "CarbineModel", type 2), unless a test changes it first.
    std::shared_ptr<MTP::ResourcesManager> table() {
        if (weapons) return weapons;
        weapons = std::make_shared<MTP::ResourcesManager>();
        weapons->runTime.asset = std::make_shared<MTP::RunTimeReferences>();
        for (auto w : {weapon("Rifle", "RifleModel"), weapon("Carbine", "CarbineModel", 2, 0.5f)}) {
            weapons->all_Weapons.emplace_back();
            weapons->all_Weapons.back().asset = w;
        }
        return weapons;
    }

    // A gun template: its hook (power 10), a muzzle with the laser line half a unit ahead, and
    // a left-hand grip.
    SceneObject& makeGun(const std::string& name, SceneObject& parent) {
        SceneObject& gun = make(name, &parent);
        gun.setActive(false);
        gun.layer = layers::kRagdoll;
        auto& hook = gun.addComponent<MTP::WeaponHook>();
        hook.power = 10;
        SceneObject& muzzle = make("Muzzle", &gun);
        muzzle.transform().setLocalPosition({0, 0, 0.5f});
        auto& laser = muzzle.addComponent<LineRenderer>();
        laser.setPositionCount(2);
        hook.laserPoint = &muzzle.transform();
        hook.laserLine = &laser;
        hook.leftHandIk = &make("LeftHandIk", &gun).transform();
        SceneObject& body = make("Model", &gun);
        body.layer = layers::kRagdoll;
        body.addComponent<MeshFilter>().setSharedMesh(std::make_shared<Mesh>(makeBox(kGunSize)));
        body.addComponent<MeshRenderer>();
        return gun;
    }

    struct SoldierOptions {
        bool model = true;
        bool ragdoll = true;
        std::string mainId = "Rifle";
        std::string secondaryId = "Carbine";
        std::string controllerType = "Humanoid";
    };

    // The soldier standing at `at`; started (Init run) after one frame.
    MTP::StatesManager& makeSoldier(Vec3 at, const SoldierOptions& o) {
        SceneObject& root = make("PlayerSoldier");
        root.setActive(false);
        playerHealth = &root.addComponent<Health>();
        playerHealth->startingHealth = 100;
        player = &root.addComponent<Character>();
        player->currenctControllerType = o.controllerType;
        player->Cam = rig;
        healthBar = &make<Slider>("HealthBar");
        player->healthSlider = healthBar;

        SceneObject& body = make("Soldier", &root);
        body.tag = "Player";
        body.layer = 9;
        body.transform().setPosition(at);
        body.addComponent<Animator>().loadController("TPSAnimatorContoller");
        auto& capsule = body.addComponent<CapsuleCollider>();
        capsule.center = {0, 0.9f, 0};
        capsule.radius = 0.35f;
        capsule.height = 1.8f;
        auto& sm = body.addComponent<MTP::StatesManager>();
        sm.stats.asset = speeds();
        sm.r_manager.asset = table();
        sm.weaponManager.mainWeaponId = o.mainId;
        sm.weaponManager.secondaryWeaponID = o.secondaryId;
        sm.underWaterValue = -1.4f;
        sm.aboveWaterValue = -0.9f;
        handler = &body.addComponent<MTP::InputHadler>();
        handler->PlayerController = &body;
        handler->states = &sm;
        handler->camHolder = rig;
        player->submarineController = &body;

        SceneObject& templates = make("Templates", &root);
        if (o.model) {
            SceneObject& model = make("SoldierModel", &templates);
            model.setActive(false);
            model.addComponent<MTP::SoldierModel>().ragdoll = o.ragdoll;
            sm.activeModel = &model;
        }
        sm.gunTemplates = {&makeGun("RifleModel", templates), &makeGun("CarbineModel", templates)};
        root.setActive(true);
        soldier = &sm;
        return sm;
    }
    MTP::StatesManager& makeSoldier(Vec3 at = Vec3(0)) { return makeSoldier(at, SoldierOptions{}); }

    RigidBody& bodyOf(MTP::StatesManager& s) { return *s.rigid; }
    MTP::RunTimeWeapons& gun(MTP::StatesManager& s) { return *s.weaponManager.curWeapon; }
    Animator& animOf(MTP::StatesManager& s) { return *s.anim; }

    CameraManager* rig = nullptr;
    AllRef* refs = nullptr;
    SceneObject* deathUI = nullptr;
    Slider* healthBar = nullptr;
    MTP::InputHadler* handler = nullptr;
    MTP::StatesManager* soldier = nullptr;
    std::shared_ptr<MTP::ResourcesManager> weapons;
};

}  // namespace iw::test
