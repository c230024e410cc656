/*
 * Both components end in load, which asks the scene manager for a scene: taptoplay passes a
 * number, TaptoPlayScript a name.
 */
#include "game/tutorials/tap_to_play.h"

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/scene/scene_manager.h"

namespace {

// Without a scene manager the request is dropped silently.
void load(const iw::Component& from, const iw::SceneManager::SceneId& scene) {
    if (auto* scenes = from.world().service<iw::SceneManager>()) scenes->loadScene(scene);
}

}  // namespace

void taptoplay::describe(iw::TypeBuilder& t) { t.method("tap", &taptoplay::tap); }

void taptoplay::tap() { load(*this, 1); }

void taptoplay::onUpdate() {
    auto* input = world().service<iw::Input>();
    // Goes through tap, so keys and button load the same scene.
    if (input && (input->keyDown("Space") || input->keyDown("Return"))) tap();
}

void TaptoPlayScript::describe(iw::TypeBuilder& t) {
    t.method("LoadMenuScene", &TaptoPlayScript::LoadMenuScene);
}

void TaptoPlayScript::LoadMenuScene() { load(*this, std::string("MainMenu")); }
