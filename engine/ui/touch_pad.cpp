/*
 * Turns a finger's movement into a direction on two axes, rewritten on each held event. A press, a
 * lift, a disable in mid-drag or a group that stops reacting writes zero, so no stale turn
 * remains. The dragging flag makes held and up events count only after an accepted press.
 */
#include "engine/ui/touch_pad.h"

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/canvas_group.h"

namespace iw {

void TouchPad::describe(TypeBuilder& t) {
    t.field("horizontalAxis", &TouchPad::horizontalAxis)
        .field("verticalAxis", &TouchPad::verticalAxis)
        .field("xSensitivity", &TouchPad::xSensitivity)
        .field("ySensitivity", &TouchPad::ySensitivity);
}

void TouchPad::pointerDown(const PointerEvent&) {
    if (!groupsLetReact(*this)) return;
    dragging = true;
    write(Vec2(0));
}

void TouchPad::pointerHeld(const PointerEvent& e) {
    if (!dragging) return;
    if (!groupsLetReact(*this)) {
        dragging = false;
        return write(Vec2(0));
    }
    // Normalizing a zero vector would divide by zero. A delta of (3, 4) becomes (0.6, 0.8),
    // whatever its speed.
    Vec2 direction = glm::length(e.delta) > kEpsilon ? glm::normalize(e.delta) : Vec2(0);
    write({direction.x * xSensitivity, direction.y * ySensitivity});
}

void TouchPad::pointerUp(const PointerEvent&) {
    if (!dragging) return;
    dragging = false;
    write(Vec2(0));
}

void TouchPad::onDisable() { pointerUp({}); }

void TouchPad::write(Vec2 value) {
    Input* input = world().service<Input>();
    if (!input) return;
    input->setAxis(horizontalAxis, value.x);
    input->setAxis(verticalAxis, value.y);
}

}  // namespace iw
