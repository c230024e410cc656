/*
 * Looks up the world's Display service and falls back to a default-built one's size.
 */
#include "engine/render/display.h"

#include "engine/core/world.h"

namespace iw {

Vec2 screenSize(const World& world) {
    const Display* d = world.service<Display>();
    Display fallback;
    if (!d) d = &fallback;
    return {float(d->width), float(d->height)};
}

}  // namespace iw
