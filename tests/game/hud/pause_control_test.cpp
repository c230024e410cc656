/*
 * Checks when PauseControl shows the pause button and what it does when the window loses its
 * focus. The button hides while one of the blockers or the pause panel is active. A lost focus
 * opens the panel and stops time, unless a blocker is already showing.
 */
#include "game/hud/pause_control.h"

#include "engine/input/input.h"
#include "game/session/level_manager.h"
#include "tests/support/test_world.h"

namespace iw {
namespace {

class Pause : public test::TestWorld {
protected:
    Pause() {
        input = &world.addService(std::make_unique<Input>());
        auto& flow = make<LevelManager>("GameController");
        // Switched off before its first frame, so no level rules run here.
        flow.setEnabled(false);
        LevelManager::instance = &flow;
        control = &make<PauseControl>("Hud");
        control->pauseButton = &make("PauseButton");
        control->pausePanel = &hidden("PausePanel");
        control->settingsButton = &hidden("SettingsButton");
        instruction = &hidden("Instruction");
        result = &hidden("LevelFailed");
        // The same two objects that the tests switch on and off.
        control->blockers = {instruction, result};
    }
    SceneObject& hidden(const char* name) {
        auto& o = make(name);
        o.setActive(false);
        return o;
    }
    // The window loses its focus during the next frame's input read.
    void loseFocus() {
        // The focus is taken away from inside an input source, so that it happens while the frame
        // reads its input.
        struct Blur : InputSource {
            void poll(Input& in) override { in.setFocus(false); }
        };
        auto& source = input->addSource(std::make_unique<Blur>());
        step();
        // Left in place, the source would take the focus away again in each later frame.
        input->removeSource(source);
        input->setFocus(true);
    }

    Input* input = nullptr;
    PauseControl* control = nullptr;
    SceneObject* instruction = nullptr;
    SceneObject* result = nullptr;
};

TEST_F(Pause, ThePauseButtonHidesWhileTheOrdersOrAResultShow) {
    instruction->setActive(true);
    step();
    EXPECT_FALSE(control->pauseButton->activeSelf());
    instruction->setActive(false);
    step();
    EXPECT_TRUE(control->pauseButton->activeSelf());
    result->setActive(true);
    step();
    EXPECT_FALSE(control->pauseButton->activeSelf());
}

TEST_F(Pause, LosingTheWindowsFocusPausesAPlayedLevel) {
    step();
    world.setTimeScale(1);
    loseFocus();
    EXPECT_TRUE(control->pausePanel->activeSelf());
    EXPECT_EQ(world.time().scale, 0);
    // The button gets one more frame to notice the opened panel.
    step();
    EXPECT_FALSE(control->pauseButton->activeSelf());
    EXPECT_TRUE(control->settingsButton->activeSelf());
}

TEST_F(Pause, LosingFocusBehindTheOrdersLeavesThemAlone) {
    instruction->setActive(true);
    // Time already stands still behind the orders, so only the panel and the settings button can
    // show a wrong pause.
    world.setTimeScale(0);
    loseFocus();
    EXPECT_FALSE(control->pausePanel->activeSelf());
    EXPECT_FALSE(control->settingsButton->activeSelf());
}

}  // namespace
}  // namespace iw
