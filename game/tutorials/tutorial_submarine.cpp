/*
 * Leads the player through three button presses by switching scene objects on and off. onStart
 * shows the first hand and holds back the gameplay camera and the controls; the click handlers
 * then hide the current hint and show the next, and the race handler hands over to play. The
 * handlers check no order of their own: button1 and button2 are switched on by the handler of the
 * step before.
 */
#include "game/tutorials/tutorial_submarine.h"

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "game/tutorials/scene_switches.h"

using switches::setActive;
using switches::showControls;

// The strings name the members apart from the C++ identifiers, so renaming a member leaves its
// described name as it was.
void tutorial_submarine::describe(iw::TypeBuilder& t) {
    t.field("index", &tutorial_submarine::index)
        .field("hand", &tutorial_submarine::hand)
        .field("hand1", &tutorial_submarine::hand1)
        .field("hand2", &tutorial_submarine::hand2)
        .field("button", &tutorial_submarine::button)
        .field("button1", &tutorial_submarine::button1)
        .field("button2", &tutorial_submarine::button2)
        .field("CameraGame", &tutorial_submarine::CameraGame)
        .field("submarinecam", &tutorial_submarine::submarinecam)
        .field("race", &tutorial_submarine::race)
        .field("lightRed", &tutorial_submarine::lightRed)
        .field("lightGreen", &tutorial_submarine::lightGreen)
        .field("dialogue_box", &tutorial_submarine::dialogue_box)
        .field("instruction", &tutorial_submarine::instruction)
        .field("ondesk", &tutorial_submarine::ondesk)
        .field("minimap2d", &tutorial_submarine::minimap2d)
        .method("onBottonClickEngine", &tutorial_submarine::onBottonClickEngine)
        .method("onBottonClickLCD", &tutorial_submarine::onBottonClickLCD)
        .method("onBottonClickRACE", &tutorial_submarine::onBottonClickRACE)
        // After the level flow and the form switcher, so the controls they show stay hidden.
        .startOrder(100);
}

void tutorial_submarine::onStart() {
    setActive(instruction, true);
    setActive(hand, true);
    setActive(CameraGame, false);
    showControls(ondesk.get(), false);
}

void tutorial_submarine::onBottonClickEngine() {
    setActive(hand, false);
    for (auto* o : {&hand1, &button1, &lightRed}) setActive(*o, true);
}

void tutorial_submarine::onBottonClickLCD() {
    setActive(hand1, false);
    setActive(button1, false);
    for (auto* o : {&hand2, &button2, &lightGreen}) setActive(*o, true);
}

void tutorial_submarine::onBottonClickRACE() {
    setActive(hand2, false);
    setActive(race, true);
    // The children are reached by index, so the count is tested first. With no race object or
    // fewer than two children an error is logged and the handover below still runs.
    if (race && race->transform().childCount() >= 2) {
        race->transform().child(0).object().setActive(true);
        race->transform().child(1).object().setActive(false);
    } else {
        log().error("The race object needs two children");
    }
    showControls(ondesk.get(), true);
    setActive(submarinecam, false);
    setActive(dialogue_box, true);
    if (minimap2d) minimap2d->setEnabled(true);
    setActive(CameraGame, true);
    setActive(button2, false);
    setActive(instruction, false);
    // Both removals wait kDialogueTime, 4 seconds, so the dialogue can be read while play has
    // already begun.
    world().destroy(object(), kDialogueTime);
    if (dialogue_box) world().destroy(*dialogue_box, kDialogueTime);
}
