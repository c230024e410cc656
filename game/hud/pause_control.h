// Keeps the gameplay scene's pause honest: the pause button is hidden while the instruction
// panel, a result dialog or the loading screen shows (pausing and resuming there would start
// time behind them), and the game pauses by itself when its window loses focus or is
// minimised, as a phone does when the game goes to the background. The settings button shows
// with the pause panel.
#pragma once

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

#include <vector>

class PauseControl : public iw::Component {
public:
    static constexpr const char* typeName = "PauseControl";
    static void describe(iw::TypeBuilder& t);

    iw::Ref<iw::SceneObject> pauseButton;
    iw::Ref<iw::SceneObject> pausePanel;
    iw::Ref<iw::SceneObject> settingsButton;     // shown while the pause panel is
    std::vector<iw::Ref<iw::SceneObject>> blockers;  // panels that hold the game themselves

    void onUpdate() override;

    // True while the level is being played: nothing else holds the game.
    bool playing() const;
    void Pause();

private:
    bool blocked() const;
};
