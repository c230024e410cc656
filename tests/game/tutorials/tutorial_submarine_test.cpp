/*
 * Walks through the cockpit tutorial by calling the button handlers in the order a player would
 * press them: engine, LCD, race. The handlers switch hands, buttons and lights at once, so those
 * checks need no step. The final clean-up is delayed and does need time to pass.
 */
#include "game/tutorials/tutorial_submarine.h"

#include "engine/ui/canvas_group.h"
#include "tests/support/test_world.h"

#include <gtest/gtest.h>

namespace iw {
namespace {

class CockpitWalkthrough : public test::TestWorld {
protected:
    CockpitWalkthrough() {
        SceneObject& holder = make("Walkthrough");
        holder.setActive(false);
        tour = &holder.addComponent<tutorial_submarine>();
        for (auto [name, ref] : std::initializer_list<std::pair<const char*, Ref<SceneObject>*>>{
                 {"Hand", &tour->hand}, {"Hand1", &tour->hand1}, {"Hand2", &tour->hand2},
                 {"Button1", &tour->button1}, {"Button2", &tour->button2},
                 {"CameraGame", &tour->CameraGame}, {"Cockpit", &tour->submarinecam},
                 {"Red", &tour->lightRed}, {"Green", &tour->lightGreen},
                 {"Dialogue", &tour->dialogue_box}, {"Instruction", &tour->instruction}}) {
            *ref = &make(name);
            (*ref)->setActive(false);
        }
        // The cockpit camera is the one wired part that begins active, so the race button has
        // something to switch off.
        tour->submarinecam->setActive(true);
        SceneObject& race = make("Race");
        race.setActive(false);
        // The two children start in opposite states, Go off and Wait on. The handover must swap
        // both, and it finds them by index, so their order matters.
        make("Go", &race).setActive(false);
        make("Wait", &race);
        tour->race = &race;
        tour->ondesk = &make<CanvasGroup>("Controls");
        holder.setActive(true);
        step();
    }
    // An empty reference counts as off, which keeps a destroyed object from being dereferenced.
    static bool on(const Ref<SceneObject>& o) { return o && o->activeSelf(); }
    tutorial_submarine* tour = nullptr;
};

TEST_F(CockpitWalkthrough, TheHandMovesFromButtonToButton) {
    EXPECT_TRUE(on(tour->hand));
    EXPECT_TRUE(on(tour->instruction));
    EXPECT_FALSE(on(tour->CameraGame));
    EXPECT_EQ(tour->ondesk->alpha, 0);
    tour->onBottonClickEngine();
    EXPECT_FALSE(on(tour->hand));
    EXPECT_TRUE(on(tour->hand1) && on(tour->button1) && on(tour->lightRed));
    EXPECT_FALSE(on(tour->button2));
    tour->onBottonClickLCD();
    EXPECT_FALSE(on(tour->hand1) || on(tour->button1));
    EXPECT_TRUE(on(tour->hand2) && on(tour->button2) && on(tour->lightGreen));
}

// The race button shows the controls, the race and the gameplay camera at once; the dialogue
// box goes 4 s later with the walkthrough.
TEST_F(CockpitWalkthrough, TheRaceButtonHandsOverToTheGame) {
    tour->onBottonClickEngine();
    tour->onBottonClickLCD();
    tour->onBottonClickRACE();
    EXPECT_EQ(tour->ondesk->alpha, 1);
    EXPECT_TRUE(tour->ondesk->interactable);
    EXPECT_TRUE(on(tour->CameraGame));
    EXPECT_FALSE(on(tour->submarinecam));
    EXPECT_TRUE(on(tour->race));
    EXPECT_TRUE(tour->race->transform().child(0).object().activeSelf());
    EXPECT_FALSE(tour->race->transform().child(1).object().activeSelf());
    EXPECT_FALSE(on(tour->button2) || on(tour->instruction) || on(tour->hand2));
    // These copies are taken because the walkthrough destroys itself. Afterwards the raw tour
    // pointer and its fields may no longer be read, while a reference to a destroyed object turns
    // empty.
    Ref<SceneObject> dialogue = tour->dialogue_box;
    Ref<tutorial_submarine> self = tour;
    step(3 * 60);
    EXPECT_TRUE(on(dialogue));
    // 180 + 62 steps are about 4.03 s, just past the 4 s delay; the check before it stood at 3 s.
    step(60 + 2);
    EXPECT_FALSE(dialogue);
    EXPECT_FALSE(self);
}

}  // namespace
}  // namespace iw
