/*
 * Lets the menu screens reach the scene manager and the web service through the calling
 * component's world. Where a service is absent the calls do nothing, and loadSceneAsync returns
 * null, which loadPending reads as no load under way.
 */
#include "game/menus/menu_common.h"

#include "engine/core/world.h"
#include "engine/services/web_address.h"
#include "engine/ui/slider.h"

#include <limits>

namespace menus {

int saturatingAdd(int a, int b) {
    int sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // Overflow needs two operands of the same sign, so the sign of b alone tells which end was
    // passed: the largest int plus 1 stays at the largest int.
    return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

void loadScene(const iw::Component& from, const iw::SceneManager::SceneId& scene) {
    if (auto* scenes = from.world().service<iw::SceneManager>()) scenes->loadScene(scene);
}

std::shared_ptr<const iw::SceneLoad> loadSceneAsync(const iw::Component& from,
                                                   const iw::SceneManager::SceneId& scene) {
    auto* scenes = from.world().service<iw::SceneManager>();
    return scenes ? scenes->loadSceneAsync(scene) : nullptr;
}

void quitGame(const iw::Component& from) {
    if (auto* scenes = from.world().service<iw::SceneManager>()) scenes->quit();
}

void openAddress(const iw::Component& from, std::string_view address, std::string_view what) {
    if (address.empty()) {
        from.log().error(iw::str(from.object().name, ": no web address set for ", what));
        return;
    }
    if (auto* web = from.world().service<iw::WebAddress>()) web->open(address);
}

void showLoadProgress(iw::Slider* bar, const iw::SceneLoad& load) {
    if (!bar) return;
    bar->setValue(load.progress() >= 0.9f ? 1.0f : load.progress());
}

bool loadPending(const std::shared_ptr<const iw::SceneLoad>& load) {
    return load && !load->isDone();
}

}  // namespace menus
