/*
 * Checks how a UIRect turns anchors, pivot, position and size into a screen rectangle, and how a
 * Canvas scales them. The anchors span a box inside the parent's rectangle, sizeDelta is added to
 * the size of that box, and anchoredPosition offsets the pivot. The tests go from single elements
 * to nested ones, then to a canvas sized by the display and one scaled from a reference
 * resolution. The last two cover the way back from a screen point to a position, and which edges
 * belong to a rectangle.
 */
#include "engine/render/display.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"

#include "tests/support/test_world.h"

namespace iw {
namespace {

struct Placement {
    Vec2 anchorMin, anchorMax, pivot, position, size;
    Vec2 min, max;  // expected on a 1920 x 1080 screen
};

class RectPlacement : public test::TestWorld, public ::testing::WithParamInterface<Placement> {};

TEST_P(RectPlacement, FollowsAnchorsPivotPositionAndSize) {
    const Placement& p = GetParam();
    SceneObject& root = make("Canvas");
    root.addComponent<Canvas>();
    auto& r = make<UIRect>("e", &root);
    r.anchorMin = p.anchorMin;
    r.anchorMax = p.anchorMax;
    r.pivot = p.pivot;
    r.anchoredPosition = p.position;
    r.sizeDelta = p.size;
    ScreenRect s = r.screenRect();
    EXPECT_EQ(s.min, p.min);
    EXPECT_EQ(s.max, p.max);
}

// In the stretched case the anchors span 1920 x 1080 and a size of -20 leaves 1900 x 1060 around
// the centre, hence 10 to 1910 across. In the top right case the pivot is the element's own
// corner, placed at (1910, 1070), and the 100 x 100 extend left and down from it.
INSTANTIATE_TEST_SUITE_P(
    Cases, RectPlacement,
    ::testing::Values(
        // Centred on the screen.
        Placement{{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {910, 515}, {1010, 565}},
        // Bottom left corner, pivot at its own corner.
        Placement{{0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20}, {110, 70}},
        // Top right corner, inset by 10.
        Placement{{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 100}, {1810, 970}, {1910, 1070}},
        // Stretched over the screen with a margin of 10.
        Placement{{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -20}, {10, 10}, {1910, 1070}},
        // A full-width strip through the middle.
        Placement{{0, .5f}, {1, .5f}, {.5f, .5f}, {0, 0}, {0, 40}, {0, 520}, {1920, 560}},
        // Top left, pivot top left.
        Placement{{0, 1}, {0, 1}, {0, 1}, {5, -5}, {10, 10}, {5, 1065}, {15, 1075}}));

using Rects = test::TestWorld;

TEST_F(Rects, AChildIsPlacedInItsParentAndPlainObjectsPassTheRectThrough) {
    SceneObject& root = make("Canvas");
    root.addComponent<Canvas>();
    auto& panel = make<UIRect>("Panel", &root);
    panel.anchorMin = panel.anchorMax = panel.pivot = Vec2(0);
    panel.anchoredPosition = {100, 100};
    panel.sizeDelta = {400, 200};
    SceneObject& group = make("Group", &panel.object());  // no rectangle of its own
    auto& child = make<UIRect>("Child", &group);
    // Anchors are fractions of the panel, which spans x 100 to 500 and y 100 to 300, so 0.5 across
    // gives 100 + 200 = 300.
    child.anchorMin = {0.5f, 0};
    child.anchorMax = {1, 1};
    child.pivot = Vec2(0);
    child.sizeDelta = Vec2(0);
    ScreenRect s = child.screenRect();
    EXPECT_EQ(s.min, Vec2(300, 100));
    EXPECT_EQ(s.max, Vec2(500, 300));
}

TEST_F(Rects, TheRootCanvasSpansTheDisplay) {
    auto& display = world.addService(std::make_unique<Display>());
    display.width = 800;
    display.height = 600;
    SceneObject& root = make("Canvas");
    root.addComponent<Canvas>();
    auto& own = root.addComponent<UIRect>();
    own.sizeDelta = {10, 10};  // a root canvas ignores its own placement
    EXPECT_EQ(own.screenRect().max, Vec2(800, 600));
    // The child is stretched over its parent, so it shows that children too are laid out in the
    // display's size and not in the 10 x 10 set on the root.
    auto& r = make<UIRect>("e", &root);
    r.anchorMin = Vec2(0);
    r.anchorMax = Vec2(1);
    r.sizeDelta = Vec2(0);
    EXPECT_EQ(r.screenRect().max, Vec2(800, 600));
}

struct Scaling {
    Vec2 screen, reference;
    float match;
    float scale;
};

class CanvasScaling : public ::testing::TestWithParam<Scaling> {};

// The screen size is passed in, so a bare Canvas without a world is enough.
TEST_P(CanvasScaling, BlendsWidthAndHeightRatios) {
    Canvas c;
    c.referenceResolution = GetParam().reference;
    c.matchWidthOrHeight = GetParam().match;
    EXPECT_NEAR(c.scaleFactor(GetParam().screen), GetParam().scale, 1e-4);
}

// A reference of zero means no scaling. On 1000 x 1000 with reference 500 x 250 the width ratio is
// 2 and the height ratio 4; match 0 takes the first and match 1 the second. Halfway the result is
// the geometric mean, sqrt(2 * 4) = 2.828, and not 3.
INSTANTIATE_TEST_SUITE_P(Cases, CanvasScaling,
                         ::testing::Values(Scaling{{1920, 1080}, {0, 0}, 0, 1},
                                           Scaling{{1920, 1080}, {960, 540}, 0, 2},
                                           Scaling{{1000, 1000}, {500, 250}, 0, 2},
                                           Scaling{{1000, 1000}, {500, 250}, 1, 4},
                                           Scaling{{1000, 1000}, {500, 250}, 0.5f, 2.828427f}));

TEST_F(Rects, AScaledCanvasScalesPositionsAndSizes) {
    SceneObject& root = make("Canvas");
    // Both ratios are 2 on the 1920 x 1080 screen, so the corner at 10 lands on 20 and the size of
    // 50 x 25 becomes 100 x 50.
    root.addComponent<Canvas>().referenceResolution = {960, 540};
    auto& r = make<UIRect>("e", &root);
    r.anchorMin = r.anchorMax = r.pivot = Vec2(0);
    r.anchoredPosition = {10, 10};
    r.sizeDelta = {50, 25};
    EXPECT_EQ(r.scaleFactor(), 2);
    EXPECT_EQ(r.screenRect().min, Vec2(20, 20));
    EXPECT_EQ(r.screenRect().max, Vec2(120, 70));
}

TEST_F(Rects, SetScreenPositionPutsThePivotOnThePoint) {
    SceneObject& root = make("Canvas");
    root.addComponent<Canvas>().referenceResolution = {960, 540};
    auto& panel = make<UIRect>("Panel", &root);
    // The offset panel, uneven anchors, off-centre pivot and scale of 2 all enter the conversion,
    // so leaving out any of them in setScreenPosition would miss the target.
    panel.anchoredPosition = {-100, 50};
    auto& cross = make<UIRect>("Crosshair", &panel.object());
    cross.anchorMin = {0.2f, 0.7f};
    cross.anchorMax = {0.2f, 0.7f};
    cross.pivot = {0.5f, 0.25f};
    cross.setScreenPosition({960, 720});
    EXPECT_NEAR(cross.screenPivot().x, 960, 1e-3);
    EXPECT_NEAR(cross.screenPivot().y, 720, 1e-3);
}

// With the upper edges left out, a point on the border shared by two adjoining rectangles belongs
// to just one of them.
TEST(ScreenRect, ContainsItsLowerEdgesButNotItsUpperOnes) {
    ScreenRect r{{0, 0}, {10, 10}};
    EXPECT_TRUE(r.contains({0, 0}));
    EXPECT_TRUE(r.contains({9.99f, 5}));
    EXPECT_FALSE(r.contains({10, 5}));
    EXPECT_FALSE(r.contains({5, -0.01f}));
    // A default rectangle does not contain even the origin.
    EXPECT_FALSE(ScreenRect{}.contains({0, 0}));
}

}  // namespace
}  // namespace iw
