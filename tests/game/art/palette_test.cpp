/*
 * Measures the palette's colours instead of judging them by eye. The side colours are passed
 * through simulated colour vision and compared with each other and with the sea, and the panel
 * text is checked for contrast. The later tests check the measures themselves at points with known
 * results, since the limits used above them rest on those measures.
 */
#include "game/art/palette.h"

#include <gtest/gtest.h>

namespace art {
namespace {

using iw::Color;

// Both loops over colour vision run through this list, so a vision left out of it goes unchecked.
constexpr ColorVision kVisions[] = {ColorVision::Typical, ColorVision::Protanopia,
                                    ColorVision::Deuteranopia, ColorVision::Tritanopia,
                                    ColorVision::Achromatopsia};

const char* nameOf(ColorVision v) {
    switch (v) {
    case ColorVision::Typical: return "typical";
    case ColorVision::Protanopia: return "protanopia";
    case ColorVision::Deuteranopia: return "deuteranopia";
    case ColorVision::Tritanopia: return "tritanopia";
    case ColorVision::Achromatopsia: return "achromatopsia";
    }
    // Reached only by a value outside the cases above.
    return "?";
}

TEST(Palette, FriendAndFoeStayApartForEveryColourVision) {
    SideColors f = colorsOf(Side::Friend), e = colorsOf(Side::Foe);
    for (ColorVision v : kVisions) {
        // Far more than just noticeable (2.3): apart at a glance.
        EXPECT_GT(colorDifference(simulate(f.main, v), simulate(e.main, v)), 25) << nameOf(v);
        EXPECT_GT(colorDifference(simulate(f.accent, v), simulate(e.accent, v)), 20) << nameOf(v);
        // The hull colours may lie much closer together than the main ones: 5 is enough here,
        // against 25.
        EXPECT_GT(colorDifference(simulate(f.hull, v), simulate(e.hull, v)), 5) << nameOf(v);
    }
}

TEST(Palette, FriendAndFoeDifferInLightnessToo) {
    // Told apart even in grey, where only lightness is left.
    SideColors f = colorsOf(Side::Friend), e = colorsOf(Side::Foe);
    EXPECT_GT(contrastRatio(f.main, e.main), 1.8f);
    EXPECT_GT(contrastRatio(f.accent, e.accent), 1.3f);
}

TEST(Palette, SideColoursStandOutFromTheSea) {
    // A sample written down here and not read from the palette, so a change of the sea's colour
    // has to be repeated in this line.
    const Color sea{0.05f, 0.22f, 0.34f, 1};
    for (Side s : {Side::Friend, Side::Foe})
        for (ColorVision v : kVisions)
            EXPECT_GT(colorDifference(simulate(colorsOf(s).accent, v), simulate(sea, v)), 20) << nameOf(v);
}

TEST(Palette, PanelTextIsEasyToRead) {
    EXPECT_GT(contrastRatio(palette::text, palette::panel), 7.0f);  // WCAG's enhanced level
}

TEST(Contrast, SpansOneToTwentyOne) {
    // White over black is (1 + 0.05) / (0 + 0.05) = 21. Swapping the two gives the same, so
    // callers need not put the lighter colour first.
    EXPECT_NEAR(contrastRatio({0, 0, 0, 1}, {1, 1, 1, 1}), 21.0f, 1e-3f);
    EXPECT_NEAR(contrastRatio({1, 1, 1, 1}, {0, 0, 0, 1}), 21.0f, 1e-3f);
    EXPECT_NEAR(contrastRatio(palette::sand, palette::sand), 1.0f, 1e-6f);
    EXPECT_NEAR(luminance({1, 1, 1, 1}), 1.0f, 1e-4f);
}

TEST(ColourVision, TypicalVisionChangesNothingAndGreysKeepTheirLightness) {
    // The alpha of 0.5 is there to show that a simulation passes it through unchanged.
    Color c{0.3f, 0.6f, 0.9f, 0.5f};
    EXPECT_EQ(simulate(c, ColorVision::Typical), c);
    Color g = simulate(c, ColorVision::Achromatopsia);
    EXPECT_NEAR(g.r, g.g, 1e-5f);
    EXPECT_NEAR(g.g, g.b, 1e-5f);
    EXPECT_NEAR(luminance(g), luminance(c), 1e-3f);
    EXPECT_EQ(g.a, 0.5f);
}

TEST(ColourVision, RedAndGreenMergeForDeuteranopesButBlueAndOrangeDoNot) {
    Color red{0.8f, 0.2f, 0.15f, 1}, green{0.35f, 0.45f, 0.1f, 1};
    float typical = colorDifference(red, green);
    float deutan = colorDifference(simulate(red, ColorVision::Deuteranopia),
                                   simulate(green, ColorVision::Deuteranopia));
    // The limit is relative: whatever the pair measures in typical vision, less than half of it
    // may remain.
    EXPECT_LT(deutan, typical * 0.5f);  // why the game never uses red against green
}

TEST(ColourDifference, IsZeroForTheSameColourAndLargeForBlackAndWhite) {
    EXPECT_NEAR(colorDifference(palette::rock, palette::rock), 0, 1e-5f);
    // Lightness runs from 0 to 100, and black and white differ in nothing else.
    EXPECT_NEAR(colorDifference({0, 0, 0, 1}, {1, 1, 1, 1}), 100, 0.5f);
}

}  // namespace
}  // namespace art
