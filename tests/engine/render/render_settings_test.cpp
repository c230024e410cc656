/*
 * Checks how RenderSettings, its atmosphere values and GraphicsOptions behave: where values come
 * from, how long they last and how bad input is corrected. A SceneRenderSettings component hands
 * its values to the world's settings when it is enabled, and replacing the scene puts the
 * atmosphere back to its defaults while the graphics options stay. The fog factor and underwater
 * tests compute on a plain Atmosphere, without a world.
 */
#include "engine/render/render_settings.h"

#include "tests/engine/render/render_world.h"

#include <cmath>

namespace iw {
namespace {

using Fog = test::RenderWorld;

TEST_F(Fog, ASceneSetsItsFogWhenItsSettingsComponentIsEnabled) {
    EXPECT_FALSE(settings.fog);
    SceneObject& o = make("look");
    // Inactive while it is filled in, because enabling is the moment the values reach the world's
    // settings.
    o.setActive(false);
    auto& s = o.addComponent<SceneRenderSettings>();
    s.settings.fog = true;
    s.settings.fogDensity = 0.0015f;
    s.settings.fogColor = {0, 0.3f, 0.5f, 1};
    o.setActive(true);
    EXPECT_TRUE(settings.fog);
    EXPECT_FLOAT_EQ(settings.fogDensity, 0.0015f);
    EXPECT_EQ(settings.fogColor, (Color{0, 0.3f, 0.5f, 1}));
}

TEST_F(Fog, TheSettingsReturnToTheDefaultsWhenTheSceneUnloads) {
    settings.fog = true;
    settings.fogDensity = 0.01f;
    settings.ambientLight = Color::red();
    world.replaceScene(world.makeScene("next"));
    EXPECT_FALSE(settings.fog);
    // Compared with a fresh Atmosphere, so the test still holds when a default changes.
    EXPECT_EQ(settings.ambientLight, Atmosphere{}.ambientLight);
    EXPECT_FLOAT_EQ(settings.fogDensity, Atmosphere{}.fogDensity);
}

TEST_F(Fog, TheGraphicsOptionsOutliveTheScene) {
    settings.setQuality(GraphicsQuality::Low);
    world.replaceScene(world.makeScene("next"));
    EXPECT_EQ(settings.graphics(), GraphicsOptions::preset(GraphicsQuality::Low));
}

TEST(GraphicsOptions, PresetsDrawLessAtLowerQualities) {
    auto low = GraphicsOptions::preset(GraphicsQuality::Low);
    auto medium = GraphicsOptions::preset(GraphicsQuality::Medium);
    auto high = GraphicsOptions::preset(GraphicsQuality::High);
    EXPECT_EQ(high.renderScale, 1);
    EXPECT_LT(low.renderScale, medium.renderScale);
    EXPECT_LT(medium.renderScale, high.renderScale);
    EXPECT_LT(low.seaDetail(), medium.seaDetail());
    // Medium may equal High here, but Low must be strictly less than Medium.
    EXPECT_LE(medium.seaDetail(), high.seaDetail());
    EXPECT_EQ(RenderSettings().graphics(), GraphicsOptions::preset(GraphicsOptions::defaultQuality));
}

TEST(GraphicsOptions, EachPresetHasItsDetails) {
    struct Case {
        GraphicsQuality quality;
        float renderScale, seaDetail, particleFill;
        bool coarseShading;
    } cases[] = {{GraphicsQuality::Low, 0.5f, 0.5f, 0.5f, true},
                 {GraphicsQuality::Medium, 0.75f, 0.75f, INFINITY, false},
                 {GraphicsQuality::High, 1, 1, INFINITY, false}};
    for (const Case& c : cases) {
        auto o = GraphicsOptions::preset(c.quality);
        EXPECT_EQ(o.quality, c.quality);
        EXPECT_EQ(o.renderScale, c.renderScale) << int(c.quality);
        EXPECT_EQ(o.seaDetail(), c.seaDetail) << int(c.quality);
        // Infinity equals itself, so the exact comparison works for the presets without a finite
        // fill value.
        EXPECT_EQ(o.particleFill(), c.particleFill) << int(c.quality);
        EXPECT_EQ(o.coarseShading(), c.coarseShading) << int(c.quality);
    }
}

TEST(GraphicsOptions, TheRenderScaleIsKeptInItsRange) {
    // NaN fails every ordered comparison, so a plain clamp could let it through; it has to become
    // 1. Other values are held between 0.25 and 1.
    const float nan = std::nanf("");
    struct Case {
        float given, kept;
    } cases[] = {{0.6f, 0.6f}, {1, 1}, {2, 1}, {0.1f, 0.25f}, {0, 0.25f}, {-3, 0.25f}, {nan, 1},
                 {INFINITY, 1}, {-INFINITY, 0.25f}};
    RenderSettings rs;
    for (const Case& c : cases) {
        GraphicsOptions o;
        o.renderScale = c.given;
        rs.setGraphics(o);
        EXPECT_EQ(rs.graphics().renderScale, c.kept) << c.given;
    }
}

TEST(GraphicsOptions, AStoredQualityOutsideItsRangeNamesNone) {
    EXPECT_EQ(GraphicsOptions::qualityOf(0), GraphicsQuality::Low);
    EXPECT_EQ(GraphicsOptions::qualityOf(2), GraphicsQuality::High);
    EXPECT_EQ(GraphicsOptions::qualityOf(3), std::nullopt);
    EXPECT_EQ(GraphicsOptions::qualityOf(-1), std::nullopt);
}

TEST(FogFactor, FollowsItsModeAndIsOneWithoutFog) {
    Atmosphere a;
    EXPECT_EQ(a.fogFactor(1000), 1);
    a.fog = true;
    // The exponential rows rest on the default density of 0.01: at 100 units the product is 1, and
    // squared still 1, so both modes give exp(-1). The linear rows at 400 and -5 lie outside the
    // fog's range and must be held at 0 and 1.
    struct Case {
        FogMode mode;
        float distance;
        float expected;
    } cases[] = {
        {FogMode::Exponential, 100, std::exp(-0.01f * 100)},
        {FogMode::ExponentialSquared, 100, std::exp(-1.0f)},
        {FogMode::ExponentialSquared, 0, 1},
        {FogMode::Linear, 150, 0.5f},
        {FogMode::Linear, 400, 0},
        {FogMode::Linear, -5, 1},
    };
    for (const Case& c : cases) {
        a.fogMode = c.mode;
        EXPECT_NEAR(a.fogFactor(c.distance), c.expected, 1e-6)
            << int(c.mode) << " at " << c.distance;
    }
}

// Above the sea the atmosphere is itself; below it the water's colour fills fog, sky and deep,
// and the fog is at least the water's own.
TEST(UnderwaterLook, TakesOverOnlyBelowTheSurface) {
    Atmosphere a;
    a.seaLevel = 2;
    a.fog = true;
    a.fogDensity = 0.004f;
    // Exactly at sea level still counts as above.
    EXPECT_EQ(a.seenFrom({0, 2, 0}).fogColor, a.fogColor);
    EXPECT_EQ(a.seenFrom({0, 30, 0}).skyColor, a.skyColor);

    const Atmosphere under = a.seenFrom({5, 1.5f, -3});
    EXPECT_EQ(under.fogColor, a.underwaterColor);
    EXPECT_EQ(under.skyColor, a.underwaterColor);
    EXPECT_EQ(under.horizonColor, a.underwaterColor);
    // The thicker of the two densities wins, here the water's over 0.004.
    EXPECT_FLOAT_EQ(under.fogDensity, a.underwaterFogDensity);
    EXPECT_LT(under.fogFactor(40), a.fogFactor(40));

    a.fogDensity = 0.2f;  // a thicker fog of its own stays
    EXPECT_FLOAT_EQ(a.seenFrom({0, -10, 0}).fogDensity, 0.2f);
    // With its fog off, the atmosphere's own density of 0.2 no longer counts, so the water's
    // density is expected again, and the mode is switched from linear as well.
    a.fog = false;
    a.fogMode = FogMode::Linear;
    const Atmosphere clear = a.seenFrom({0, -10, 0});
    EXPECT_TRUE(clear.fog);
    EXPECT_EQ(clear.fogMode, FogMode::ExponentialSquared);
    EXPECT_FLOAT_EQ(clear.fogDensity, a.underwaterFogDensity);
    a.sea = false;  // no sea, nothing to be under
    EXPECT_FALSE(a.seenFrom({0, -10, 0}).fog);
}

}  // namespace
}  // namespace iw
