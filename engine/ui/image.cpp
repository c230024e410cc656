/*
 * Registers an image's fields for scene data, after those of its base.
 */
#include "engine/ui/image.h"

namespace iw {

void Image::describe(TypeBuilder& t) {
    Graphic::describe(t);
    // The name "fillAmount" is bound to the raw member, past the setter's clamp, so onCreate()
    // clamps it afterwards.
    t.field("sprite", &Image::sprite)
        .field("type", &Image::type)
        .field("fillMethod", &Image::fillMethod)
        .field("fillOrigin", &Image::fillOrigin)
        .field("fillClockwise", &Image::fillClockwise)
        .field("preserveAspect", &Image::preserveAspect)
        .field("fillAmount", &Image::fill);
}

}  // namespace iw
