/*
 * Picks the colours of each side and measures how well colours can be told apart. Colours are
 * stored as sRGB, so the measures first convert to linear light, where weighted sums are
 * meaningful. simulate() returns an ordinary colour, so its result can be fed to contrastRatio()
 * or colorDifference() to check a pair as a colour-blind player would see it.
 */
#include "game/art/palette.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {

// Undoes the sRGB curve: a stored 0.5 is only about 0.214 in linear light.
float toLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float toSrgb(float c) {
    // The matrices below can leave the range: pure green under kProtan gives a red of 1.052583,
    // which becomes 1.
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f;
}

// Machado, Oliveira and Fernandes (2009), full severity, on linear RGB.
constexpr float kProtan[9] = {0.152286f, 1.052583f, -0.204868f, 0.114503f, 0.786281f,
                              0.099216f, -0.003882f, -0.048116f, 1.051998f};
constexpr float kDeutan[9] = {0.367322f, 0.860646f, -0.227968f, 0.280085f, 0.672501f,
                              0.047413f, -0.011820f, 0.042940f, 0.968881f};
constexpr float kTritan[9] = {1.255528f, -0.076749f, -0.178779f, -0.078411f, 0.930809f,
                              0.147602f, 0.004733f, 0.691367f, 0.303900f};

// The matrix is stored row by row. Each row of the three above sums to about 1, so greys pass
// through unchanged.
iw::Vec3 apply(const float (&m)[9], iw::Vec3 v) {
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
            m[6] * v.x + m[7] * v.y + m[8] * v.z};
}

// Converts to CIE L*a*b*, where distance roughly follows perceived difference. White comes out
// near (100, 0, 0) and black at 0.
iw::Vec3 toLab(iw::Color c) {
    iw::Vec3 l{toLinear(c.r), toLinear(c.g), toLinear(c.b)};
    // Linear sRGB to XYZ (D65), scaled by the white point.
    float x = (0.4124f * l.x + 0.3576f * l.y + 0.1805f * l.z) / 0.95047f;
    float y = 0.2126f * l.x + 0.7152f * l.y + 0.0722f * l.z;
    float z = (0.0193f * l.x + 0.1192f * l.y + 0.9505f * l.z) / 1.08883f;
    auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

}  // namespace

SideColors colorsOf(Side side) {
    switch (side) {
    case Side::Friend:
        return {palette::friendBlue, palette::friendSky, {0.42f, 0.48f, 0.56f, 1}};
    case Side::Foe:
        return {palette::foeOrange, palette::foeVermilion, {0.36f, 0.33f, 0.3f, 1}};
    case Side::Neutral:
        break;
    }
    // Neutral ends up here, as would a value outside the enum.
    return {palette::steel, palette::warning, palette::steel};
}

float luminance(iw::Color c) {
    return 0.2126f * toLinear(c.r) + 0.7152f * toLinear(c.g) + 0.0722f * toLinear(c.b);
}

// The WCAG ratio: the lighter colour goes on top, so the argument order does not matter. It runs
// from 1 for equal luminance to 1.05 / 0.05 = 21 for white on black.
float contrastRatio(iw::Color a, iw::Color b) {
    float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

iw::Color simulate(iw::Color c, ColorVision vision) {
    iw::Vec3 l{toLinear(c.r), toLinear(c.g), toLinear(c.b)};
    switch (vision) {
    case ColorVision::Typical:
        // Returned before any conversion, so the colour comes back exactly, without rounding or
        // clamping.
        return c;
    case ColorVision::Protanopia:
        l = apply(kProtan, l);
        break;
    case ColorVision::Deuteranopia:
        l = apply(kDeutan, l);
        break;
    case ColorVision::Tritanopia:
        l = apply(kTritan, l);
        break;
    case ColorVision::Achromatopsia: {
        // Becomes the grey of equal luminance, so contrast ratios survive.
        float y = luminance(c);
        l = iw::Vec3(y);
        break;
    }
    }
    return {toSrgb(l.x), toSrgb(l.y), toSrgb(l.z), c.a};
}

// Straight-line distance in Lab: 0 for equal colours, about 100 between black and white. Alpha
// plays no part.
float colorDifference(iw::Color a, iw::Color b) { return glm::distance(toLab(a), toLab(b)); }

}  // namespace art
