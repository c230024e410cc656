// Gives an on-screen control its pressed look: while its virtual button is held, its image
// darkens and the control shrinks a little.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <string>

class PressedLook : public iw::Component {
public:
    static constexpr const char* typeName = "PressedLook";
    static void describe(iw::TypeBuilder& t);

    std::string buttonName = "Fire1";
    iw::Color pressedTint{0.6f, 0.6f, 0.6f, 1};
    float pressedScale = 0.9f;

    void onCreate() override;
    void onUpdate() override;
    bool pressed() const { return down; }

private:
    iw::Color normalColor;
    bool down = false;
};
