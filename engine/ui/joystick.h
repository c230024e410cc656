// An on-screen stick: a finger pressed on it and dragged within movementRange of its centre
// writes the virtual axes (by default "Horizontal" and "Vertical"), -1 to 1 at full reach; the
// axes return to 0 when the finger lifts or the stick goes away.
#pragma once

#include "engine/ui/pointer.h"

#include "engine/core/component.h"

#include <string>

namespace iw {

class UIRect;

enum class JoystickAxes { Both, OnlyHorizontal, OnlyVertical };

template <>
struct EnumNames<JoystickAxes> {
    static constexpr const char* names[] = {"Both", "OnlyHorizontal", "OnlyVertical"};
};

class Joystick : public Component, public PointerHandler {
public:
    static constexpr const char* typeName = "Joystick";
    static void describe(TypeBuilder& t);

    float movementRange = 100;  // canvas pixels from the centre to full deflection
    JoystickAxes axesToUse = JoystickAxes::Both;
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    Ref<UIRect> handle;  // the knob, moved with the finger

    // The deflection, each part in [-1, 1], within the unit circle.
    Vec2 value() const { return deflection; }

    void pointerDown(const PointerEvent& e) override;
    void pointerHeld(const PointerEvent& e) override;
    void pointerUp(const PointerEvent& e) override;
    void onDisable() override;

private:
    void moveTo(Vec2 screenPoint);
    void release();
    void write();

    Vec2 deflection{0};
    bool dragging = false;
};

}  // namespace iw
