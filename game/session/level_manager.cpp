/*
 * Runs one level from its start to its result. onStart picks the level and the player form, places
 * the player, loads the counters and freezes the game behind the instruction panel. From then on
 * objectives lower a count, while the timer and the breath bar can mark the session lost. Each of
 * these changes its state first and then calls OnLevelCheck, which settles the level once and
 * starts the delayed result panel. The button handlers pause the game or load another scene, and
 * the session record carries the level number across that load.
 */
#include "game/session/level_manager.h"

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/adverts.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/session/game_manager.h"
#include "game/session/preferences.h"

#include <cmath>

namespace {

// Skips an empty reference, so a scene may leave out panels, sounds or a level object without a
// test at each call.
void setActive(const iw::Ref<iw::SceneObject>& o, bool on) {
    if (o) o->setActive(on);
}

// Build indices of the scenes the dialog buttons lead to.
constexpr int kLevelSelectionScene = 3;
constexpr int kMainMenuScene = 1;

}  // namespace

void Level_Data::describeRecord(iw::RecordBuilder<Level_Data>& r) {
    r.field("LevelObject", &Level_Data::LevelObject)
        .field("SpawnPoint", &Level_Data::SpawnPoint)
        .field("Objective", &Level_Data::Objective)
        .field("isTimeBased", &Level_Data::isTimeBased)
        .field("LevelTime", &Level_Data::LevelTime)
        .field("Instruction", &Level_Data::Instruction)
        .field("PlayerTemplate", &Level_Data::PlayerTemplate);
}

void Game_Dialogues::describeRecord(iw::RecordBuilder<Game_Dialogues>& r) {
    r.field("LevelComplete", &Game_Dialogues::LevelComplete)
        .field("FinalComplete", &Game_Dialogues::FinalComplete)
        .field("LevelFailed", &Game_Dialogues::LevelFailed)
        .field("GameExit", &Game_Dialogues::GameExit)
        .field("Instruction_Panel", &Game_Dialogues::Instruction_Panel)
        .field("LoadingScreen", &Game_Dialogues::LoadingScreen)
        .field("Timer", &Game_Dialogues::Timer)
        .field("Timer_txt", &Game_Dialogues::Timer_txt)
        .field("InstructionText", &Game_Dialogues::InstructionText)
        .field("ShootButton", &Game_Dialogues::ShootButton)
        .field("WelcomePanel", &Game_Dialogues::WelcomePanel)
        .field("InfoPanel", &Game_Dialogues::InfoPanel);
}

void SFX_Objects::describeRecord(iw::RecordBuilder<SFX_Objects>& r) {
    r.field("Background_SFX", &SFX_Objects::Background_SFX)
        .field("FXAudioSource", &SFX_Objects::FXAudioSource)
        .field("LevelCompleteSFX", &SFX_Objects::LevelCompleteSFX)
        .field("LevelFailedSFX", &SFX_Objects::LevelFailedSFX)
        .field("CoundDownSFX", &SFX_Objects::CoundDownSFX);
}

// onStart schedules GameTimer by its name, so the string there and the one registered here must
// stay the same.
void LevelManager::describe(iw::TypeBuilder& t) {
    t.field("players", &LevelManager::players)
        .field("PlayerMain", &LevelManager::PlayerMain)
        .field("Game_Elements", &LevelManager::Game_Elements)
        .field("SFX_Elements", &LevelManager::SFX_Elements)
        .field("Levels", &LevelManager::Levels)
        .field("crosshairs", &LevelManager::crosshairs)
        .field("playerLifeSwiming", &LevelManager::playerLifeSwiming)
        .field("Diag", &LevelManager::Diag)
        .field("swimingBar", &LevelManager::swimingBar)
        .method("HideInstruction", &LevelManager::HideInstruction)
        .method("ShowInfoPanel", &LevelManager::ShowInfoPanel)
        .method("GameTimer", &LevelManager::GameTimer)
        .method("OnLevelCheck", &LevelManager::OnLevelCheck)
        .method("ShowAds", &LevelManager::ShowAds)
        .method("PauseGame", &LevelManager::PauseGame)
        .method("ResumeGame", &LevelManager::ResumeGame)
        .method("RetryLevel", &LevelManager::RetryLevel)
        .method("NextLevel", &LevelManager::NextLevel)
        .method("MainMenu", &LevelManager::MainMenu)
        .method("reachedObjective", &LevelManager::reachedObjective)
        .method("playerLifeWhileSwiming", &LevelManager::playerLifeWhileSwiming)
        .method("ResetLife", &LevelManager::ResetLife)
        .method("disableBar", &LevelManager::disableBar);
}

// Turns the 1-based level number into an index: with 10 levels, 1 gives Levels[0], 10 gives
// Levels[9], and 0 or 11 gives null. The pointer leads into Levels and lasts only while that list
// is not resized.
const Level_Data* LevelManager::levelAt(int number) const {
    if (number < 1 || number > int(Levels.size())) return nullptr;
    return &Levels[number - 1];
}

// A template of 0 or more forces that form on the level; a negative one leaves the choice to the
// selected vehicle. chooseGameplayParts uses the same rule, so the form built is the form
// activated. The result is not range-checked here: callers compare it with players.
int LevelManager::formOf(const Level_Data& level) {
    if (level.PlayerTemplate >= 0) return level.PlayerTemplate;
    return GameManager::Instance().vehicleSelected;
}

// Current is the copy taken in onStart, so the session's number can move on in NextLevel without
// changing which level this manager is playing.
const Level_Data* LevelManager::currentLevel() const { return levelAt(Current); }

void LevelManager::onStart() {
    auto* ads = world().service<iw::Adverts>();
    if (ads) ads->hideLargeBanner();
    // Health reaches the level through this handle. A manager it already holds is kept.
    if (!instance) instance = this;

    GameManager& session = GameManager::Instance();
    Current = session.CurrentLevel;
    // The session outlives the scene, so a "Loose" left by a failed try would make the first check
    // of the retried level count as a loss.
    session.GameStatus.reset();
    const Level_Data* level = currentLevel();
    if (!level) {
        // Nothing to play: the panel says why, so the game is not left blank. The game is not
        // paused, as there is no level that the panel's button would start.
        std::string problem =
            iw::str("level ", Current, " is not among the ", Levels.size(), " levels");
        log().error(problem);
        if (Game_Elements.InstructionText) Game_Elements.InstructionText->text = "Error: " + problem;
        setActive(Game_Elements.Instruction_Panel, true);
        return;
    }
    // Kept until after ShowInstruction, which replaces the whole instruction text and would wipe
    // out an error written earlier.
    std::string problem;
    int form = formOf(*level);
    if (form >= 0 && form < int(players.size())) {
        PlayerMain = players[form];
        setActive(PlayerMain, true);
    } else {
        problem = iw::str("no player template ", form, " among the ", players.size());
        log().error(problem);
    }
    if (session.CurrentLevel == 1) setActive(Game_Elements.WelcomePanel, true);
    isTimerEnabled = level->isTimeBased;
    setActive(Game_Elements.Timer, isTimerEnabled);
    // PlayerMain has to be chosen before this call, and ActivateLevel has to fill Objectives and
    // LevelTime before the timer's first tick reads them.
    SpawnPlayer();
    ActivateLevel();
    ShowInstruction();
    if (!problem.empty() && Game_Elements.InstructionText)
        Game_Elements.InstructionText->text += "\nError: " + problem;
    if (isTimerEnabled) invokeRepeating("GameTimer", 0, 1);
    if (ads) ads->showBanner();
}

// Without a player, a level or a spawn point the player stays where the scene put it.
void LevelManager::SpawnPlayer() {
    const Level_Data* level = currentLevel();
    if (!PlayerMain || !level || !level->SpawnPoint) return;
    iw::Transform& t = PlayerMain->transform();
    t.setPosition(level->SpawnPoint->position());
    t.setRotation(level->SpawnPoint->rotation());
}

void LevelManager::ActivateLevel() {
    const Level_Data* level = currentLevel();
    if (!level) return;
    setActive(level->LevelObject, true);
    // Play counts down these copies, so the level's own data keeps its starting values.
    Objectives = level->Objective;
    LevelTime = level->LevelTime;
}

// Freezes time and sound until HideInstruction undoes both.
void LevelManager::ShowInstruction() {
    if (auto* audio = world().service<iw::Audio>()) audio->setPaused(true);
    if (const Level_Data* level = currentLevel(); level && Game_Elements.InstructionText)
        Game_Elements.InstructionText->text = level->Instruction;
    setActive(Game_Elements.Instruction_Panel, true);
    world().setTimeScale(0);
}

void LevelManager::HideInstruction() {
    if (auto* audio = world().service<iw::Audio>()) audio->setPaused(false);
    world().setTimeScale(1);
    setActive(Game_Elements.Instruction_Panel, false);
}

void LevelManager::ShowInfoPanel() { setActive(Game_Elements.InfoPanel, true); }

// One tick of the countdown, which stops falling once the level is lost or no objective is left.
// From 16 a tick gives 15, and the text turns red and the warning sound starts. From 1 it gives 0
// and the level is lost. A time of 0.5 already reads as zero but still runs: the next tick makes
// it -0.5 and loses the level.
void LevelManager::GameTimer() {
    GameManager& session = GameManager::Instance();
    if (LevelTime >= 0 && !session.isLost() && Objectives >= 1) LevelTime -= 1;
    // A countdown that steps past zero (a level time that is not whole) still reads 00:00.
    int t = std::max(0, int(std::trunc(LevelTime)));
    if (Game_Elements.Timer_txt) Game_Elements.Timer_txt->text = iw::twoDigitClock(t);
    if (LevelTime > 0 && LevelTime <= 15) {
        if (Game_Elements.Timer_txt) Game_Elements.Timer_txt->color = iw::Color::red();
        setActive(SFX_Elements.CoundDownSFX, true);
    } else if (LevelTime <= 0 && !session.isLost() && Objectives >= 1) {
        // Set before OnLevelCheck, which reads the loss from the session.
        session.GameStatus = "Loose";
        setActive(SFX_Elements.CoundDownSFX, false);
        OnLevelCheck();
    }
}

// Plays the clip on FXAudioSource, the one source StopAllSounds leaves enabled when the result
// panel comes up.
void LevelManager::playResult(const iw::AssetRef<iw::AudioClip>& clip) {
    setActive(SFX_Elements.Background_SFX, false);
    if (SFX_Elements.FXAudioSource && clip) SFX_Elements.FXAudioSource->playOneShot(clip);
    startSequence(OnLevelStatus());
}

// Does nothing while objectives remain and the session is not lost, so it can be called after any
// change to either.
void LevelManager::OnLevelCheck() {
    // The first check that finds an outcome decides the level; a second kill or failure
    // inside the result's two seconds changes nothing.
    if (resolved) return;
    if (Objectives <= 0) {
        resolved = true;
        playResult(SFX_Elements.LevelCompleteSFX);
    } else if (GameManager::Instance().isLost() && !isLevelFail) {
        isLevelFail = true;
        resolved = true;
        playResult(SFX_Elements.LevelFailedSFX);
    }
}

// Leaves two seconds between the outcome and its panel, then silences the scene, shows the panel
// and freezes time.
iw::Sequence LevelManager::OnLevelStatus() {
    co_await iw::WaitSeconds{2};
    StopAllSounds();
    // Ends the repeating GameTimer before the warning sound goes off, because a tick with 15
    // seconds or less on the clock would switch that sound on again.
    cancelInvoke();
    setActive(SFX_Elements.CoundDownSFX, false);
    auto* ads = world().service<iw::Adverts>();
    if (GameManager::Instance().isLost()) {
        if (ads) ads->showInterstitial(3);
        setActive(Game_Elements.LevelFailed, true);
    } else {
        if (ads) ads->showInterstitial(4);
        UpdateLevel();
        // Current is 1-based, so with 10 levels number 10 is the last and gets the final panel.
        bool last = Current == int(Levels.size());
        setActive(last ? Game_Elements.FinalComplete : Game_Elements.LevelComplete, true);
    }
    // Within this class only HideInstruction and ResumeGame set the time scale back to 1.
    world().setTimeScale(0);
    if (ads) ads->showInterstitial(3);
}

// Progress moves only when the level just finished is the one stored in the preferences, and never
// past the last level. With 4 stored, finishing 4 stores 5, while replaying 2 leaves 4.
void LevelManager::UpdateLevel() {
    Preferences& prefs = Preferences::Instance();
    if (Current == prefs.Level() && Current < int(Levels.size())) prefs.SetLevel(prefs.Level() + 1);
}

void LevelManager::ShowAds(int sequence) {
    if (auto* ads = world().service<iw::Adverts>()) {
        ads->showLargeBanner(iw::BannerSide::Right);
        ads->showInterstitial(sequence);
    }
}

// ShowAds also puts up the large banner, which ResumeGame takes down again.
void LevelManager::PauseGame() {
    ShowAds(2);
    world().setTimeScale(0);
    if (auto* audio = world().service<iw::Audio>()) audio->setPaused(true);
}

void LevelManager::ResumeGame() {
    if (auto* ads = world().service<iw::Adverts>()) ads->hideLargeBanner();
    world().setTimeScale(1);
    if (auto* audio = world().service<iw::Audio>()) audio->setPaused(false);
}

// Loads the present scene again. The session's level number is untouched, so the new onStart plays
// the same level.
void LevelManager::RetryLevel() {
    setActive(Game_Elements.LoadingScreen, true);
    if (auto* scenes = world().service<iw::SceneManager>()) scenes->loadScene(scenes->buildIndex());
}

// Does nothing on the last level. Otherwise it raises the number in the session record, which
// survives the load, and goes to the level selection rather than straight into play.
void LevelManager::NextLevel() {
    if (Current == int(Levels.size())) return;
    GameManager::Instance().CurrentLevel += 1;
    setActive(Game_Elements.LoadingScreen, true);
    if (auto* scenes = world().service<iw::SceneManager>()) scenes->loadScene(kLevelSelectionScene);
}

void LevelManager::MainMenu() {
    setActive(Game_Elements.LoadingScreen, true);
    if (auto* scenes = world().service<iw::SceneManager>()) scenes->loadScene(kMainMenuScene);
}

// The check comes first, so the result is already under way when the player's body is made
// kinematic, which stops forces from moving it. The test for exactly 0 does this only on the call
// that completes the count.
void LevelManager::reachedObjective() {
    Objectives -= 1;
    OnLevelCheck();
    if (PlayerMain && Objectives == 0) {
        if (auto* body = PlayerMain->getComponentInChildren<iw::RigidBody>()) body->isKinematic = true;
    }
    log().info(iw::str("Objectives", Objectives));
}

// FXAudioSource may be among the sources just switched off, so it is enabled last to stay usable
// for the result clip.
void LevelManager::StopAllSounds() {
    allAudioSource.clear();
    for (auto* s : scene().findAll<iw::AudioSource>()) allAudioSource.emplace_back(s);
    for (auto& s : allAudioSource)
        if (s) s->setEnabled(false);
    if (SFX_Elements.FXAudioSource) SFX_Elements.FXAudioSource->setEnabled(true);
}

void LevelManager::ActionOnDeath(iw::BoxCollider& c) {
    log().info("callbak i");
    // Compares the count before raising it: starting from 0, the third call passes and later ones
    // return here.
    if (shootCount++ != 2) return;
    c.setEnabled(false);
    setActive(Game_Elements.ShootButton, false);
    for (auto& image : crosshairs)
        if (image) image->object().setActive(false);
}

// Each call takes 0.004 off the bar, so a full one reaches half after about 125 calls and empties
// after about 250. Diag is hidden first and shown again at half or below, where "blink" also
// follows "abc" as the last message sent.
void LevelManager::playerLifeWhileSwiming() {
    if (!playerLifeSwiming) return;
    iw::Image& bar = *playerLifeSwiming;
    if (bar.fillAmount() >= 0) {
        bar.setFillAmount(bar.fillAmount() - 0.004f);
        setActive(Diag, false);
        if (swimingBar) swimingBar->sendMessage("Play", std::string("abc"));
    }
    if (bar.fillAmount() <= 0.5f) {
        setActive(Diag, true);
        blink();
    }
}

void LevelManager::blink() {
    if (swimingBar) swimingBar->sendMessage("Play", std::string("blink"));
}

// Gives back 0.002 a call, half of what a swimming call takes, so two calls make up for one. Diag
// goes only at 0.8, well above the 0.5 that shows it; between the two this method leaves it as it
// is.
void LevelManager::ResetLife() {
    if (!playerLifeSwiming) return;
    iw::Image& bar = *playerLifeSwiming;
    if (bar.fillAmount() <= 1) bar.setFillAmount(bar.fillAmount() + 0.002f);
    if (bar.fillAmount() >= 0.8f) setActive(Diag, false);
}

void LevelManager::disableBar() { setActive(Diag, false); }

// Watches for an empty breath bar. This holds again on each later frame while the bar stays empty,
// and OnLevelCheck's resolved flag keeps the result from starting twice.
void LevelManager::onUpdate() {
    if (playerLifeSwiming && playerLifeSwiming->fillAmount() <= 0) {
        GameManager::Instance().GameStatus = "Loose";
        OnLevelCheck();
    }
}
