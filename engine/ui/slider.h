// A bar with a value between a minimum and a maximum (a health or loading bar): it stretches
// its fill rectangle to the value and, when interactable, follows a finger dragged along it.
#pragma once

#include "engine/ui/pointer.h"

#include "engine/core/component.h"

namespace iw {

class UIRect;

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

template <>
struct EnumNames<SliderDirection> {
    static constexpr const char* names[] = {"LeftToRight", "RightToLeft", "BottomToTop",
                                            "TopToBottom"};
};

class Slider : public Component, public PointerHandler {
public:
    static constexpr const char* typeName = "Slider";
    static void describe(TypeBuilder& t);

    bool interactable = true;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<UIRect> fillRect;    // spans from the start to the value
    Ref<UIRect> handleRect;  // sits at the value

    // The value always lies in [minValue, maxValue] (a maximum below the minimum counts as
    // the minimum) and is whole when wholeNumbers is set, whatever was written.
    float value() const { return clampValue(raw); }
    void setValue(float v);
    float minValue() const { return low; }
    float maxValue() const { return high; }
    void setMinValue(float v);
    void setMaxValue(float v);
    bool wholeNumbers() const { return whole; }
    void setWholeNumbers(bool on);
    // The value as a fraction of the range: 0 at the minimum, 1 at the maximum.
    float normalizedValue() const;
    void setNormalizedValue(float n);

    void onCreate() override;
    void pointerDown(const PointerEvent& e) override { follow(e); }
    void pointerHeld(const PointerEvent& e) override { follow(e); }

private:
    float clampValue(float v) const;
    int axis() const;  // 0 for x, 1 for y
    bool reversed() const;
    void refresh();
    void follow(const PointerEvent& e);

    float low = 0;
    float high = 1;
    float raw = 0;
    bool whole = false;
};

}  // namespace iw
