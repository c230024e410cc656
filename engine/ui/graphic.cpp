/*
 * Registers the fields of a drawn element and fades a copy of its colour, so the stored one never
 * changes.
 */
#include "engine/ui/graphic.h"

#include "engine/core/scene_object.h"
#include "engine/ui/canvas_group.h"

namespace iw {

void Graphic::describe(TypeBuilder& t) {
    t.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
}

Color Graphic::drawColor() const {
    Color c = color;
    c.a *= CanvasGroup::effective(object()).alpha;
    return c;
}

}  // namespace iw
