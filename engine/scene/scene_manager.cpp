/*
 * Loads scenes from the build list and swaps them into the world. A direct load leaves its scene
 * in ready for endFrame; an asynchronous one keeps a SceneBuilder that endFrame advances by one
 * step per frame and swaps in a frame after it is done. Starting either kind drops what the other
 * had pending, so ready and building are not both set between calls. Callers follow an
 * asynchronous load through the shared handle.
 */
#include "engine/scene/scene_manager.h"

#include "engine/core/assert.h"
#include "engine/core/world.h"
#include "engine/scene/asset_store.h"
#include "engine/scene/project.h"

namespace iw {

namespace {

std::string describe(const SceneManager::SceneId& id) {
    if (auto* index = std::get_if<int>(&id)) return "with build index " + std::to_string(*index);
    return "\"" + std::get<std::string>(id) + "\"";
}

}  // namespace

const Project& SceneManager::project() const {
    const Project* p = world().service<Project>();
    IW_ASSERT(p, "the scene manager needs a Project service");
    return *p;
}

const SceneEntry* SceneManager::find(const SceneId& id) {
    const SceneEntry* e = std::holds_alternative<int>(id)
                              ? project().scene(std::get<int>(id))
                              : project().scene(std::get<std::string>(id));
    if (!e)
        world().log().error("Scene " + describe(id) +
                            " is not in the build list; the current scene stays");
    return e;
}

std::unique_ptr<Scene> SceneManager::buildNow(const SceneEntry& entry) {
    LoadResult r = iw::loadScene(world(), entry.file, chooseParts);
    if (!r.error.empty()) {
        world().log().error("Loading scene \"" + entry.name + "\" failed: " + r.error);
        return nullptr;
    }
    r.scene->name = entry.name;
    r.scene->buildIndex = entry.buildIndex;
    return std::move(r.scene);
}

// Also used when a load fails. The caller's copy of the handle outlives the reset here, and
// through it the caller sees the reason.
void SceneManager::cancelAsync(const std::string& why) {
    if (handle && !handle->finished) {
        handle->finished = true;
        handle->problem = why;
    }
    building.reset();
    buildingEntry = nullptr;
    handle.reset();
}

// The new scene is built before anything pending is cancelled, so a failed load leaves an
// asynchronous one running.
bool SceneManager::loadScene(const SceneId& id) {
    const SceneEntry* entry = find(id);
    std::unique_ptr<Scene> scene = entry ? buildNow(*entry) : nullptr;
    if (!scene) return false;
    cancelAsync("a later load of \"" + entry->name + "\" replaced this one");
    ready = std::move(scene);
    return true;
}

bool SceneManager::loadSceneNow(const SceneId& id) {
    if (!loadScene(id)) return false;
    world().replaceScene(std::move(ready));
    return true;
}

std::shared_ptr<const SceneLoad> SceneManager::loadSceneAsync(const SceneId& id) {
    auto h = std::make_shared<SceneLoad>();
    const SceneEntry* entry = find(id);
    if (!entry) {
        // An unknown scene gets a handle that has already failed, and an earlier load goes on
        // undisturbed.
        h->finished = true;
        h->problem = "scene " + describe(id) + " is not in the build list";
        return h;
    }
    cancelAsync("a later load of \"" + entry->name + "\" replaced this one");
    ready.reset();
    building = std::make_unique<SceneBuilder>(world(), entry->file, chooseParts);
    // The pointer is kept across frames, so the Project's entries must stay in place until the
    // load ends.
    buildingEntry = entry;
    handle = h;
    return h;
}

void SceneManager::endFrame() {
    // A failed builder is dropped in the frame it fails, so done here means there is a scene to
    // take.
    if (building && building->done()) {
        // Built in an earlier frame: its turn to replace the scene.
        ready = building->take();
        ready->name = buildingEntry->name;
        ready->buildIndex = buildingEntry->buildIndex;
        // The member is cleared before replaceScene, so a local copy is needed to report the end
        // after the swap.
        auto finished = handle;
        building.reset();
        handle.reset();
        world().replaceScene(std::move(ready));
        finished->fraction = 1;
        finished->finished = true;
        return;
    }
    if (building) {
        building->step(objectsPerFrame);
        if (building->failed()) {
            std::string error = building->error();
            world().log().error("Loading scene \"" + buildingEntry->name + "\" failed: " + error);
            cancelAsync(error);
            return;
        }
        // The last tenth is the swap, which the next frame's end makes.
        handle->fraction = 0.9f * building->progress();
        return;
    }
    if (ready) world().replaceScene(std::move(ready));
}

int SceneManager::buildIndex() const { return world().scene().buildIndex; }

const std::string& SceneManager::sceneName() const { return world().scene().name; }

// The project is loaded before anything is added, so on failure the world gets none of the three
// services.
std::string addSceneServices(World& world, const std::filesystem::path& root) {
    std::string error;
    std::unique_ptr<Project> project = Project::load(root / Project::kFileName, error);
    if (!project) return error;
    world.addService(std::move(project));
    world.addService(std::make_unique<AssetStore>(root));
    world.addService(std::make_unique<SceneManager>());
    return "";
}

}  // namespace iw
