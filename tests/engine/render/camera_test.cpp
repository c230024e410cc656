/*
 * Checks the mappings between world, screen and viewport points, the rays cast through pixels, and
 * the choice of the main camera. One suite repeats the geometric properties for several camera
 * poses, building points from the camera's own axes so that the expected pixels are the same for
 * each pose. The second suite uses fixed scenes for field of view, viewport rectangle,
 * orthographic view, liveness and matrices. Screen positions are in pixels with y growing upward,
 * and z carries the depth in world units.
 */
#include "engine/render/camera.h"

#include "tests/engine/render/render_world.h"

#include <cmath>

namespace iw {
namespace {

struct Pose {
    const char* name;
    Vec3 position;
    Vec3 euler;  // degrees
};

// The first pose is the plain case; the others add an offset, a pitch and a mix of three angles,
// so that a wrong rotation order or a missing translation shows.
const Pose kPoses[] = {
    {"at the origin", {0, 0, 0}, {0, 0, 0}},
    {"moved and turned right", {5, 2, -3}, {0, 90, 0}},
    {"looking down", {0, 10, 0}, {60, 0, 0}},
    {"turned every way", {-4, 1, 7}, {20, -135, 15}},
};

// GoogleTest finds this overload by argument type and prints the name in failures in place of raw
// bytes.
void PrintTo(const Pose& p, std::ostream* os) { *os << p.name; }

class CameraMapping : public test::RenderWorld, public ::testing::WithParamInterface<Pose> {
protected:
    // Builds the camera on first use and keeps it, so the helper below and the test body speak of
    // the same one.
    Camera& camera() {
        if (!cam) {
            SceneObject& o = make("Main Camera");
            o.tag = "MainCamera";
            o.transform().setPosition(GetParam().position);
            o.transform().setEulerAngles(GetParam().euler);
            cam = &o.addComponent<Camera>();
        }
        return *cam;
    }
    // A point d units along the view axis; a negative d lies behind the camera.
    Vec3 ahead(float d) {
        return camera().transform().position() + camera().transform().forward() * d;
    }
    Camera* cam = nullptr;
};

TEST_P(CameraMapping, APointStraightAheadMapsToTheScreenCentre) {
    Vec3 p = camera().worldToScreenPoint(ahead(10));
    EXPECT_NEAR(p.x, 960, 1e-2);
    EXPECT_NEAR(p.y, 540, 1e-2);
    // The third component is the distance along the view axis, not a depth buffer value between 0
    // and 1.
    EXPECT_NEAR(p.z, 10, 1e-4);
    Vec3 v = camera().worldToViewportPoint(ahead(3));
    EXPECT_NEAR(v.x, 0.5f, 1e-5);
    EXPECT_NEAR(v.y, 0.5f, 1e-5);
}

TEST_P(CameraMapping, ARayThroughTheScreenCentreRunsAlongTheForwardAxis) {
    Ray r = camera().screenPointToRay({960, 540, 0});
    Vec3 forward = camera().transform().forward();
    EXPECT_NEAR(glm::dot(r.direction, forward), 1.0f, 1e-5);
    // The ray starts on the near plane, not at the camera's position.
    EXPECT_NEAR(glm::length(r.origin - ahead(camera().nearClipPlane)), 0.0f, 1e-4);
}

TEST_P(CameraMapping, RightAndUpOfTheCameraMapRightOfAndAboveTheCentre) {
    const Transform& t = camera().transform();
    Vec3 right = camera().worldToScreenPoint(ahead(10) + t.right());
    Vec3 up = camera().worldToScreenPoint(ahead(10) + t.up());
    // A margin of one pixel proves the direction without tying the test to the default field of
    // view.
    EXPECT_GT(right.x, 961);
    EXPECT_NEAR(right.y, 540, 1e-2);
    EXPECT_GT(up.y, 541);
    EXPECT_NEAR(up.x, 960, 1e-2);
}

TEST_P(CameraMapping, APointBehindTheCameraHasANegativeDepth) {
    // The sign of z is what tells a point behind the camera from one in front, as x and y alone do
    // not.
    EXPECT_NEAR(camera().worldToScreenPoint(ahead(-5)).z, -5, 1e-4);
    EXPECT_NEAR(camera().worldToViewportPoint(ahead(-0.5f)).z, -0.5f, 1e-4);
}

TEST_P(CameraMapping, ScreenPointsGoToTheWorldAndBack) {
    // The points include two opposite corners and depths from 0.5 to 200, and z must survive the
    // round trip as well.
    for (Vec3 s :
         {Vec3(0, 0, 5), Vec3(1919, 1079, 50), Vec3(300, 800, 0.5f), Vec3(1500, 100, 200)}) {
        Vec3 world = camera().screenToWorldPoint(s);
        Vec3 back = camera().worldToScreenPoint(world);
        EXPECT_NEAR(back.x, s.x, 1e-2) << s.x << "," << s.y;
        EXPECT_NEAR(back.y, s.y, 1e-2);
        EXPECT_NEAR(back.z, s.z, 1e-3);
    }
}

TEST_P(CameraMapping, EveryPointOfAScreenRayMapsBackToThatPixel) {
    Vec3 pixel(1400, 250, 0);
    Ray r = camera().screenPointToRay(pixel);
    // Here d is the distance along the ray from its origin. Away from the screen centre this
    // differs from the depth, so just x and y are compared.
    for (float d : {1.0f, 20.0f, 400.0f}) {
        Vec3 back = camera().worldToScreenPoint(r.point(d));
        EXPECT_NEAR(back.x, pixel.x, 0.05) << d;
        EXPECT_NEAR(back.y, pixel.y, 0.05) << d;
    }
}

INSTANTIATE_TEST_SUITE_P(Poses, CameraMapping, ::testing::ValuesIn(kPoses), [](const auto& info) {
    std::string n = info.param.name;
    // Test names may hold letters, digits and underscores, so \"looking down\" becomes
    // \"looking_down\".
    for (char& c : n) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return n;
});

using Cameras = test::RenderWorld;

Camera& cameraAt(SceneObject& o) { return o.addComponent<Camera>(); }

TEST_F(Cameras, TheFieldOfViewIsVerticalAndSpansTheScreenHeight) {
    Camera& c = cameraAt(make("cam"));
    c.fieldOfView = 60;
    float half = glm::radians(30.0f);
    // At depth 10 a vertical angle of 60 degrees reaches tan(30°) * 10, about 5.77 units, above
    // the axis, which is the top edge at 1080.
    Vec3 top = c.worldToScreenPoint({0, std::tan(half) * 10, 10});
    EXPECT_NEAR(top.y, 1080, 0.05);
    // The half width is the half height times the aspect, not the tangent of another 30 degrees.
    float horizontal = std::tan(half) * display.aspect();
    Vec3 edge = c.worldToScreenPoint({horizontal * 10, 0, 10});
    EXPECT_NEAR(edge.x, 1920, 0.05);
}

TEST_F(Cameras, MappingsFollowTheDisplaySizeAndTheViewportRectangle) {
    Camera& c = cameraAt(make("cam"));
    display.width = 1280;
    display.height = 720;
    // The camera is not told of the new size, so this shows that it reads the display at each
    // call.
    Vec3 centre = c.worldToScreenPoint({0, 0, 4});
    EXPECT_NEAR(centre.x, 640, 1e-3);
    EXPECT_NEAR(centre.y, 360, 1e-3);
    c.rect = {0.5f, 0, 0.5f, 1};  // the right half
    centre = c.worldToScreenPoint({0, 0, 4});
    // The rectangle spans x from 640 to 1280, so its centre is at 960.
    EXPECT_NEAR(centre.x, 960, 1e-3);
    // Viewport coordinates are relative to the rectangle, so the centre stays at 0.5 there.
    EXPECT_NEAR(c.worldToViewportPoint({0, 0, 4}).x, 0.5f, 1e-5);
    EXPECT_NEAR(c.aspect(), 640.0f / 720.0f, 1e-5);
    Ray r = c.screenPointToRay({960, 360, 0});
    EXPECT_NEAR(glm::dot(r.direction, axis::forward), 1.0f, 1e-5);
}

TEST_F(Cameras, WithoutADisplayServiceTheScreenIsTheDefaultSize) {
    World bare;
    bare.log().setEcho(false);
    Camera& c = bare.scene().createObject("cam").addComponent<Camera>();
    Vec3 centre = c.worldToScreenPoint({0, 0, 1});
    EXPECT_NEAR(centre.x, 960, 1e-3);
    EXPECT_NEAR(centre.y, 540, 1e-3);
}

TEST_F(Cameras, AnOrthographicViewMapsByItsSizeAndCastsParallelRays) {
    Camera& c = cameraAt(make("cam"));
    c.orthographic = true;
    c.orthographicSize = 5;
    // The size is half the height of the view: y = 5 is the top edge, whatever the depth.
    EXPECT_NEAR(c.worldToViewportPoint({0, 5, 30}).y, 1.0f, 1e-5);
    EXPECT_NEAR(c.worldToViewportPoint({0, 5, 3}).y, 1.0f, 1e-5);  // no perspective
    EXPECT_NEAR(c.worldToViewportPoint({-5 * display.aspect(), 0, 3}).x, 0.0f, 1e-5);
    Ray corner = c.viewportPointToRay({1, 1, 0});
    EXPECT_NEAR(glm::dot(corner.direction, axis::forward), 1.0f, 1e-6);
    // The corner ray keeps the forward direction and gets its offset from its origin instead.
    EXPECT_NEAR(corner.origin.y, 5, 1e-4);
}

TEST_F(Cameras, TheMainCameraIsTheLiveOneTaggedMainCamera) {
    Camera& other = cameraAt(make("other"));
    // A live camera without the tag is not taken as a substitute.
    EXPECT_EQ(Camera::main(world), nullptr);
    SceneObject& mainObj = make("main");
    mainObj.tag = "MainCamera";
    Camera& main = cameraAt(mainObj);
    EXPECT_EQ(Camera::main(world), &main);
    EXPECT_EQ(Camera::allCameras(world).size(), 2u);
    // Disabling the component and deactivating its object are tried separately, as each alone must
    // take the camera out.
    main.setEnabled(false);
    EXPECT_EQ(Camera::main(world), nullptr);
    main.setEnabled(true);
    mainObj.setActive(false);
    EXPECT_EQ(Camera::main(world), nullptr);
    EXPECT_EQ(Camera::allCameras(world).size(), 1u);
    other.object().tag = "MainCamera";
    EXPECT_EQ(Camera::main(world), &other);
    destroy(other.object());
    // Destruction is followed by a step before the lists are checked.
    step();
    EXPECT_EQ(Camera::main(world), nullptr);
    EXPECT_TRUE(Camera::allCameras(world).empty());
}

TEST_F(Cameras, ViewAndProjectionAgreeWithTheMappings) {
    SceneObject& o = make("cam");
    o.transform().setPosition({1, 2, 3});
    o.transform().setEulerAngles({10, 30, 0});
    Camera& c = cameraAt(o);
    Vec3 p(4, -1, 20);
    // Dividing by w gives coordinates from -1 to 1, and (x + 1) / 2 brings them to the viewport's
    // 0 to 1.
    Vec4 clip = c.projectionMatrix() * c.worldToCameraMatrix() * Vec4(p, 1);
    Vec3 v = c.worldToViewportPoint(p);
    EXPECT_NEAR((clip.x / clip.w + 1) / 2, v.x, 1e-5);
    EXPECT_NEAR((clip.y / clip.w + 1) / 2, v.y, 1e-5);
    // Depth runs from -1 at the near plane to 1 at the far plane.
    Vec4 nearClip = c.projectionMatrix() * Vec4(0, 0, c.nearClipPlane, 1);
    // Camera space looks along +z, so the clip distances enter with a positive sign.
    Vec4 farClip = c.projectionMatrix() * Vec4(0, 0, c.farClipPlane, 1);
    EXPECT_NEAR(nearClip.z / nearClip.w, -1, 1e-4);
    EXPECT_NEAR(farClip.z / farClip.w, 1, 1e-4);
}

}  // namespace
}  // namespace iw
