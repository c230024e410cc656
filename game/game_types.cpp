/*
 * Makes the game's classes known to the engine in two separate steps. The first adds the component
 * classes to a type registry, one template call per class, and needs nothing but that registry.
 * The second works on a world: it registers an animation-state behaviour, installs the gameplay
 * parts, and then registers the data record kinds with the world's asset store. The two functions
 * share no state here. Both lists are kept by hand, so a new component or record kind needs its
 * header above and its own line in the matching function.
 */
#include "game/game_types.h"

#include "engine/anim/state_behaviour.h"
#include "engine/core/reflection.h"
#include "engine/scene/asset_store.h"
#include "game/art/mesh_kit.h"
#include "game/enemies/gun_script.h"
#include "game/enemies/patrol.h"
#include "game/hud/button_look.h"
#include "game/hud/hud_caption.h"
#include "game/hud/pause_control.h"
#include "game/hud/radar.h"
#include "game/hud/visual_effects.h"
#include "game/menus/bus_selection.h"
#include "game/menus/coin_balance.h"
#include "game/menus/daily_reward.h"
#include "game/menus/exit_dialog.h"
#include "game/menus/game_settings.h"
#include "game/menus/level_select.h"
#include "game/menus/main_menu.h"
#include "game/menus/rating_dialog.h"
#include "game/menus/settings_panel.h"
#include "game/naval/ai_battle_ship.h"
#include "game/naval/aim_arc.h"
#include "game/naval/battle_ship.h"
#include "game/naval/blast.h"
#include "game/naval/bullet_time.h"
#include "game/naval/cannon.h"
#include "game/naval/effect_sound.h"
#include "game/naval/enemy_ai.h"
#include "game/naval/float_object_script.h"
#include "game/naval/homing_missile.h"
#include "game/naval/launcher.h"
#include "game/naval/missile_battery.h"
#include "game/naval/missile.h"
#include "game/naval/object_damage_control.h"
#include "game/naval/sea_surface.h"
#include "game/naval/submarine.h"
#include "game/naval/target_raft.h"
#include "game/objectives/collectable.h"
#include "game/objectives/course_triggers.h"
#include "game/objectives/objective_kinds.h"
#include "game/objectives/quest.h"
#include "game/objectives/quest_target.h"
#include "game/player/camera_manager.h"
#include "game/player/camera_shake.h"
#include "game/player/character.h"
#include "game/player/form_figure.h"
#include "game/player/hit_shake.h"
#include "game/player/input_manager.h"
#include "game/player/pressed_look.h"
#include "game/player/show_morph.h"
#include "game/player/tps_controller.h"
#include "game/player/weapons.h"
#include "game/runner/course_parts.h"
#include "game/runner/runner.h"
#include "game/session/all_ref.h"
#include "game/session/event_manager.h"
#include "game/session/gameplay_parts.h"
#include "game/session/health.h"
#include "game/session/level_manager.h"
#include "game/session/shared_players.h"
#include "game/shooter/change_state_bool.h"
#include "game/shooter/footstep_sound.h"
#include "game/shooter/input_hadler.h"
#include "game/shooter/soldier_keyboard.h"
#include "game/shooter/soldier_model.h"
#include "game/shooter/animator_hook.h"
#include "game/shooter/states_manager.h"
#include "game/shooter/weapon_hook.h"
#include "game/tutorials/camera_script.h"
#include "game/tutorials/movie.h"
#include "game/tutorials/tap_to_play.h"
#include "game/tutorials/tutorial_submarine.h"
#include "game/tutorials/tutorial.h"

// Runs straight through with no condition or early exit, so the same set of types is added on each
// call. The class itself is the template argument, which is why its header has to be included
// above. Classes such as Patrol and Radar bring a static typeName and a static describe, where the
// fields and methods open to scene data are listed; a field added to a class goes into its
// describe, not here.
void registerGameTypes(iw::TypeRegistry& types) {
    types.add<AllRef>();
    types.add<LevelManager>();
    types.add<Health>();
    types.add<EventManager>();
    types.add<SoundManager>();
    types.add<EffectsManager>();
    types.add<ObjectDamageControl>();
    types.add<PlayerFall>();
    types.add<hurdle>();
    types.add<DestinationChecck>();
    // Checkpoints here and CheckPoint further down are two separate classes whose names differ by
    // little more than a capital letter, so check the spelling when editing either line.
    types.add<Checkpoints>();
    types.add<LevelFailTrigger>();
    types.add<gameover>();
    types.add<EnemyWin>();
    types.add<DisableTrigger>();
    types.add<Rotation>();
    types.add<levelcomplete>();
    types.add<EndPoint>();
    types.add<CountrySidePack>();
    // The quest classes are divided between the QuestSystem namespace and the global one, so the
    // qualifier differs from line to line.
    types.add<QuestSystem::Quest>();
    types.add<QuestManager>();
    types.add<QuestSystem::LocationObjectives>();
    types.add<TimedObjective>();
    types.add<KillEnemyObjective>();
    types.add<RescueAlly>();
    types.add<QuestSystem::CollectionObjectives>();
    types.add<Location>();
    types.add<QuestTarget>();
    types.add<Collectable>();
    types.add<Apple>();
    types.add<Stone>();
    types.add<CheckPoint>();
    types.add<Killable>();
    types.add<AmmoPickUp>();
    types.add<Player>();
    types.add<TutorialManager>();
    types.add<MovementTutorial>();
    types.add<KeyTutorial>();
    types.add<PickUpTutorial>();
    types.add<DestroyEnemyShip>();
    types.add<GameTutorial>();
    types.add<CameraManager>();
    types.add<CameraShake>();
    types.add<HitShake>();
    types.add<Character>();
    types.add<CharacterManager>();
    types.add<TPSController>();
    types.add<Weapons>();
    // This is the global Weapon, a component. MTP::Weapon is another class with the same short
    // name, and it is registered as a data record in registerGameAssets.
    types.add<Weapon>();
    types.add<InputManager>();
    types.add<BattleShip>();
    types.add<FLoatObjectScript>();
    types.add<Cannon>();
    types.add<BulletTime>();
    types.add<AIBattleShip>();
    types.add<Missile>();
    types.add<HomingMissile>();
    types.add<Launcher>();
    types.add<MissileBattery>();
    types.add<missileL>();
    types.add<blast>();
    types.add<DestroyableObject>();
    types.add<TargetRaft>();
    types.add<Submarine>();
    types.add<SubmarineUI>();
    types.add<camerascript>();
    types.add<ClosePanel>();
    types.add<tutorial_submarine>();
    types.add<Movie>();
    types.add<SeaSurface>();
    types.add<EffectSound>();
    types.add<EnemyAI>();
    types.add<EnemyCannons>();
    // Patrol's two enums have their names in iw::EnumNames arrays in its header, in the order of
    // the enumerator values: State::Chase is 5 and names[5] is "Chase". A new state has to be
    // added in both places at the same position.
    types.add<Patrol>();
    types.add<GunScript>();
    // Its describe is empty and it has no behaviour, so it looks removable, but scene data may
    // still name the type.
    types.add<AIRobotCharacter>();
    types.add<AimArc>();
    types.add<PressedLook>();
    types.add<ShowMorph>();
    types.add<FormFigure>();
    types.add<Runner>();
    types.add<RunnerFigureEvents>();
    types.add<Ladder>();
    types.add<Beam>();
    types.add<RangeTarget>();
    types.add<Hazard>();
    types.add<GateLook>();
    types.add<BreathBar>();
    types.add<ImageCaption>();
    types.add<art::KitMesh>();
    types.add<MainMenu>();
    types.add<RatingDialog>();
    types.add<ExitDialog>();
    types.add<LevelSelect>();
    types.add<BusSelection>();
    types.add<DailyReward>();
    types.add<Radar>();
    // RadarObject can be placed by scene data, and RadarTagTracker also adds it to tagged objects
    // while a level runs.
    types.add<RadarObject>();
    types.add<VolumtericLightMesh>();
    types.add<ProjctorCaustics>();
    types.add<SpriteMaskController>();
    types.add<TextSettings>();
    types.add<RotationHelper>();
    // taptoplay and TaptoPlayScript are separate classes, and both need their line.
    types.add<taptoplay>();
    types.add<TaptoPlayScript>();
    types.add<ButtonLook>();
    types.add<HudCaption>();
    types.add<PlayerSettings>();
    types.add<SettingsPanel>();
    types.add<CoinBalance>();
    types.add<RadarTagTracker>();
    types.add<RadarView>();
    types.add<PauseControl>();
    // The MTP classes from here on are the component half of that namespace. Its record kinds and
    // its state behaviour are registered in registerGameAssets, which takes a world and not a type
    // registry.
    types.add<MTP::InputHadler>();
    types.add<MTP::StatesManager>();
    types.add<MTP::AnimatorHook>();
    types.add<MTP::WeaponHook>();
    types.add<MTP::SoldierModel>();
    types.add<MTP::SoldierKeyboard>();
    types.add<MTP::FootstepSound>();
}

// The order matters for a world without an asset store: the state behaviour and the gameplay parts
// are set up first because neither line uses the store pointer, and the early return below would
// otherwise skip them.
void registerGameAssets(iw::World& world) {
    iw::registerStateBehaviour<MTP::ChangeStateBool>(world);
    installGameplayParts(world);
    auto* store = world.service<iw::AssetStore>();
    // Without a store the function ends quietly: the five record kinds stay unregistered, nothing
    // is logged here, and the two steps above remain in effect.
    if (!store) return;
    // These are data kinds, not components, so none of them appears in registerGameTypes.
    store->registerRecord<MTP::ControllerStats>();
    store->registerRecord<MTP::IKPositions>();
    store->registerRecord<MTP::Weapon>();
    store->registerRecord<MTP::RunTimeReferences>();
    store->registerRecord<MTP::ResourcesManager>();
}
