/*
 * Keeps a number within a range and shows it through the anchors of a fill and a handle rectangle.
 * The setters all end in setValue, which clamps and then refreshes the rectangles. A pointer takes
 * the opposite way: follow turns its position into a fraction, and that into a value.
 */
#include "engine/ui/slider.h"

#include "engine/core/scene_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_rect.h"

#include <cmath>

namespace iw {

void Slider::describe(TypeBuilder& t) {
    t.field("interactable", &Slider::interactable)
        .field("direction", &Slider::direction)
        .field("fillRect", &Slider::fillRect)
        .field("handleRect", &Slider::handleRect)
        .field("minValue", &Slider::low)
        .field("maxValue", &Slider::high)
        .field("wholeNumbers", &Slider::whole)
        .field("value", &Slider::raw);
}

float Slider::clampValue(float v) const {
    // std::clamp requires ordered bounds and would let NaN through, so both cases are settled
    // first.
    float top = std::max(low, high);
    if (std::isnan(v)) v = low;
    v = std::clamp(v, low, top);
    if (!whole) return v;
    // The bounds round inwards: 0.5 to 3.4 allows 1 to 3, while 0.2 to 0.8 holds no whole number
    // and yields 0.2.
    float first = std::ceil(low), last = std::floor(top);
    return first <= last ? std::clamp(std::round(v), first, last) : low;
}

int Slider::axis() const {
    bool vertical = direction == SliderDirection::BottomToTop ||
                    direction == SliderDirection::TopToBottom;
    return vertical ? 1 : 0;
}

bool Slider::reversed() const {
    return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
}

void Slider::setValue(float v) {
    raw = clampValue(v);
    refresh();
}

void Slider::setMinValue(float v) {
    low = v;
    setValue(raw);
}

void Slider::setMaxValue(float v) {
    high = v;
    setValue(raw);
}

void Slider::setWholeNumbers(bool on) {
    whole = on;
    setValue(raw);
}

float Slider::normalizedValue() const {
    if (high <= low) return 0;
    return (value() - low) / (high - low);
}

void Slider::setNormalizedValue(float n) { setValue(lerp(low, high, clamp01(n))); }

// Values bound through describe can arrive without passing a setter, so clamp and lay out once
// here.
void Slider::onCreate() { setValue(raw); }

// Fill and handle follow the value along the slider's axis; the other axis is left alone.
void Slider::refresh() {
    float n = normalizedValue();
    int a = axis();
    if (UIRect* fill = fillRect.get()) {
        // At n = 0.3 a reversed fill spans 0.7 to 1 and the handle sits at 0.7.
        fill->anchorMin[a] = reversed() ? 1 - n : 0;
        fill->anchorMax[a] = reversed() ? 1 : n;
    }
    if (UIRect* handle = handleRect.get()) {
        handle->anchorMin[a] = handle->anchorMax[a] = reversed() ? 1 - n : n;
    }
}

void Slider::follow(const PointerEvent& e) {
    if (!interactable || !groupsLetReact(*this)) return;
    UIRect* rect = object().getComponent<UIRect>();
    if (!rect) return;
    ScreenRect r = rect->screenRect();
    int a = axis();
    float span = r.size()[a];
    if (span <= 0) return;
    // A finger beyond either end gives a fraction outside 0 to 1, which setNormalizedValue clamps.
    float n = (e.position[a] - r.min[a]) / span;
    setNormalizedValue(reversed() ? 1 - n : n);
}

}  // namespace iw
