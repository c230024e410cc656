// The game's colours, drawn without textures. Friend and foe differ in hue (blue against
// orange, which every kind of colour blindness keeps apart) and in lightness (so they differ
// even in grey), and every side marker also differs in shape: friends carry round marks,
// foes pointed ones (see mesh_kit.h).
#pragma once

#include "engine/core/math.h"

namespace art {

enum class Side { Friend, Foe, Neutral };

struct SideColors {
    iw::Color main;     // hull bands, uniforms, robot plates
    iw::Color accent;   // markers, stripes, lights
    iw::Color hull;     // the side's hull grey, tinted toward its hue
};

SideColors colorsOf(Side side);

namespace palette {
// The side colours, after Okabe and Ito's colour-blind safe set, pushed apart in lightness
// so that each pair also differs in grey.
inline constexpr iw::Color friendBlue{0.0f, 0.40f, 0.66f, 1};
inline constexpr iw::Color friendSky{0.45f, 0.78f, 0.96f, 1};
inline constexpr iw::Color foeOrange{0.93f, 0.66f, 0.05f, 1};
inline constexpr iw::Color foeVermilion{0.70f, 0.30f, 0.0f, 1};

inline constexpr iw::Color deck{0.55f, 0.47f, 0.36f, 1};
inline constexpr iw::Color hullBottom{0.16f, 0.17f, 0.19f, 1};
inline constexpr iw::Color bootTop{0.66f, 0.13f, 0.1f, 1};  // the red strip at a hull's waterline
inline constexpr iw::Color steel{0.58f, 0.61f, 0.64f, 1};
inline constexpr iw::Color darkSteel{0.28f, 0.30f, 0.33f, 1};
inline constexpr iw::Color glass{0.12f, 0.2f, 0.26f, 1};
inline constexpr iw::Color sand{0.86f, 0.79f, 0.6f, 1};
inline constexpr iw::Color rock{0.47f, 0.46f, 0.44f, 1};
inline constexpr iw::Color grass{0.36f, 0.52f, 0.27f, 1};
inline constexpr iw::Color wood{0.45f, 0.33f, 0.22f, 1};
inline constexpr iw::Color leaf{0.22f, 0.45f, 0.2f, 1};
inline constexpr iw::Color skin{0.87f, 0.68f, 0.54f, 1};
inline constexpr iw::Color boots{0.12f, 0.11f, 0.1f, 1};
inline constexpr iw::Color warning{0.95f, 0.85f, 0.1f, 1};   // buoys, hazard stripes
inline constexpr iw::Color panel{0.05f, 0.09f, 0.16f, 0.85f};  // UI panels
inline constexpr iw::Color text{0.96f, 0.97f, 0.98f, 1};       // UI text on panels
}  // namespace palette

// Relative luminance of a colour given in sRGB (0 black, 1 white), as contrast rules use it.
float luminance(iw::Color c);
// The contrast ratio of two colours, 1 (none) to 21 (black on white).
float contrastRatio(iw::Color a, iw::Color b);

enum class ColorVision { Typical, Protanopia, Deuteranopia, Tritanopia, Achromatopsia };

// How a colour looks to a viewer with the given colour vision (sRGB in and out).
iw::Color simulate(iw::Color c, ColorVision vision);
// The perceived difference of two colours (CIE 1976 ΔE in Lab; about 2.3 is just noticeable).
float colorDifference(iw::Color a, iw::Color b);

}  // namespace art
