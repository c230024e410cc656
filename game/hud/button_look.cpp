/*
 * Tints a button's image and fades its captions from two facts, whether the button is interactable
 * and whether a pointer holds it. Every change goes through show(), which works from the colours
 * saved in onCreate, so repeated calls never darken the image further.
 */
#include "game/hud/button_look.h"

#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

void ButtonLook::describe(iw::TypeBuilder& t) {
    t.field("pressedShade", &ButtonLook::pressedShade)
        .field("disabledShade", &ButtonLook::disabledShade)
        .field("disabledAlpha", &ButtonLook::disabledAlpha)
        .field("clickSound", &ButtonLook::clickSound);
}

void ButtonLook::onCreate() {
    image = object().getComponent<iw::Image>();
    button = object().getComponent<iw::Button>();
    if (image) normal = image->color;
    // Each caption's own alpha is kept, so a half-transparent text returns to half and not to 1.
    for (iw::Text* t : object().getComponentsInChildren<iw::Text>(true)) captions.push_back({t, t->color.a});
    show();
}

void ButtonLook::onUpdate() {
    bool usable = !button || button->isInteractable();
    // Interactability is polled, and the look is redone only when it differs from the last one
    // shown.
    if (usable != shownUsable) show();
}

void ButtonLook::onDisable() {
    // A button hidden while pressed may get no pointerUp, so the hold ends here.
    holding = false;
    show();
}

void ButtonLook::pointerDown(const iw::PointerEvent&) {
    if (button && !button->isInteractable()) return;
    holding = true;
    show();
    if (clickSound) clickSound->playOneShot(clickSound->clip);
}

void ButtonLook::pointerUp(const iw::PointerEvent&) {
    holding = false;
    show();
}

void ButtonLook::show() {
    shownUsable = !button || button->isInteractable();
    // With disabledAlpha 0.6, an opaque caption fades to 0.6 * 0.7 = 0.42.
    for (auto& c : captions)
        if (c.text) c.text->color.a = shownUsable ? c.alpha : c.alpha * disabledAlpha * 0.7f;
    if (!image) return;
    iw::Color c = normal;
    float shade = !shownUsable ? disabledShade : holding ? pressedShade : 1.0f;
    c.r *= shade;
    c.g *= shade;
    c.b *= shade;
    if (!shownUsable) c.a *= disabledAlpha;
    image->color = c;
}
