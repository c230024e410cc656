#include "engine/render/render_settings.h"

#include "tests/engine/render/render_world.h"

#include <cmath>

namespace iw {
namespace {

using Fog = test::RenderWorld;

TEST_F(Fog, ASceneSetsItsFogWhenItsSettingsComponentIsEnabled) {
    EXPECT_FALSE(settings.fog);
    SceneObject& o = make("look");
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
    EXPECT_EQ(settings.ambientLight, Atmosphere{}.ambientLight);
    EXPECT_FLOAT_EQ(settings.fogDensity, Atmosphere{}.fogDensity);
}

TEST(FogFactor, FollowsItsModeAndIsOneWithoutFog) {
    Atmosphere a;
    EXPECT_EQ(a.fogFactor(1000), 1);
    a.fog = true;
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

}  // namespace
}  // namespace iw
