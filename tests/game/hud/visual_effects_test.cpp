/*
 * Checks several small effects: a see-through light cone, caustics that cycle through textures, a
 * sprite that hands its inner rectangle to its material, a font set for all active texts and a
 * wheel turned by a tween. Each test builds objects with just the neighbours the effect needs,
 * runs some frames and reads the resulting mesh, material, font or rotation. The wheel also needs
 * the Tween service, which its fixture adds before the first step.
 */
#include "game/hud/visual_effects.h"

#include "engine/render/light.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/projector.h"
#include "engine/render/sprite_renderer.h"
#include "engine/services/tween.h"
#include "engine/ui/text.h"
#include "tests/support/test_world.h"

#include <cmath>

namespace iw {
namespace {

class Effects : public test::TestWorld {
protected:
    VolumtericLightMesh& cone(LightType type, float angle, float range, Color color) {
        auto& o = make("Spot");
        auto& light = o.addComponent<Light>();
        light.type = type;
        light.spotAngle = angle;
        light.range = range;
        light.color = color;
        // The cone's mesh is shown through this filter, so it is there before the cone itself.
        o.addComponent<MeshFilter>();
        return o.addComponent<VolumtericLightMesh>();
    }
};

TEST_F(Effects, APointLightBecomesASpotLightAtStart) {
    auto& c = cone(LightType::Point, 30, 10, Color::white());
    step();
    EXPECT_EQ(c._light->type, LightType::Spot);
}

TEST_F(Effects, TheConeReachesTheLightsRangeAndFadesFromItsApex) {
    auto& c = cone(LightType::Spot, 90, 10, {1, 0.8f, 0.6f, 1});
    step();
    const Mesh* m = c.filter->sharedMesh();
    ASSERT_NE(m, nullptr);
    // The apex and four far corners.
    ASSERT_EQ(m->vertices.size(), 5u);
    std::vector<Vec3> far(m->vertices.begin() + 1, m->vertices.end());
    // A spot angle of 90 is 45 to each side, and tan 45 = 1, so at a range of 10 the corners lie
    // 10 off the axis.
    std::vector<Vec3> expected = {{10, 10, 10}, {-10, 10, 10}, {-10, -10, 10}, {10, -10, 10}};
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(glm::distance(far[i], expected[i]), 0, 1e-4) << i;
    EXPECT_EQ(m->vertices[0], Vec3(0));
    // The apex takes the light's colour at a quarter of full opacity and the corners are fully
    // clear, which makes the fade.
    EXPECT_FLOAT_EQ(m->colors[0].a, 0.25f);
    EXPECT_FLOAT_EQ(m->colors[0].r, 1);
    for (size_t i = 1; i < 5; ++i) EXPECT_EQ(m->colors[i].a, 0);
    // Four sides fanned around the apex, the last one closing back to corner 1; the far end stays
    // open.
    EXPECT_EQ(m->triangles, (std::vector<int>{0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1}));
}

TEST_F(Effects, TheConeFollowsTheLightEveryFrameInOneMesh) {
    auto& c = cone(LightType::Spot, 90, 10, Color::white());
    step();
    const Mesh* first = c.filter->sharedMesh();
    c._light->range = 4;
    step();
    // The mesh is rewritten in place: the pointer stays the same while the corners move.
    EXPECT_EQ(c.filter->sharedMesh(), first);
    EXPECT_NEAR(c.filter->sharedMesh()->vertices[1].z, 4, 1e-5);
}

TEST_F(Effects, AConeWiderThanAHalfTurnStaysFinite) {
    // Half of 180 is 90 degrees, where the tangent has no finite value; 270 and -10 would give a
    // negative one. The corners must stay within 10000 in all three cases.
    for (float angle : {180.0f, 270.0f, -10.0f}) {
        auto& c = cone(LightType::Spot, angle, 10, Color::white());
        step();
        for (Vec3 v : c.filter->sharedMesh()->vertices)
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && v.x >= -1e4f && v.x <= 1e4f) << angle;
    }
}

class Caustics : public test::TestWorld {
protected:
    ProjctorCaustics& build(std::vector<std::string> frames, float fps) {
        auto& o = make("Projector");
        o.addComponent<Projector>();
        auto& c = o.addComponent<ProjctorCaustics>();
        c.frames = std::move(frames);
        c.fps = fps;
        return c;
    }
    std::string shown(ProjctorCaustics& c) {
        return std::string(c.object().getComponent<Projector>()->material().texture("_ShadowTex"));
    }
};

TEST_F(Caustics, CycleTheirFramesAtTheirRateStartingWithTheFirst) {
    auto& c = build({"c0.png", "c1.png", "c2.png", "c3.png"}, 30);
    std::vector<std::string> seen;
    // Each frame lasts 1/30 s, just one picture at a rate of 30. The first frame shows c0, and the
    // fifth wraps around to it.
    for (int i = 0; i < 6; ++i) {
        world.frame(1.0f / 30);
        seen.push_back(shown(c));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"c0.png", "c1.png", "c2.png", "c3.png", "c0.png", "c1.png"}));
}

TEST_F(Caustics, NoFramesOrNoRateShowNothing) {
    // An empty list has no picture to pick, and a rate of 0 gives no interval between pictures.
    auto& empty = build({}, 30);
    auto& still = build({"c0.png"}, 0);
    step(10);
    EXPECT_EQ(shown(empty), "");
    EXPECT_EQ(shown(still), "");
    EXPECT_FALSE(still.isInvoking("NextFrame"));
}

TEST_F(Effects, ASpriteHandsItsInnerRectangleToItsOwnMaterial) {
    auto& o = make("Sprite");
    auto& r = o.addComponent<SpriteRenderer>();
    auto sprite = std::make_shared<Sprite>();
    sprite->textureSize = {200, 100};
    sprite->rect = {20, 10, 100, 50};
    sprite->border = {10, 5, 10, 5};
    r.sprite.asset = sprite;
    auto& mask = o.addComponent<SpriteMaskController>();
    step();
    // The rectangle less its border, as a share of the texture. Across it runs from 20 + 10 = 30
    // to 20 + 100 - 10 = 110 of 200, and up from 10 + 5 = 15 to 10 + 50 - 5 = 55 of 100.
    Vec4 expected{30 / 200.0f, 15 / 100.0f, 110 / 200.0f, 55 / 100.0f};
    EXPECT_NEAR(glm::distance(mask.m_uvs, expected), 0, 1e-6);
    EXPECT_EQ(r.material().vector("_CustomUVS"), expected);
}

TEST_F(Effects, TheGlobalFontReachesActiveTextsOnlyAndNotLaterOnes) {
    auto& shown = make<Text>("Shown");
    auto& hidden = make<Text>("Hidden");
    hidden.object().setActive(false);
    auto& settings = make<TextSettings>("Fonts");
    settings.globalFontStyle = "DejaVuSerif";
    step();
    settings.ApplyGlobalFont();
    // Made after the call, so it keeps the default font: the setting is applied once and not
    // watched.
    auto& later = make<Text>("Later");
    EXPECT_EQ(shown.font, "DejaVuSerif");
    EXPECT_EQ(hidden.font, "DejaVuSans");
    EXPECT_EQ(later.font, "DejaVuSans");
    EXPECT_EQ(settings.textsInTHeScene.size(), 1u);
}

class Spin : public test::TestWorld {
protected:
    Spin() { tween = &world.addService(std::make_unique<Tween>()); }
    Tween* tween;
};

TEST_F(Spin, TurnsAboutItsOwnXAxisForever) {
    auto& spin = make<RotationHelper>("Wheel");
    spin.duration = 2;
    spin.rotation = 360;
    step();
    world.frames(29, 1.0f / 60);  // half a second in all: a quarter turn
    // One step and 29 frames make 30, or 0.5 s of a 2 s turn: 90 degrees. Its up axis then lies
    // along z; the sign, which depends on the turning direction, is left open.
    Vec3 up = spin.transform().rotation() * axis::up;
    EXPECT_NEAR(std::abs(up.z), 1, 0.05);
    // The endless turn is one repeating tween, not a new one for each frame.
    EXPECT_EQ(tween->count(), 1u);
}

TEST_F(Spin, ADurationOfZeroStartsNothing) {
    auto& spin = make<RotationHelper>("Wheel");
    // Only the angle is set; the duration keeps its default of zero.
    spin.rotation = 360;
    step();
    EXPECT_EQ(tween->count(), 0u);
}

}  // namespace
}  // namespace iw
