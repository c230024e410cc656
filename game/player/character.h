// The player root's form switcher: keeps one controller object active (the player for every
// other part of the game), switches between the ship and the robot with the transformation
// show, fills the health bar and finds the water under the player.
#pragma once

#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics_world.h"
#include "game/player/underwater.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace iw {
class Animator;
class CanvasGroup;
class Slider;
}  // namespace iw

class AIBattleShip;
class CameraManager;
class Health;
class BattleShip;

class Character : public Underwater {
public:
    static constexpr const char* typeName = "Character";
    static void describe(iw::TypeBuilder& t);

    using Transformed = std::function<void(const std::string& id)>;

    // The scene's player, searched for when none is cached or the cached one is gone.
    static Character* Instance();
    // Listeners told when a form switch has finished; returns a handle for removal.
    static int addOnTransformed(Transformed listener);
    static void removeOnTransformed(int handle);

    iw::Ref<iw::SceneObject> submarineController;
    std::vector<iw::Ref<iw::SceneObject>> controllers;  // 0 the ship, 1 the robot
    std::vector<iw::Ref<iw::CanvasGroup>> UITypes;      // 0 robot controls, 1 ship controls
    iw::Ref<iw::CanvasGroup> submarineUI;
    iw::Ref<iw::SceneObject> DemoTransformation;
    iw::Ref<iw::Animator> bikeAimator;
    iw::Ref<CameraManager> Cam;
    iw::Ref<iw::Transform> crossHiar;
    iw::Ref<iw::Slider> healthSlider, enemyHealthSlider, allyHealthSlider;
    std::string currenctControllerType = "Submarine";
    iw::Ref<iw::SceneObject> currentController;
    int activeControllerIndex = 0;
    bool change = false;
    float transformTimer = 0;  // seconds since the last switch
    bool canTransform = false;
    iw::Ref<Health> myHealth;
    iw::Ref<BattleShip> playerBattleship;
    std::vector<iw::Ref<AIBattleShip>> enemies;  // every AI battleship of the scene
    bool aiming = false;
    bool canAttack = false;
    iw::Vec3 direction{0, 0, 1};
    // The point the robot's guns fire at while the auto-aim holds a lock; empty otherwise.
    std::optional<iw::Vec3> lockPoint;
    float waterDetectDistance = 0;
    float targetWaterDetectDistance = 0;
    int waterLayer = 0;
    bool onWater = false;

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onStart() override;
    void onUpdate() override;
    void onPhysicsStep() override { Tick(); }

    void Tick() override;
    void ChangeToTransfomer();
    void ChangeControllerInput();
    void OnRevive();
    void OnAllyKilled();
    void FindWater();
    // The enemy health bar holds the summed hit points of the living enemy ships.
    void EnemyHealthTrack();
    // Locks the guns and the crosshair onto the nearest living enemy inside the aim window:
    // an enemy AI ship, or a turret, battery or soldier ashore (a "Enemy" object with Health).
    void AutoAiming();

    // True while a switch's show plays and no form is in control.
    bool switching() const { return showing; }

private:
    iw::Sequence WaitToFinishAnimation();
    void registerPlayer();
    // The show's progress (normalized time of its current state), or 1 when there is no
    // usable show animator (none, switched off, or not in the state it was sent to), so the
    // wait never hangs.
    float showProgress() const;
    void playShow(const char* state);
    std::string showState;
    static void showGroup(iw::CanvasGroup* group, bool on);
    bool showing = false;
    // Enemies ashore the auto-aim may lock, looked up again now and then (raids bring more).
    void refreshShoreTargets();
    std::vector<iw::Ref<Health>> shoreTargets;
    float shoreTargetsAge = -1;  // seconds since the last look-up; below 0 before the first

    static inline iw::Ref<Character> _instance;
    static inline std::vector<std::pair<int, Transformed>> onTransformed;
    static inline int nextListener = 0;
};

// A second switcher kept for scenes with a humanoid and an alternate controller; its switch
// changes nothing.
class CharacterManager : public iw::Component {
public:
    static constexpr const char* typeName = "CharacterManager";
    static void describe(iw::TypeBuilder& t);

    iw::Ref<iw::SceneObject> HumanTransformBtn, humanoidController, wolfController,
        transformationToWolf, humanUI, currenctController;
    std::string currenctControllerType = "Humanoid";
    float transformTimer = 0;
    bool canTransform = false;
    bool isaiming = true;

    void onStart() override { currenctController = humanoidController; }
    void onUpdate() override;
    void HumanTransformBtnSwith() {}
};
