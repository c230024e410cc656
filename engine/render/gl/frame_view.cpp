/*
 * Derives the values the passes of one camera share, with the frustum planes taken in world space
 * from projection times view, and keeps a pointer to the camera, which must outlive the FrameView.
 */
#include "engine/render/gl/frame_view.h"

#include "engine/core/transform.h"
#include "engine/render/camera.h"

namespace iw {

bool FrameView::seesSphere(Vec3 centre, float radius) const {
    // A sphere is rejected only when wholly behind one plane: radius 2 with its centre 1.5 outside
    // still counts as seen.
    for (const Vec4& p : planes)
        if (glm::dot(Vec3(p), centre) + p.w < -radius) return false;
    return true;
}

FrameView makeFrameView(const Camera& camera) {
    FrameView v;
    v.camera = &camera;
    v.view = camera.worldToCameraMatrix();
    v.projection = camera.projectionMatrix();
    v.viewProjection = v.projection * v.view;
    const Transform& t = camera.transform();
    v.position = t.position();
    v.forward = t.forward();
    v.right = t.right();
    v.up = t.up();
    v.cullingMask = camera.cullingMask;
    v.planes = frustumPlanes(v.viewProjection);
    return v;
}

// Planes of the clip volume -w <= x, y, z <= w, read off the rows of the matrix.
std::array<Vec4, 6> frustumPlanes(const Mat4& m) {
    Vec4 row[4];
    // glm stores columns, so m[c][r] across c gathers a row.
    for (int r = 0; r < 4; ++r) row[r] = {m[0][r], m[1][r], m[2][r], m[3][r]};
    std::array<Vec4, 6> planes;
    for (int i = 0; i < 3; ++i) {
        planes[size_t(2 * i)] = row[3] + row[i];
        planes[size_t(2 * i + 1)] = row[3] - row[i];
    }
    for (Vec4& p : planes) {
        // Unit normals make the plane test a distance in world units, comparable with a radius.
        float len = glm::length(Vec3(p));
        if (len > 0) p /= len;
    }
    return planes;
}

Vec4 fogUniform(const Atmosphere& a) {
    if (!a.fog) return Vec4(0);
    float mode = a.fogMode == FogMode::Linear ? 1.0f : a.fogMode == FogMode::Exponential ? 2.0f : 3.0f;
    return {mode, a.fogDensity, a.fogStartDistance, a.fogEndDistance};
}

}  // namespace iw
