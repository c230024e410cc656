/*
 * Polls one virtual button each update and, when its held state changes, recolours the image and
 * rescales the object.
 */
#include "game/player/pressed_look.h"

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/image.h"

void PressedLook::describe(iw::TypeBuilder& t) {
    t.field("buttonName", &PressedLook::buttonName)
        .field("pressedTint", &PressedLook::pressedTint)
        .field("pressedScale", &PressedLook::pressedScale);
}

void PressedLook::onCreate() {
    // Both looks are worked out from this stored colour, so repeated presses do not darken the
    // image further.
    if (auto* image = object().getComponent<iw::Image>()) normalColor = image->color;
}

void PressedLook::onUpdate() {
    auto* input = world().service<iw::Input>();
    // A missing input service counts as released.
    const bool held = input && input->button(buttonName);
    if (held == down) return;
    down = held;
    if (auto* image = object().getComponent<iw::Image>()) {
        const iw::Color& t = pressedTint;
        image->color = held ? iw::Color{normalColor.r * t.r, normalColor.g * t.g,
                                        normalColor.b * t.b, normalColor.a * t.a}
                            : normalColor;
    }
    // Release sets the scale to 1, not to an earlier value.
    transform().setLocalScale(iw::Vec3(held ? pressedScale : 1.0f));
}
