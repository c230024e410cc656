/*
 * Polls the panels every frame and derives from them which buttons show and whether a pause is
 * allowed. It keeps no paused flag of its own: the visible pause panel is that state.
 */
#include "game/hud/pause_control.h"

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "game/session/level_manager.h"

namespace {

bool shown(const iw::Ref<iw::SceneObject>& o) { return o && o->activeInHierarchy(); }

// Calls setActive only on a change, so the per-frame calls from onUpdate cost nothing while the
// state holds.
void setShown(const iw::Ref<iw::SceneObject>& o, bool on) {
    if (o && o->activeSelf() != on) o->setActive(on);
}

}  // namespace

void PauseControl::describe(iw::TypeBuilder& t) {
    t.field("pauseButton", &PauseControl::pauseButton)
        .field("pausePanel", &PauseControl::pausePanel)
        .field("settingsButton", &PauseControl::settingsButton)
        .field("blockers", &PauseControl::blockers)
        .method("Pause", &PauseControl::Pause);
}

bool PauseControl::blocked() const {
    for (const auto& b : blockers)
        if (shown(b)) return true;
    return false;
}

bool PauseControl::playing() const { return !blocked() && !shown(pausePanel); }

void PauseControl::Pause() {
    // Makes a second pause harmless, since focusLost() may call this while the pause panel is
    // already up.
    if (!playing()) return;
    if (LevelManager* flow = LevelManager::instance.get()) flow->PauseGame();
    setShown(pausePanel, true);
}

void PauseControl::onUpdate() {
    auto* input = world().service<iw::Input>();
    // Comes before the button updates, so they already see the panel that Pause() opens.
    if (input && input->focusLost()) Pause();
    setShown(pauseButton, playing());
    setShown(settingsButton, shown(pausePanel) && !blocked());
}
