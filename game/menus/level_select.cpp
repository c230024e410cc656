/*
 * Locks the buttons beyond the stored level, records the chosen level in the session and loads the
 * gameplay scene from a coroutine. PlayLevel only notes the choice; StartGame begins the load. The
 * async handle links the parts: while it is pending, choosing, starting and going back are turned
 * away, and onUpdate passes its progress to the fill bar.
 */
#include "game/menus/level_select.h"

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/services/adverts.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "game/menus/menu_common.h"
#include "game/session/game_manager.h"
#include "game/session/preferences.h"

#include <algorithm>

void LevelSelect::describe(iw::TypeBuilder& t) {
    t.field("Load_Screen", &LevelSelect::Load_Screen)
        .field("Locked", &LevelSelect::Locked)
        .field("LevelButtons", &LevelSelect::LevelButtons)
        .field("FillBar", &LevelSelect::FillBar)
        .method("PlayLevel", &LevelSelect::PlayLevel)
        .method("StartGame", &LevelSelect::StartGame)
        .method("BackBtn", &LevelSelect::BackBtn)
        .method("GameQuit", &LevelSelect::GameQuit);
}

bool LevelSelect::loading() const { return menus::loadPending(async); }

void LevelSelect::onStart() {
    if (FillBar) FillBar->setValue(0);
    LevelStatus();
    if (auto* ads = world().service<iw::Adverts>()) {
        ads->hideLargeBanner();
        ads->showBanner();
        ads->showInterstitial(1);
    }
}

void LevelSelect::LevelStatus() {
    if (!Locked) return;
    // A stored level below 1 (a damaged store) still leaves the first level playable.
    int unlocked = std::max(1, Preferences::Instance().Level());
    // With a stored level of 3, entries 0 to 2 are left as the scene has them and entry 3 onward
    // is disabled. Nothing here enables a button again.
    for (int i = 0; i < int(LevelButtons.size()); ++i)
        if (i >= unlocked && LevelButtons[i]) LevelButtons[i]->interactable = false;
}

void LevelSelect::PlayLevel(int level) {
    if (loading()) return;
    GameManager& session = GameManager::Instance();
    session.CurrentLevel = level;
    session.SessionStatus = 1;
}

void LevelSelect::StartGame() {
    // Once LevelStart has set async, further presses are ignored until that load is done.
    if (loading()) return;
    menus::setActive(Load_Screen, true);
    if (auto* ads = world().service<iw::Adverts>()) {
        ads->showLargeBanner(iw::BannerSide::Right);
        ads->showBanner();
    }
    startSequence(LevelStart());
}

iw::Sequence LevelSelect::LevelStart() {
    async = menus::loadSceneAsync(*this, menus::kGameplayScene);
    menus::setActive(Load_Screen, true);
    // The coroutine holds its own share of the load, so the object stays alive between frames
    // whatever happens to async.
    auto load = async;
    // A plain loop: a capturing lambda inside a co_await expression is freed twice by g++ 12.
    while (load && !load->isDone()) co_await iw::NextFrame{};
    // A load that failed leaves this screen usable again.
    if (load && load->failed()) menus::setActive(Load_Screen, false);
}

void LevelSelect::BackBtn() {
    if (loading()) return;
    menus::loadScene(*this, menus::kMainMenuScene);
}

void LevelSelect::GameQuit() { menus::quitGame(*this); }

void LevelSelect::onUpdate() {
    auto* input = world().service<iw::Input>();
    if (input && input->back() && !loading()) menus::loadScene(*this, menus::kTitleScene);
    if (async && !async->failed()) menus::showLoadProgress(FillBar.get(), *async);
}
