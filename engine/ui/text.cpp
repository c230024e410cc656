/*
 * Binds the label's own fields for reflection, after those that Graphic describes.
 */
#include "engine/ui/text.h"

namespace iw {

void Text::describe(TypeBuilder& t) {
    Graphic::describe(t);
    t.field("text", &Text::text)
        .field("font", &Text::font)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment);
}

}  // namespace iw
