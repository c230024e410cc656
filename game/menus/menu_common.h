// Small helpers the menu screens share: scene loads, web addresses, loading bars and counters
// read from the stored settings.
#pragma once

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/scene/scene_manager.h"
#include "game/tutorials/scene_switches.h"

#include <string_view>

namespace iw {
class Slider;
}

namespace menus {

// Build indices of the game's scenes.
constexpr int kTitleScene = 0;
constexpr int kMainMenuScene = 1;
constexpr int kVehicleSelectionScene = 2;
constexpr int kLevelSelectionScene = 3;
constexpr int kGameplayScene = 4;

// a + b, held at the ends of int instead of wrapping.
int saturatingAdd(int a, int b);

using switches::setActive;
void loadScene(const iw::Component& from, const iw::SceneManager::SceneId& scene);
std::shared_ptr<const iw::SceneLoad> loadSceneAsync(const iw::Component& from,
                                                   const iw::SceneManager::SceneId& scene);
void quitGame(const iw::Component& from);

// Opens a web address of scene data; an empty one is reported (naming `what`) and opens
// nothing, and the web service itself refuses anything but http and https.
void openAddress(const iw::Component& from, std::string_view address, std::string_view what);

// A loading bar follows a pending load and shows full from 90 % on.
void showLoadProgress(iw::Slider* bar, const iw::SceneLoad& load);

// True while an asynchronous load started by the screen has not put its scene in place.
bool loadPending(const std::shared_ptr<const iw::SceneLoad>& load);

}  // namespace menus
