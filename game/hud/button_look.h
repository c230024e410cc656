// How a button shows its state: darker while a finger holds it down, greyed with a faded
// caption while it cannot be used (a locked level), its own colours otherwise; and a click
// sound when pressed.
#pragma once

#include "engine/core/component.h"
#include "engine/ui/pointer.h"

#include <vector>

namespace iw {
class AudioSource;
class Button;
class Image;
class Text;
}  // namespace iw

class ButtonLook : public iw::Component, public iw::PointerHandler {
public:
    static constexpr const char* typeName = "ButtonLook";
    static void describe(iw::TypeBuilder& t);

    float pressedShade = 0.65f;   // colour kept while held down
    float disabledShade = 0.45f;  // colour kept while not interactable
    float disabledAlpha = 0.6f;
    iw::Ref<iw::AudioSource> clickSound;

    void onCreate() override;
    void onUpdate() override;
    void onDisable() override;
    void pointerDown(const iw::PointerEvent& e) override;
    void pointerUp(const iw::PointerEvent& e) override;

    bool held() const { return holding; }

private:
    void show();

    iw::Ref<iw::Image> image;
    iw::Ref<iw::Button> button;
    iw::Color normal;
    struct Caption {
        iw::Ref<iw::Text> text;
        float alpha;
    };
    std::vector<Caption> captions;
    bool holding = false;
    bool shownUsable = true;
};
