// The base of UI elements that draw something (images, texts): a colour, and whether the
// element catches touches.
#pragma once

#include "engine/core/component.h"

namespace iw {

class Graphic : public Component {
public:
    static constexpr const char* typeName = "Graphic";
    static void describe(TypeBuilder& t);

    Color color = Color::white();
    // Catches touches over its rectangle, even when fully transparent; a press reaches the
    // nearest control at or above it.
    bool raycastTarget = true;

    // The colour as drawn: its alpha times the canvas groups' alpha.
    Color drawColor() const;
};

}  // namespace iw
