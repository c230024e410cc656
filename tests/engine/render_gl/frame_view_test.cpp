/*
 * Checks what a camera's view takes in and how fog settings are packed into one vector. The camera
 * is placed or turned first and makeFrameView called after, so the view reflects that pose.
 */
#include "engine/render/gl/frame_view.h"

#include "engine/render/camera.h"
#include "tests/support/test_world.h"

namespace iw {
namespace {

class FrameViewTest : public test::TestWorld {};

TEST_F(FrameViewTest, TheFrustumSeesWhatIsInFrontWithinTheClipPlanes) {
    auto& cam = make<Camera>("Camera");
    cam.farClipPlane = 100;
    cam.transform().setPosition({0, 0, -10});
    FrameView v = makeFrameView(cam);
    EXPECT_TRUE(v.seesSphere({0, 0, 0}, 1));
    EXPECT_FALSE(v.seesSphere({0, 0, -20}, 1));   // behind
    EXPECT_FALSE(v.seesSphere({0, 0, 200}, 1));   // past the far plane
    EXPECT_FALSE(v.seesSphere({200, 0, 10}, 1));  // far off to the right
    // The centre is 10 behind the camera at z = -10, but a radius of 12 reaches z = -8, in front
    // of it. With radius 1 the same centre was refused above.
    EXPECT_TRUE(v.seesSphere({0, 0, -20}, 12));   // large enough to reach in
    EXPECT_EQ(v.forward, Vec3(0, 0, 1));
}

TEST_F(FrameViewTest, TurningTheCameraTurnsTheFrustum) {
    auto& cam = make<Camera>("Camera");
    cam.transform().setEulerAngles({0, 90, 0});  // looking along +x
    FrameView v = makeFrameView(cam);
    EXPECT_TRUE(v.seesSphere({20, 0, 0}, 1));
    EXPECT_FALSE(v.seesSphere({0, 0, 20}, 1));
}

TEST(FogUniform, NamesTheModeAndCarriesItsNumbers) {
    Atmosphere a;
    EXPECT_EQ(fogUniform(a), Vec4(0));  // fog off
    a.fog = true;
    a.fogDensity = 0.02f;
    a.fogStartDistance = 5;
    a.fogEndDistance = 50;
    a.fogMode = FogMode::Linear;
    // x is the mode (0 for no fog), y the density, z the start and w the end; linear fog carries
    // the density too.
    EXPECT_EQ(fogUniform(a), Vec4(1, 0.02f, 5, 50));
    a.fogMode = FogMode::Exponential;
    EXPECT_EQ(fogUniform(a).x, 2);
    a.fogMode = FogMode::ExponentialSquared;
    EXPECT_EQ(fogUniform(a).x, 3);
}

}  // namespace
}  // namespace iw
