/*
 * Keeps a named input button held while the control is pressed, passing on only changes of state.
 */
#include "engine/ui/input_button.h"

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/canvas_group.h"

namespace iw {

void InputButton::describe(TypeBuilder& t) { t.field("buttonName", &InputButton::buttonName); }

void InputButton::pointerDown(const PointerEvent&) {
    if (groupsLetReact(*this)) hold(true);
}

// Does not ask the groups, so a control locked while held still lets go.
void InputButton::pointerUp(const PointerEvent&) { hold(false); }

void InputButton::onDisable() { hold(false); }

void InputButton::hold(bool on) {
    if (holding == on) return;
    holding = on;
    if (Input* input = world().service<Input>()) input->setButton(buttonName, on);
}

}  // namespace iw
