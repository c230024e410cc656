/*
 * Checks the points, width, colour and registration of a LineRenderer. Points are stored as given
 * and turned into world positions on reading, depending on useWorldSpace, while RenderScene lists
 * the enabled lines.
 */
#include "engine/render/line_renderer.h"
#include "engine/render/render_scene.h"

#include "tests/engine/render/render_world.h"

namespace iw {
namespace {

using Lines = test::RenderWorld;

void expectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(glm::length(a - b), 0, 1e-5) << a.x << "," << a.y << "," << a.z;
}

TEST_F(Lines, PointsAreSetOneByOneOrAllAtOnce) {
    auto& line = make<LineRenderer>("laser");
    line.setPositionCount(2);
    // Points added by a larger count start at the origin.
    EXPECT_EQ(line.getPosition(1), Vec3(0));
    Vec3 muzzle(1, 2, 3), dir = glm::normalize(Vec3(0, 0.5f, 1));
    line.setPosition(0, muzzle);
    line.setPosition(1, muzzle + dir * 30.0f);
    EXPECT_EQ(line.positionCount(), 2);
    expectNear(line.worldPosition(1), muzzle + dir * 30.0f);
    const Vec3 zigzag[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
    // Setting the whole array also sets the count, from 2 to 3 here.
    line.setPositions(zigzag);
    EXPECT_EQ(line.positionCount(), 3);
    EXPECT_EQ(line.getPosition(2), Vec3(2, 0, 0));
    line.setPositionCount(1);
    // A smaller count cuts the end off and keeps the first points.
    EXPECT_EQ(line.positions, std::vector<Vec3>{Vec3(0)});
}

TEST_F(Lines, LocalPointsMoveWithTheObjectWorldPointsStay) {
    SceneObject& ship = make("ship");
    auto& line = make<LineRenderer>("rope", &ship);
    line.setPositionCount(1);
    line.setPosition(0, {0, 0, 2});
    ship.transform().setPosition({10, 0, 0});
    ship.transform().setEulerAngles({0, 90, 0});
    expectNear(line.worldPosition(0), {0, 0, 2});
    line.useWorldSpace = false;
    // The yaw of 90 degrees turns the local (0, 0, 2) into (2, 0, 0), and the ship's position adds
    // 10.
    expectNear(line.worldPosition(0), {12, 0, 0});
}

TEST_F(Lines, WidthAndColourBlendFromTheStartToTheEnd) {
    auto& line = make<LineRenderer>("trail");
    line.startWidth = 1;
    line.endWidth = 0;
    line.startColor = Color::red();
    line.endColor = {0, 0, 1, 0};
    EXPECT_FLOAT_EQ(line.widthAt(0.25f), 0.75f);
    // A share beyond 1 is held at the end; going on past it would give a negative width.
    EXPECT_FLOAT_EQ(line.widthAt(2), 0);
    Color mid = line.colorAt(0.5f);
    // Alpha blends with the other channels, from 1 to 0.
    EXPECT_EQ(mid, (Color{0.5f, 0, 0.5f, 0.5f}));
}

TEST_F(Lines, AHiddenLineLeavesTheListOfLiveLines) {
    auto& line = make<LineRenderer>("laser");
    EXPECT_EQ(RenderScene::of(world).lineRenderers.size(), 1u);
    line.setEnabled(false);
    EXPECT_TRUE(RenderScene::of(world).lineRenderers.empty());
}

}  // namespace
}  // namespace iw
