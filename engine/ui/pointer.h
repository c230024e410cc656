// What UI controls receive from the pointer routing: a finger or the mouse pressing, holding,
// lifting and clicking over them.
#pragma once

#include "engine/core/math.h"

namespace iw {

struct PointerEvent {
    int pointerId = 0;      // the touch id, or mousePointerId
    Vec2 position{0};       // screen pixels
    Vec2 delta{0};          // movement since the last frame
    Vec2 pressPosition{0};  // where the press began
};

// Implemented by control components beside Component. A press goes to the controls on the
// nearest object at or above the touched element; the later events of that press go to the
// same controls, wherever the pointer moves.
class PointerHandler {
public:
    static constexpr int mousePointerId = -1;

    virtual ~PointerHandler() = default;
    virtual void pointerDown(const PointerEvent&) {}
    // Every frame after the press while it lasts; delta is zero when the pointer stood still.
    virtual void pointerHeld(const PointerEvent&) {}
    virtual void pointerUp(const PointerEvent&) {}
    // After the up, when the pointer was lifted over the same control it pressed.
    virtual void pointerClick(const PointerEvent&) {}
};

}  // namespace iw
