// What every pass of one camera's drawing shares: the camera's matrices and axes, the lights
// chosen for it, and the fog as the shaders take it.
#pragma once

#include "engine/core/math.h"
#include "engine/render/gl/shaders.h"
#include "engine/render/render_settings.h"

#include <array>

namespace iw {

class Camera;
class Light;

struct FrameView {
    const Camera* camera = nullptr;
    Mat4 view{1}, projection{1}, viewProjection{1};
    Vec3 position{0}, forward{0, 0, 1}, right{1, 0, 0}, up{0, 1, 0};
    std::array<Vec4, 6> planes{};  // the frustum, inward normals: dot(n, p) + w >= 0 inside
    int cullingMask = -1;

    bool seesSphere(Vec3 centre, float radius) const;
};

FrameView makeFrameView(const Camera& camera);
// The six planes of the volume a clip matrix sees, normalised, pointing inward.
std::array<Vec4, 6> frustumPlanes(const Mat4& clip);

// The lights of a camera's frame, laid out as the surface shader reads them.
struct Lighting {
    int count = 0;
    std::array<const Light*, shaders::kMaxLights> lights{};
    std::array<Vec4, shaders::kMaxLights> position{}, direction{}, color{};
    Vec3 ambient{0.2f};
    Vec3 sunDirection{0, 1, 0};  // toward the brightest directional light
    Vec4 sunColor{0};            // rgb, and a = 1 when there is a sun
};

// Fog as the shaders take it: mode (0 off, 1 linear, 2 exponential, 3 squared), density,
// start and end.
Vec4 fogUniform(const Atmosphere& atmosphere);

}  // namespace iw
