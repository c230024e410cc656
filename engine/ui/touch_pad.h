// A drag area for looking around: while a finger drags over it, each frame writes the direction
// of that frame's movement to the virtual axes "Mouse X" and "Mouse Y" (a unit direction times
// the sensitivity; 0 while the finger stands still or is lifted). Game code tunes turn speeds
// to these -1..1 values; a sensitivity above 1 saturates at the axes' limit.
#pragma once

#include "engine/ui/pointer.h"

#include "engine/core/component.h"

#include <string>

namespace iw {

class TouchPad : public Component, public PointerHandler {
public:
    static constexpr const char* typeName = "TouchPad";
    static void describe(TypeBuilder& t);

    std::string horizontalAxis = "Mouse X";
    std::string verticalAxis = "Mouse Y";
    float xSensitivity = 1;
    float ySensitivity = 1;

    void pointerDown(const PointerEvent& e) override;
    void pointerHeld(const PointerEvent& e) override;
    void pointerUp(const PointerEvent& e) override;
    void onDisable() override;

private:
    void write(Vec2 value);

    bool dragging = false;
};

}  // namespace iw
