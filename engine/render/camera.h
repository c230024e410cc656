// A view into the scene: field of view, clip planes, viewport rectangle, clear colour and the
// mappings between the world, the viewport (0..1) and the screen (pixels, y up from the
// bottom). The main camera is the live camera on an object tagged "MainCamera".
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

#include <span>

namespace iw {

class Transform;

struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};  // unit length
    Vec3 point(float distance) const { return origin + direction * distance; }
};

enum class ClearFlags { Skybox, SolidColor, Depth, Nothing };

template <>
struct EnumNames<ClearFlags> {
    static constexpr const char* names[] = {"Skybox", "SolidColor", "Depth", "Nothing"};
};

// The world-to-view matrix of a pose: the view looks along the pose's forward (+z), y up.
// Scale is ignored, as a camera's or projector's scale does not stretch what it sees.
Mat4 viewMatrixOf(const Transform& pose);
// Left-handed projections onto clip space with depth -1..1 (OpenGL's convention).
Mat4 perspectiveMatrix(float fieldOfView, float aspect, float nearPlane, float farPlane);
Mat4 orthographicMatrix(float halfHeight, float aspect, float nearPlane, float farPlane);

class Camera : public Component {
public:
    static constexpr const char* typeName = "Camera";
    static void describe(TypeBuilder& t);

    float fieldOfView = 60;      // vertical, degrees
    float nearClipPlane = 0.3f;  // world units
    float farClipPlane = 1000;
    float depth = 0;        // cameras draw in increasing depth order
    Vec4 rect{0, 0, 1, 1};  // viewport on the screen: x, y, width, height in 0..1
    ClearFlags clearFlags = ClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    bool orthographic = false;
    float orthographicSize = 5;  // half the view's height, world units
    int cullingMask = -1;        // layers drawn, one bit per layer
    bool fog = true;             // drawn with the scene's fog (a radar's map view is not)

    // The first live camera on an object tagged "MainCamera"; null when there is none.
    static Camera* main(World& world);
    static std::span<Camera* const> allCameras(World& world);

    // The viewport in pixels of the screen: x, y (from the bottom left), width, height.
    Vec4 pixelRect() const;
    float aspect() const;
    Mat4 worldToCameraMatrix() const;
    Mat4 projectionMatrix() const;

    // x, y in 0..1 over this camera's viewport (0, 0 bottom left); z the distance in front of
    // the camera along its forward axis (negative behind it).
    Vec3 worldToViewportPoint(Vec3 world) const;
    // x, y in pixels of the screen; z as above.
    Vec3 worldToScreenPoint(Vec3 world) const;
    // The point at viewport (x, y) and distance z in front of the camera.
    Vec3 viewportToWorldPoint(Vec3 viewport) const;
    Vec3 screenToWorldPoint(Vec3 screen) const;
    Vec3 screenToViewportPoint(Vec3 screen) const;
    Vec3 viewportToScreenPoint(Vec3 viewport) const;
    // Rays from the near plane through a point of the viewport or the screen.
    Ray viewportPointToRay(Vec3 viewport) const;
    Ray screenPointToRay(Vec3 screen) const;

    void onEnable() override;
    void onDisable() override;

private:
    // The view-space point at viewport (x, y) and view depth z.
    Vec3 viewPoint(float x, float y, float z) const;

    int32_t liveSlot = -1;
};

}  // namespace iw
