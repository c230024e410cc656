/*
 * Turns a finger held on an on-screen stick into axis values. Press and hold both go through
 * moveTo, which limits the offset from the centre, places the knob and stores the deflection;
 * write then hands that to the input service. The dragging flag, set by an accepted press, gates
 * the later events.
 */
#include "engine/ui/joystick.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_rect.h"

namespace iw {

void Joystick::describe(TypeBuilder& t) {
    t.field("movementRange", &Joystick::movementRange)
        .field("axesToUse", &Joystick::axesToUse)
        .field("horizontalAxis", &Joystick::horizontalAxis)
        .field("verticalAxis", &Joystick::verticalAxis)
        .field("handle", &Joystick::handle);
}

void Joystick::pointerDown(const PointerEvent& e) {
    if (!groupsLetReact(*this)) return;
    dragging = true;
    moveTo(e.position);
}

void Joystick::pointerHeld(const PointerEvent& e) {
    if (!dragging) return;
    // A group that stops reacting in mid-drag centres the stick, and the finger must press again
    // to take hold.
    if (!groupsLetReact(*this)) return release();
    moveTo(e.position);
}

void Joystick::pointerUp(const PointerEvent&) {
    if (dragging) release();
}

void Joystick::onDisable() {
    if (dragging) release();
}

void Joystick::moveTo(Vec2 screenPoint) {
    UIRect* rect = object().getComponent<UIRect>();
    if (!rect || movementRange <= 0) return;
    float scale = rect->scaleFactor();
    Vec2 offset = (screenPoint - rect->screenRect().centre()) / scale;
    if (axesToUse == JoystickAxes::OnlyHorizontal) offset.y = 0;
    if (axesToUse == JoystickAxes::OnlyVertical) offset.x = 0;
    float length = glm::length(offset);
    // With a range of 100, an offset of (300, 400) has length 500, shrinks to (60, 80) and gives a
    // deflection of (0.6, 0.8).
    if (length > movementRange) offset *= movementRange / length;
    deflection = offset / movementRange;
    if (UIRect* knob = handle.get()) knob->anchoredPosition = offset;
    write();
}

void Joystick::release() {
    dragging = false;
    deflection = Vec2(0);
    if (UIRect* knob = handle.get()) knob->anchoredPosition = Vec2(0);
    write();
}

void Joystick::write() {
    Input* input = world().service<Input>();
    if (!input) return;
    // An axis the stick does not use is left unwritten, so its value from elsewhere survives.
    if (axesToUse != JoystickAxes::OnlyVertical) input->setAxis(horizontalAxis, deflection.x);
    if (axesToUse != JoystickAxes::OnlyHorizontal) input->setAxis(verticalAxis, deflection.y);
}

}  // namespace iw
