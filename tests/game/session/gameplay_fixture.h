// A small gameplay scene built in code: a "GameController" with the level flow, four player
// templates, levels with spawn points, the dialogs, the countdown text and the result sounds,
// on a world with stored settings, adverts, audio and physics.
#pragma once

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/services/adverts.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/session/game_manager.h"
#include "game/session/level_manager.h"
#include "game/session/preferences.h"
#include "tests/support/game_world.h"

#include <algorithm>

namespace iw::test {

// The defaults describe an untimed level with one objective step. A playerTemplate of -1 leaves
// the choice to the selected vehicle; a valid index such as 4 takes precedence over it.
struct LevelSpec {
    int objective = 1;
    bool timed = false;
    float time = 0;
    int playerTemplate = -1;
};

// The world owns the services and the scene owns the controller, so the pointers below are plain
// views. A test calls build(), then step() to let the level flow start, and closes the instruction
// before it plays on.
class Gameplay : public GameWorld {
protected:
    Gameplay() {
        adverts = &world.addService(std::make_unique<Adverts>());
        audio = &world.addService(std::make_unique<Audio>());
        physics = &world.addService(std::make_unique<PhysicsWorld>());
    }

    // Builds the scene; the level flow starts on the first frame.
    LevelManager& build(std::vector<LevelSpec> levels, int currentLevel = 1, int vehicle = 0) {
        // Levels count from 1 and vehicles from 0. Both must be set before the first frame, when
        // the level flow picks its level and template from them.
        GameManager::Instance().CurrentLevel = currentLevel;
        GameManager::Instance().vehicleSelected = vehicle;
        SceneObject& gc = make("GameController");
        // The controller stays inactive until its lists and references are filled, so its start-up
        // cannot meet a half-built scene.
        gc.setActive(false);
        lm = &gc.addComponent<LevelManager>();
        // The valid template indexes are 0 to 4, which makes 5 and -1 the nearest ones out of
        // range.
        for (int i = 0; i < 5; ++i) {
            SceneObject& p = make("Player" + std::to_string(i));
            p.setActive(false);
            lm->players.emplace_back(p);
        }
        for (size_t i = 0; i < levels.size(); ++i) {
            SceneObject& content = make("Level" + std::to_string(i + 1));
            content.setActive(false);
            SceneObject& spawn = make("Spawn" + std::to_string(i + 1));
            // Spawn points lie 10 units apart on x, so a position tells which one was used: level
            // 2 starts at (10, 0, 5).
            spawn.transform().setPosition(Vec3(float(i) * 10, 0, 5));
            Level_Data d;
            d.LevelObject = Ref<SceneObject>(content);
            d.SpawnPoint = Ref<Transform>(spawn.transform());
            d.Objective = levels[i].objective;
            d.isTimeBased = levels[i].timed;
            d.LevelTime = levels[i].time;
            d.Instruction = "Instruction " + std::to_string(i + 1);
            d.PlayerTemplate = levels[i].playerTemplate;
            lm->Levels.push_back(d);
        }
        Game_Dialogues& g = lm->Game_Elements;
        // The dialogs share one name because tests reach them through these references. They start
        // inactive, so an active one was opened by the level flow.
        for (auto* slot : {&g.LevelComplete, &g.FinalComplete, &g.LevelFailed, &g.Instruction_Panel,
                           &g.LoadingScreen, &g.Timer, &g.ShootButton, &g.WelcomePanel,
                           &g.InfoPanel}) {
            SceneObject& o = make("Dialog");
            o.setActive(false);
            *slot = Ref<SceneObject>(o);
        }
        g.Timer_txt = Ref<Text>(make<Text>("TimerText"));
        g.InstructionText = Ref<Text>(make<Text>("InstructionText"));
        SFX_Objects& s = lm->SFX_Elements;
        SceneObject& music = make("Music");
        s.Background_SFX = Ref<SceneObject>(music);
        SceneObject& countdown = make("Countdown");
        countdown.setActive(false);
        s.CoundDownSFX = Ref<SceneObject>(countdown);
        auto& fx = make<AudioSource>("FX");
        // Keeps the source silent until a result plays on it.
        fx.playOnAwake = false;
        s.FXAudioSource = Ref<AudioSource>(fx);
        s.LevelCompleteSFX.asset = tone("complete");
        s.LevelFailedSFX.asset = tone("failed");
        gc.setActive(true);
        return *lm;
    }

    // At 8000 samples a second, 24000 samples last 3 seconds, longer than the two-second wait
    // before a result panel.
    static std::shared_ptr<AudioClip> tone(const std::string& name) {
        return std::make_shared<AudioClip>(name, 1, 8000, std::vector<float>(8000 * 3, 0.1f));
    }

    // Counts over the whole request list, so the expected numbers are totals for the test so far,
    // not for its last action.
    int interstitials(int placement) const {
        return int(std::count_if(adverts->requests().begin(), adverts->requests().end(),
                                 [&](const AdvertRequest& r) {
                                     return r.action == AdvertAction::ShowInterstitial &&
                                            r.placement == placement;
                                 }));
    }
    // An unset reference reads as inactive.
    bool active(const Ref<SceneObject>& o) const { return o && o->activeSelf(); }
    // Runs 60 frames for a second, paused or not. Adding 0.5 rounds to the nearest frame, so 2.05
    // gives 123 even if the product falls slightly short.
    void playSeconds(float seconds) { step(int(seconds * 60 + 0.5f)); }

    Adverts* adverts = nullptr;
    Audio* audio = nullptr;
    PhysicsWorld* physics = nullptr;
    // Null until build() runs. Replacing the scene leaves it stale until the next build().
    LevelManager* lm = nullptr;
};

}  // namespace iw::test
