/*
 * Turns pointer events into runs of the onClick, onPress and onRelease lists. Two flags carry a
 * press from one event to the next: pressed owes an onRelease, clickArmed lets a later
 * pointerClick() reach click(). Whether the button is interactable is asked at the press and again
 * at the click, but not at the release, so a button locked while held still lets go.
 */
#include "engine/ui/button.h"

#include "engine/core/scene_object.h"
#include "engine/ui/canvas_group.h"

#include <utility>

namespace iw {

void Button::describe(TypeBuilder& t) {
    t.field("interactable", &Button::interactable)
        .field("onClick", &Button::onClick)
        .field("onPress", &Button::onPress)
        .field("onRelease", &Button::onRelease)
        .checkBindings(&Button::checkBindings);
}

std::string Button::checkBindings() const {
    for (auto [calls, name] : {std::pair{&onClick, "onClick"}, std::pair{&onPress, "onPress"},
                               std::pair{&onRelease, "onRelease"}})
        if (std::string e = checkAll(*calls, name); !e.empty()) return e;
    return "";
}

bool Button::isInteractable() const { return interactable && groupsLetReact(*this); }

void Button::click() {
    if (isInteractable()) invokeAll(onClick, object());
}

void Button::pointerDown(const PointerEvent&) {
    clickArmed = isInteractable();
    if (!clickArmed) return;
    pressed = true;
    invokeAll(onPress, object());
}

void Button::pointerUp(const PointerEvent&) {
    if (!pressed) return;
    // Cleared before the calls run: if one of them disables this button, onDisable() finds nothing
    // left to release.
    pressed = false;
    invokeAll(onRelease, object());
}

// Only a press that began on an interactable button clicks.
void Button::pointerClick(const PointerEvent&) {
    if (std::exchange(clickArmed, false)) click();
}

// A held button that disappears lets go, so nothing stays pressed behind a closed panel.
void Button::onDisable() {
    if (!pressed) return;
    pressed = false;
    invokeAll(onRelease, object());
}

}  // namespace iw
