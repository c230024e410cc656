// Puts the game's own scene list and what its scenes' components reach for (audio, animation,
// the game's data assets, physics, render settings, the minimap, tweens, the display and the
// UI) into a test world, so a test can load the real scenes by index or name. Needs IW_ASSETS,
// which ctest sets.
#pragma once

#include "app/wiring.h"
#include "engine/anim/animation_system.h"
#include "engine/anim/animator_controller.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_types.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/render/display.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_types.h"
#include "engine/scene/asset_store.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/minimap.h"
#include "engine/services/tween.h"
#include "engine/ui/ui_system.h"
#include "game/game_types.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace iw::test {

inline SceneManager& addGameScenes(World& world) {
    const char* assets = std::getenv("IW_ASSETS");
    EXPECT_NE(assets, nullptr) << "run through ctest, which sets IW_ASSETS";
    registerAllTypes(world.types());
    EXPECT_EQ(addSceneServices(world, assets ? assets : "assets"), "");
    registerRenderAssets(*world.service<AssetStore>());
    registerAudioAssets(*world.service<AssetStore>());
    registerAnimAssets(*world.service<AssetStore>());
    registerGameAssets(world);
    world.addService(std::make_unique<AnimationSystem>());
    world.addService(std::make_unique<Audio>());
    world.addService(std::make_unique<PhysicsWorld>());
    world.addService(std::make_unique<RenderSettings>());
    world.addService(std::make_unique<Minimap>());
    world.addService(std::make_unique<Tween>());
    world.addService(std::make_unique<Display>());
    world.addService(std::make_unique<UISystem>());
    return *world.service<SceneManager>();
}

}  // namespace iw::test
