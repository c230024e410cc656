/*
 * Plays the intro shot by letting scene time run and checking which objects are active at each
 * stage: title text, cut-away camera, then the ship. The script works entirely through references
 * to other objects, which the fixture creates and wires. A separate test covers the panel that
 * brings back the information panel when it is closed.
 */
#include "game/tutorials/camera_script.h"

#include "engine/ui/canvas_group.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

namespace iw {
namespace {

class IntroShot : public test::TestWorld {
protected:
    IntroShot() {
        SceneObject& holder = make("Intro");
        // The holder is inactive while the references are filled in, so the script's start cannot
        // meet empty ones. The listed objects are created active, which means those expected to be
        // off were switched off by the script.
        holder.setActive(false);
        script = &holder.addComponent<camerascript>();
        for (auto [name, ref] : std::initializer_list<std::pair<const char*, Ref<SceneObject>*>>{
                 {"Camera1", &script->camera1}, {"MainCamera", &script->maincamera},
                 {"Person", &script->person}, {"Bomb", &script->bomb}, {"Pause", &script->pause},
                 {"Timer", &script->timer}, {"Text", &script->text}, {"Ship", &script->Pilot_Ship},
                 {"Race", &script->race}})
            *ref = &make(name);
        script->ondesk = &make<CanvasGroup>("Controls");
        holder.setActive(true);
    }
    // Converts seconds to whole frames at 60 a second, where the added half rounds to the nearest:
    // 5.1 s becomes 306 steps.
    void seconds(float s) { step(int(s * 60 + 0.5f)); }
    camerascript* script = nullptr;
};

TEST_F(IntroShot, TitleCardThenCutAwayThenTheShip) {
    step();
    EXPECT_TRUE(script->text->activeSelf());
    for (auto* o : {&script->camera1, &script->pause, &script->timer, &script->Pilot_Ship,
                    &script->race, &script->maincamera})
        EXPECT_FALSE((*o)->activeSelf()) << (*o)->name;
    EXPECT_EQ(script->ondesk->alpha, 0);
    EXPECT_FALSE(script->ondesk->interactable);
    seconds(5.1f);
    EXPECT_FALSE(script->text->activeSelf());
    EXPECT_TRUE(script->camera1->activeSelf());
    EXPECT_TRUE(script->person->activeSelf());
    EXPECT_FALSE(script->Pilot_Ship->activeSelf());
}

// The last step deactivates the script's own object and still shows the pause button and
// the countdown.
TEST_F(IntroShot, TenSecondsInTheShipPlaysAndTheCutAwayCameraIsGone) {
    seconds(10.1f);
    EXPECT_TRUE(script->Pilot_Ship->activeSelf());
    EXPECT_TRUE(script->pause->activeSelf());
    EXPECT_TRUE(script->timer->activeSelf());
    EXPECT_FALSE(script->maincamera->activeSelf());
    // An empty reference means the camera was destroyed, whereas the main camera still exists and
    // is merely inactive.
    EXPECT_FALSE(script->camera1);
    EXPECT_FALSE(script->object().activeSelf());
    // The controls stay hidden for the cockpit walkthrough.
    EXPECT_FALSE(script->race->activeSelf());
    EXPECT_EQ(script->ondesk->alpha, 0);
}

TEST_F(IntroShot, ClosingThePanelReopensTheInformationPanel) {
    SceneObject& info = make("Info");
    info.setActive(false);
    auto& panel = make<ClosePanel>("Panel");
    panel.InfoPanel = &info;
    step();
    // The reopening hangs on the panel being deactivated and happens within this call, with no
    // step in between.
    panel.object().setActive(false);
    EXPECT_TRUE(info.activeSelf());
}

}  // namespace
}  // namespace iw
