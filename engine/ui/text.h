// A UI label: a string drawn in a font, size, colour and alignment within its rectangle.
#pragma once

#include "engine/ui/graphic.h"

#include <string>

namespace iw {

enum class TextAlignment { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter,
                           MiddleRight, LowerLeft, LowerCenter, LowerRight };

template <>
struct EnumNames<TextAlignment> {
    static constexpr const char* names[] = {"UpperLeft", "UpperCenter", "UpperRight",
                                            "MiddleLeft", "MiddleCenter", "MiddleRight",
                                            "LowerLeft", "LowerCenter", "LowerRight"};
};

class Text : public Graphic {
public:
    static constexpr const char* typeName = "Text";
    static void describe(TypeBuilder& t);

    std::string text;
    std::string font = "DejaVuSans";  // a font name the renderer finds among the assets
    int fontSize = 14;                // canvas pixels
    TextAlignment alignment = TextAlignment::UpperLeft;
};

}  // namespace iw
