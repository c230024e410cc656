/*
 * Fills a new world with the types and services that a run needs with or without a window. The
 * order of calls in addEngineServices matters: stored settings go in before the sound cache and
 * the graphics quality, which look them up. Input text is parsed here too, so a bad script stops
 * the start. Failures that end the start come back as text, and an empty text means success.
 */
#include "app/wiring.h"
#include "app/benchmark.h"

#include "engine/anim/animation_system.h"
#include "engine/anim/animator_controller.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_types.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_types.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/physics_world.h"
#include "engine/render/display.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_types.h"
#include "engine/scene/asset_store.h"
#include "engine/scene/scene_manager.h"
#include "engine/services/adverts.h"
#include "engine/services/clock.h"
#include "engine/services/minimap.h"
#include "engine/services/random.h"
#include "engine/services/stored_settings.h"
#include "engine/services/tween.h"
#include "engine/services/video.h"
#include "engine/services/web_address.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_types.h"
#include "game/game_types.h"
#include "game/session/stored_keys.h"

#include <random>

namespace iw {

void registerAllTypes(TypeRegistry& types) {
    registerPhysicsTypes(types);
    registerNavTypes(types);
    registerRenderTypes(types);
    registerAudioTypes(types);
    registerAnimTypes(types);
    registerUiTypes(types);
    registerMinimapTypes(types);
    registerGameTypes(types);
}

namespace {

std::filesystem::path dataFolder(const Options& opt) {
    // A folder given by --data-dir wins, even in a benchmark.
    if (!opt.dataDir.empty()) return opt.dataDir;
    if (opt.benchmark) return "";  // a benchmark leaves the player's progress alone
    return StoredSettings::defaultFolder().value_or("");
}

void addStorage(World& world, const Options& opt) {
    std::filesystem::path data = dataFolder(opt);
    // An empty folder is expected in a benchmark, so it is an error to report just for other runs;
    // the game goes on either way.
    if (data.empty() && !opt.benchmark)
        world.log().error("No data folder (set HOME or give --data-dir): settings stay in memory");
    world.addService(std::make_unique<StoredSettings>(world.log(), data, storedKeys()));
    world.addService(std::make_unique<Clock>());
    // Without --seed every run differs; the log keeps the seed so a run can be repeated.
    uint64_t seed =
        opt.seed ? *opt.seed : (uint64_t(std::random_device{}()) << 32) | std::random_device{}();
    // When no seed is given, two 32-bit draws are joined, one for the upper half and one for the
    // lower.
    world.addService(std::make_unique<Random>(seed));
    world.log().info(str("Random seed ", seed));
}

std::string addInput(World& world, const Options& opt) {
    auto& input = world.addService(std::make_unique<Input>());
    // Input is added even with no script, since the window later adds its device to the same
    // service.
    if (opt.inputScript.empty() && !opt.benchmark) return "";
    // A script file wins over the automatic input. The 60 has to match the default length in
    // runBenchmark, or the taps would end before or after the run.
    InputScriptResult r =
        opt.inputScript.empty()
            ? parseInputScript(automaticBenchmarkInput(opt.seconds >= 0 ? opt.seconds : 60), "automatic input")
            : loadInputScript(opt.inputScript);
    if (!r.script) {
        std::string all;
        for (const auto& e : r.errors) all += (all.empty() ? "" : "\n") + e;
        return all;
    }
    input.addSource(std::make_unique<ScriptedInput>(std::move(*r.script)));
    return "";
}

// Generated sounds are kept next to the stored settings, when those are on disk.
std::filesystem::path clipFolder(World& world) {
    const auto* store = world.service<StoredSettings>();
    // Settings that live in memory give an empty path, and so does a call made before addStorage.
    if (!store || !store->persistent()) return {};
    return store->file().parent_path() / "clips";
}

// The graphics quality the player chose last time; the settings panel stores it.
void addRenderSettings(World& world) {
    auto& rs = world.addService(std::make_unique<RenderSettings>());
    const auto* store = world.service<StoredSettings>();
    if (!store || !store->hasKey(GraphicsOptions::storedKey)) return;
    int stored = store->getInt(GraphicsOptions::storedKey, int(GraphicsOptions::defaultQuality));
    // The stored number may be out of range, so it is converted first; when that fails, the
    // quality RenderSettings began with stays.
    if (auto q = GraphicsOptions::qualityOf(stored)) rs.setQuality(*q);
    else world.log().error(str("The stored graphics quality ", stored, " is not 0, 1 or 2: the default is used"));
}

}  // namespace

std::string addEngineServices(World& world, const Options& opt,
                              const std::filesystem::path& assets) {
    if (std::string e = addSceneServices(world, assets); !e.empty()) return e;
    addStorage(world, opt);
    if (auto* store = world.service<AssetStore>()) {
        registerRenderAssets(*store);
        registerAudioAssets(*store, clipFolder(world), &world.log());
        registerAnimAssets(*store);
    }
    registerGameAssets(world);
    if (std::string e = addInput(world, opt); !e.empty()) return e;
    world.addService(std::make_unique<Display>());
    world.addService(std::make_unique<UISystem>());
    world.addService(std::make_unique<PhysicsWorld>());
    // After physics, so that agents write their objects once the simulation has moved them.
    std::filesystem::path data = dataFolder(opt);
    // An empty folder is passed on as it is, because joining "navmesh" to it would give a relative
    // path in the current folder.
    world.addService(std::make_unique<NavMesh>(data.empty() ? data : data / "navmesh"));
    world.addService(std::make_unique<Audio>());
    addRenderSettings(world);
    world.addService(std::make_unique<Adverts>());
    world.addService(std::make_unique<Minimap>());
    world.addService(std::make_unique<Tween>());
    world.addService(std::make_unique<AnimationSystem>());
    // A headless run logs web addresses instead of opening them.
    world.addService(std::make_unique<WebAddress>(opt.headless ? WebAddress::Mode::Log
                                                               : WebAddress::Mode::Open));
    // Gets no decoder here; WindowServices sets one when there is a window.
    world.addService(std::make_unique<Video>());
    return "";
}

}  // namespace iw
