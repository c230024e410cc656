/*
 * Checks the geometry helpers behind UI images: partial fills, nine-slice layout and aspect
 * fitting. Fills come back as a flat list of points, three per triangle, and are judged by total
 * area, centroid and bounds instead of by vertex, so the way a shape is cut into triangles may
 * change freely. The table-driven fills share one square of side 200. The nine-slice and aspect
 * tests compare corner positions worked out by hand.
 */
#include "engine/render/gl/ui_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace iw {
namespace {

const ScreenRect kSquare{{100, 100}, {300, 300}};

// Adds half the absolute cross product of two edges per triangle, so winding does not matter, but
// overlapping triangles count twice. An empty list gives 0.
float area(const std::vector<Vec2>& tris) {
    float a = 0;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        Vec2 u = tris[i + 1] - tris[i], v = tris[i + 2] - tris[i];
        a += std::abs(u.x * v.y - u.y * v.x) * 0.5f;
    }
    return a;
}

// Weights each triangle's own centre by its area, so the result does not depend on how the shape
// is split. With no area it returns the zero vector instead of dividing by zero.
Vec2 centroid(const std::vector<Vec2>& tris) {
    Vec2 c{0};
    float total = 0;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        Vec2 u = tris[i + 1] - tris[i], v = tris[i + 2] - tris[i];
        float a = std::abs(u.x * v.y - u.y * v.x) * 0.5f;
        c += (tris[i] + tris[i + 1] + tris[i + 2]) / 3.0f * a;
        total += a;
    }
    return total > 0 ? c / total : c;
}

// Testing the corners is enough, because a rectangle is convex and so holds a whole triangle once
// it holds its corners. An empty list passes.
bool inside(const std::vector<Vec2>& tris, const ScreenRect& r) {
    for (Vec2 p : tris)
        if (p.x < r.min.x - 1e-3f || p.y < r.min.y - 1e-3f || p.x > r.max.x + 1e-3f || p.y > r.max.y + 1e-3f)
            return false;
    return true;
}

struct FillCase {
    FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    float share;        // of the square's area
    Vec2 centreSide;    // the direction from the square's centre toward the filled part's centre
};

class ImageFill : public ::testing::TestWithParam<FillCase> {};

// On a square, the symmetric amounts cover exact shares: a quarter turn is a quarter.
TEST_P(ImageFill, CoversItsShareOnItsSide) {
    const FillCase& c = GetParam();
    std::vector<Vec2> tris;
    fillTriangles(kSquare, c.method, c.origin, c.clockwise, c.amount, tris);
    EXPECT_NEAR(area(tris) / (200 * 200), c.share, 1e-4f);
    EXPECT_TRUE(inside(tris, kSquare));
    // A zero centreSide marks the full and empty fills: their centre lies in no direction, and
    // normalising a zero vector would give NaN.
    if (c.centreSide != Vec2(0)) {
        Vec2 d = centroid(tris) - kSquare.centre();
        // A dot product above 0.7 allows about 45 degrees either side of the expected direction.
        EXPECT_GT(glm::dot(glm::normalize(d), glm::normalize(c.centreSide)), 0.7f) << d.x << "," << d.y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageFill,
    ::testing::Values(
        FillCase{FillMethod::Horizontal, 0, true, 0.25f, 0.25f, {-1, 0}},
        FillCase{FillMethod::Horizontal, 1, true, 0.25f, 0.25f, {1, 0}},
        FillCase{FillMethod::Vertical, 0, true, 0.5f, 0.5f, {0, -1}},
        FillCase{FillMethod::Vertical, 1, true, 0.5f, 0.5f, {0, 1}},
        FillCase{FillMethod::Horizontal, 0, true, 1, 1, {0, 0}},
        FillCase{FillMethod::Horizontal, 0, true, 0, 0, {0, 0}},
        FillCase{FillMethod::Radial360, 0, true, 0.25f, 0.25f, {-1, -1}},   // bottom, then left
        FillCase{FillMethod::Radial360, 0, false, 0.25f, 0.25f, {1, -1}},   // bottom, then right
        FillCase{FillMethod::Radial360, 2, true, 0.25f, 0.25f, {1, 1}},     // top, then right
        FillCase{FillMethod::Radial360, 1, true, 0.5f, 0.5f, {0, -1}},      // right, down, left
        FillCase{FillMethod::Radial360, 0, true, 0.125f, 0.125f, {-0.4f, -1}},
        FillCase{FillMethod::Radial360, 3, true, 1, 1, {0, 0}},
        FillCase{FillMethod::Radial180, 0, true, 0.5f, 0.5f, {-1, 0}},      // about the bottom
        FillCase{FillMethod::Radial180, 2, false, 0.5f, 0.5f, {-1, 0}},     // about the top
        FillCase{FillMethod::Radial180, 0, true, 1, 1, {0, 0}},
        FillCase{FillMethod::Radial90, 0, true, 0.5f, 0.5f, {-1, 1}},       // from the left edge
        FillCase{FillMethod::Radial90, 0, false, 0.5f, 0.5f, {1, -1}},      // from the bottom
        FillCase{FillMethod::Radial90, 2, true, 1, 1, {0, 0}}));

// An amount of 3 acts as 1 and covers all 40,000 units of area; -1 acts as 0 and yields no
// triangles.
TEST(ImageFill, AmountsOutsideTheRangeAreClamped) {
    std::vector<Vec2> tris;
    fillTriangles(kSquare, FillMethod::Radial360, 0, true, 3, tris);
    EXPECT_NEAR(area(tris), 200 * 200, 1e-2f);
    tris.clear();
    fillTriangles(kSquare, FillMethod::Vertical, 0, true, -1, tris);
    EXPECT_TRUE(tris.empty());
}

// No exact share is asked for here: each partial amount must give an area strictly between 0 and
// 40,000.
TEST(ImageFill, RadialFillsOfAWideRectangleStayInside) {
    ScreenRect wide{{0, 0}, {400, 100}};
    for (float amount : {0.1f, 0.33f, 0.6f, 0.9f}) {
        std::vector<Vec2> tris;
        fillTriangles(wide, FillMethod::Radial360, 1, false, amount, tris);
        EXPECT_TRUE(inside(tris, wide));
        EXPECT_GT(area(tris), 0);
        EXPECT_LT(area(tris), 400 * 100);
    }
}

// Slices run row by row from the minimum corner, so 0 and 8 are opposite corners and 4 is the
// middle. Borders are given as min x, min y, max x, max y: the middle ends at 300 - 30 = 270 and
// 100 - 40 = 60.
TEST(NineSlices, BordersKeepTheirSizeAndTheMiddleStretches) {
    auto s = nineSlices({{0, 0}, {300, 100}}, {10, 20, 30, 40}, {0, 0}, {1, 1}, {0.1f, 0.2f, 0.3f, 0.4f});
    EXPECT_EQ(s[0].rect.min, Vec2(0, 0));
    EXPECT_EQ(s[0].rect.max, Vec2(10, 20));
    EXPECT_EQ(s[8].rect.min, Vec2(270, 60));
    EXPECT_EQ(s[8].rect.max, Vec2(300, 100));
    EXPECT_EQ(s[4].rect.min, Vec2(10, 20));
    EXPECT_EQ(s[4].rect.max, Vec2(270, 60));
    EXPECT_NEAR(s[4].uvMin.x, 0.1f, 1e-6f);
    // Texture borders are also measured inward from the edges: 1 - 0.4 = 0.6.
    EXPECT_NEAR(s[4].uvMax.y, 0.6f, 1e-6f);
}

// Borders of 20 and 40 need 60 units but have 30, so both are halved to 10 and 20. The middle
// column is left with no width, and the last one starts at 10.
TEST(NineSlices, BordersWiderThanTheRectangleShrinkTogether) {
    auto s = nineSlices({{0, 0}, {30, 30}}, {20, 0, 40, 0}, {0, 0}, {1, 1}, Vec4(0));
    EXPECT_NEAR(s[0].rect.max.x, 10, 1e-5f);
    EXPECT_NEAR(s[1].rect.size().x, 0, 1e-5f);
    EXPECT_NEAR(s[2].rect.min.x, 10, 1e-5f);
}

// A shape of aspect 2 in 400 by 100 is limited by height: it becomes 200 wide with 100 left free
// on each side. Aspect 0.5 in 100 by 400 is limited by width in the same way.
TEST(FitAspect, KeepsThePicturesShapeCentred) {
    ScreenRect r = fitAspect({{0, 0}, {400, 100}}, 2);
    EXPECT_EQ(r.min, Vec2(100, 0));
    EXPECT_EQ(r.max, Vec2(300, 100));
    r = fitAspect({{0, 0}, {100, 400}}, 0.5f);
    EXPECT_EQ(r.min, Vec2(0, 100));
    EXPECT_EQ(r.max, Vec2(100, 300));
    // An aspect of 0 describes no shape, and the rectangle's far corner stays where it was.
    EXPECT_EQ(fitAspect(kSquare, 0).max, kSquare.max);
}

}  // namespace
}  // namespace iw
