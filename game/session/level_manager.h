// The level flow of the gameplay scene: activates the chosen level and player, shows the
// instruction with the game paused, runs the countdown, counts objective steps, resolves the
// level once into its completion or failure dialog, and stores the unlocked level.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/scene_object.h"

#include <string>
#include <vector>

namespace iw {
class Text;
class Image;
class AudioSource;
class BoxCollider;
}  // namespace iw

struct Level_Data {
    static void describeRecord(iw::RecordBuilder<Level_Data>& r);

    iw::Ref<iw::SceneObject> LevelObject;
    iw::Ref<iw::Transform> SpawnPoint;
    int Objective = 0;
    bool isTimeBased = false;
    float LevelTime = 0;  // seconds
    std::string Instruction;
    // The form this level requires, as an index into LevelManager::players; -1 plays the
    // chosen vehicle.
    int PlayerTemplate = -1;
};

struct Game_Dialogues {
    static void describeRecord(iw::RecordBuilder<Game_Dialogues>& r);

    iw::Ref<iw::SceneObject> LevelComplete, FinalComplete, LevelFailed, GameExit,
        Instruction_Panel, LoadingScreen, Timer;
    iw::Ref<iw::Text> Timer_txt, InstructionText;
    iw::Ref<iw::SceneObject> ShootButton, WelcomePanel, InfoPanel;
};

struct SFX_Objects {
    static void describeRecord(iw::RecordBuilder<SFX_Objects>& r);

    iw::Ref<iw::SceneObject> Background_SFX;
    iw::Ref<iw::AudioSource> FXAudioSource;
    iw::AssetRef<iw::AudioClip> LevelCompleteSFX, LevelFailedSFX;
    iw::Ref<iw::SceneObject> CoundDownSFX;
};

class LevelManager : public iw::Component {
public:
    static constexpr const char* typeName = "LevelManager";
    static void describe(iw::TypeBuilder& t);

    static inline iw::Ref<LevelManager> instance;

    std::vector<iw::Ref<iw::SceneObject>> players;
    iw::Ref<iw::SceneObject> PlayerMain;
    Game_Dialogues Game_Elements;
    SFX_Objects SFX_Elements;
    std::vector<Level_Data> Levels;
    std::vector<iw::Ref<iw::Image>> crosshairs;
    int Current = 0;
    bool isTimerEnabled = false;
    float LevelTime = 0;  // seconds left on the countdown
    int Objectives = 0;
    iw::Ref<iw::Image> playerLifeSwiming;
    iw::Ref<iw::SceneObject> Diag;
    bool isLevelFail = false;
    std::vector<iw::Ref<iw::AudioSource>> allAudioSource;
    iw::Ref<iw::SceneObject> swimingBar;
    int shootCount = 0;

    void onStart() override;
    void onUpdate() override;

    void SpawnPlayer();
    void ActivateLevel();
    void ShowInstruction();
    void HideInstruction();
    void ShowInfoPanel();
    void GameTimer();
    void OnLevelCheck();
    void UpdateLevel();
    void ShowAds(int sequence);
    void PauseGame();
    void ResumeGame();
    void RetryLevel();
    void NextLevel();
    void MainMenu();
    void reachedObjective();
    void StopAllSounds();
    void ActionOnDeath(iw::BoxCollider& c);
    void playerLifeWhileSwiming();
    void ResetLife();
    void disableBar();
    void blink();

    // The level's result has been decided (completion or failure); later checks do nothing.
    bool resultStarted() const { return resolved; }

    // The level numbered `number` (from 1), or null; and the index into `players` of the form
    // it is played with.
    const Level_Data* levelAt(int number) const;
    static int formOf(const Level_Data& level);

private:
    const Level_Data* currentLevel() const;
    iw::Sequence OnLevelStatus();
    void playResult(const iw::AssetRef<iw::AudioClip>& clip);

    bool resolved = false;
};
