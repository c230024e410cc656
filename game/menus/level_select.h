// The level-selection screen: a button per level, the locked ones made non-interactive, the
// chosen level recorded in the session, and the gameplay scene loaded asynchronously behind a
// loading screen with a fill bar.
#pragma once

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/scene/scene_manager.h"

#include <memory>
#include <vector>

namespace iw {
class Button;
class Slider;
}  // namespace iw

class LevelSelect : public iw::Component {
public:
    static constexpr const char* typeName = "LevelSelect";
    static void describe(iw::TypeBuilder& t);

    iw::Ref<iw::SceneObject> Load_Screen;
    bool Locked = false;  // while false no button is ever locked
    std::vector<iw::Ref<iw::Button>> LevelButtons;  // entry i is level i + 1
    std::shared_ptr<const iw::SceneLoad> async;     // the pending load of the gameplay scene
    iw::Ref<iw::Slider> FillBar;

    void onStart() override;
    void onUpdate() override;

    // While the gameplay scene is loading, none of these does anything.
    void PlayLevel(int level);
    void StartGame();
    void BackBtn();
    void GameQuit();
    void LevelStatus();

    bool loading() const;

private:
    iw::Sequence LevelStart();
};
