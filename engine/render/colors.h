// Colour arithmetic that renderers and effects share.
#pragma once

#include "engine/core/math.h"

namespace iw {

// Each channel blended; t clamped to [0, 1].
inline Color lerpColor(Color a, Color b, float t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

inline Color operator*(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace iw
