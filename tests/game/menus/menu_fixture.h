// The world fixture of the menu tests: stored settings in a fresh folder, input, adverts, a
// clock set to a fixed moment, random numbers, logged web addresses and, for screens that
// load scenes, the game's scene list.
#pragma once

#include "app/wiring.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_types.h"
#include "engine/physics/physics_world.h"
#include "engine/render/display.h"
#include "engine/render/render_settings.h"
#include "engine/services/minimap.h"
#include "engine/services/tween.h"
#include "engine/ui/ui_system.h"
#include "engine/render/render_types.h"
#include "engine/scene/asset_store.h"
#include "engine/input/input.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/adverts.h"
#include "engine/services/clock.h"
#include "engine/services/random.h"
#include "engine/services/web_address.h"
#include "tests/support/game_world.h"

#include <cstdlib>

namespace iw::test {

class MenuWorld : public GameWorld {
protected:
    MenuWorld() {
        input = &world.addService(std::make_unique<Input>());
        adverts = &world.addService(std::make_unique<Adverts>());
        clock = &world.addService(std::make_unique<Clock>());
        clock->set(*DateTime::fromParts(2026, 3, 10, 10, 0, 0));
        world.addService(std::make_unique<Random>(3));
        web = &world.addService(std::make_unique<WebAddress>(WebAddress::Mode::Log));
    }

    // The game's scenes by index and name, loaded from the assets folder.
    SceneManager& withScenes() {
        const char* assets = std::getenv("IW_ASSETS");
        EXPECT_NE(assets, nullptr) << "run through ctest, which sets IW_ASSETS";
        registerAllTypes(world.types());
        EXPECT_EQ(addSceneServices(world, assets ? assets : "assets"), "");
        registerRenderAssets(*world.service<AssetStore>());
        registerAudioAssets(*world.service<AssetStore>());
        // What the scenes' components reach for.
        world.addService(std::make_unique<Audio>());
        world.addService(std::make_unique<PhysicsWorld>());
        world.addService(std::make_unique<RenderSettings>());
        world.addService(std::make_unique<Minimap>());
        world.addService(std::make_unique<Tween>());
        world.addService(std::make_unique<Display>());
        world.addService(std::make_unique<UISystem>());
        return *world.service<SceneManager>();
    }

    bool logged(const std::string& line) {
        for (const auto& l : world.log().lines())
            if (l.text == line) return true;
        return false;
    }
    int countLogged(const std::string& line) {
        int n = 0;
        for (const auto& l : world.log().lines()) n += l.text == line;
        return n;
    }

    Input* input = nullptr;
    Adverts* adverts = nullptr;
    Clock* clock = nullptr;
    WebAddress* web = nullptr;
};

}  // namespace iw::test
