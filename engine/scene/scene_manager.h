// Loads the scenes of the project's build list by index or name: at once (the scene is
// replaced at the end of the frame) or spread over frames with a progress a loading bar can
// show. Also carries the game's wish to quit, which the app's loop reads.
#pragma once

#include "engine/core/service.h"
#include "engine/scene/scene_file.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace iw {

class Project;
struct SceneEntry;

// The handle of an asynchronous load, for a loading bar.
class SceneLoad {
public:
    bool isDone() const { return finished; }
    float progress() const { return fraction; }  // 0 to 1; 1 once the new scene is in place
    bool failed() const { return !problem.empty(); }
    const std::string& error() const { return problem; }

private:
    friend class SceneManager;
    bool finished = false;
    float fraction = 0;
    std::string problem;
};

class SceneManager : public Service {
public:
    using SceneId = std::variant<int, std::string>;  // build index or name

    // Objects an asynchronous load builds per frame.
    size_t objectsPerFrame = 64;
    // Picks the on-demand parts every load builds (the game installs it); with none, a load
    // leaves them all unbuilt.
    PartChooser chooseParts;

    // Builds the scene now and puts it in place at the end of this frame (of the next one,
    // between frames). Returns false, logs the error and keeps the current scene when the
    // scene is not in the build list or its file does not load. A later load replaces an
    // earlier one that has not taken place yet.
    bool loadScene(const SceneId& scene);
    // Reads the file in the first frame, builds a slice of objects per frame, resolves the
    // references, then puts the scene in place at the end of a frame.
    std::shared_ptr<const SceneLoad> loadSceneAsync(const SceneId& scene);
    // Replaces the scene at once; for use between frames (the app's start, tests).
    bool loadSceneNow(const SceneId& scene);

    // The build index (-1 for a scene outside the build list) and name of the current scene.
    int buildIndex() const;
    const std::string& sceneName() const;

    void quit() { quitting = true; }
    bool quitRequested() const { return quitting; }

    void endFrame() override;

private:
    const SceneEntry* find(const SceneId& scene);
    std::unique_ptr<Scene> buildNow(const SceneEntry& entry);
    void cancelAsync(const std::string& why);
    const Project& project() const;

    std::unique_ptr<Scene> ready;
    std::unique_ptr<SceneBuilder> building;
    const SceneEntry* buildingEntry = nullptr;
    std::shared_ptr<SceneLoad> handle;
    bool quitting = false;
};

// Adds the Project (read from assets/project.json), AssetStore and SceneManager services for
// the assets folder `root`. Returns an error when the project table does not load.
std::string addSceneServices(World& world, const std::filesystem::path& root);

}  // namespace iw
