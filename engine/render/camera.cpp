/*
 * Turns a camera's pose and lens fields into view and projection matrices, and maps points between
 * world, viewport and screen in both directions. World to screen goes through the two matrices and
 * then the pixel rectangle. The way back inverts no matrix: it rebuilds a view-space point from
 * the field of view or half height, then rotates and moves it by the pose. Enabled cameras are
 * listed in the world's RenderScene, which the main camera lookup scans.
 */
#include "engine/render/camera.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/display.h"
#include "engine/render/render_scene.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace iw {

namespace {
// Keeps a division by the view depth finite for points on the camera's own plane.
float nonZero(float w) {
    // The sign survives: -1e-9 becomes -1e-7, while an exact zero counts as positive.
    constexpr float tiny = 1e-7f;
    return std::abs(w) < tiny ? (w < 0 ? -tiny : tiny) : w;
}
}  // namespace

Mat4 viewMatrixOf(const Transform& pose) {
    // The inverse of the pose: the point is first moved by the negated position, then turned by
    // the conjugate, which undoes a unit rotation.
    Mat4 rotation = glm::mat4_cast(glm::conjugate(pose.rotation()));
    return glm::translate(rotation, -pose.position());
}

Mat4 perspectiveMatrix(float fieldOfView, float aspect, float nearPlane, float farPlane) {
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), aspect, nearPlane, farPlane);
}

Mat4 orthographicMatrix(float halfHeight, float aspect, float nearPlane, float farPlane) {
    float halfWidth = halfHeight * aspect;
    return glm::orthoLH_NO(-halfWidth, halfWidth, -halfHeight, halfHeight, nearPlane, farPlane);
}

void Camera::describe(TypeBuilder& t) {
    t.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("depth", &Camera::depth)
        .field("rect", &Camera::rect)
        .field("clearFlags", &Camera::clearFlags)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("cullingMask", &Camera::cullingMask)
        .field("fog", &Camera::fog);
}

Camera* Camera::main(World& world) {
    for (Camera* c : RenderScene::of(world).cameras.all())
        if (c->object().compareTag("MainCamera")) return c;
    return nullptr;
}

std::span<Camera* const> Camera::allCameras(World& world) {
    return RenderScene::of(world).cameras.all();
}

void Camera::onEnable() { RenderScene::of(world()).cameras.add(*this, liveSlot); }
void Camera::onDisable() { RenderScene::of(world()).cameras.remove(liveSlot); }

Vec4 Camera::pixelRect() const {
    // A rect of {0.5, 0, 0.5, 1} on a 1920 x 1080 screen gives {960, 0, 960, 1080}.
    Vec2 screen = screenSize(world());
    return {rect.x * screen.x, rect.y * screen.y, rect.z * screen.x, rect.w * screen.y};
}

float Camera::aspect() const {
    Vec4 px = pixelRect();
    // A viewport without height answers 1 instead of dividing by zero.
    return px.w > 0 ? px.z / px.w : 1.0f;
}

Mat4 Camera::worldToCameraMatrix() const { return viewMatrixOf(transform()); }

Mat4 Camera::projectionMatrix() const {
    if (orthographic)
        return orthographicMatrix(orthographicSize, aspect(), nearClipPlane, farClipPlane);
    return perspectiveMatrix(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Vec3 Camera::worldToViewportPoint(Vec3 world) const {
    Vec4 view = worldToCameraMatrix() * Vec4(world, 1);
    Vec4 clip = projectionMatrix() * view;
    // Only perspective needs the divide. The z returned is the view depth, not the clip depth, so
    // viewportToWorldPoint can take the result back.
    float w = orthographic ? 1.0f : nonZero(clip.w);
    return {(clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, view.z};
}

Vec3 Camera::viewportToScreenPoint(Vec3 viewport) const {
    Vec4 px = pixelRect();
    return {px.x + viewport.x * px.z, px.y + viewport.y * px.w, viewport.z};
}

Vec3 Camera::screenToViewportPoint(Vec3 screen) const {
    Vec4 px = pixelRect();
    // An empty viewport divides by one pixel instead of zero.
    float w = px.z > 0 ? px.z : 1.0f, h = px.w > 0 ? px.w : 1.0f;
    return {(screen.x - px.x) / w, (screen.y - px.y) / h, screen.z};
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    return viewportToScreenPoint(worldToViewportPoint(world));
}

Vec3 Camera::viewPoint(float x, float y, float z) const {
    // Half the view's height at depth z: 60 degrees at z = 10 gives 10 * tan(30 degrees), about
    // 5.77. Orthographic views have the same height at every depth.
    float halfHeight =
        orthographic ? orthographicSize : z * std::tan(glm::radians(fieldOfView) * 0.5f);
    float halfWidth = halfHeight * aspect();
    return {(2 * x - 1) * halfWidth, (2 * y - 1) * halfHeight, z};
}

Vec3 Camera::viewportToWorldPoint(Vec3 viewport) const {
    const Transform& pose = transform();
    return pose.position() + pose.rotation() * viewPoint(viewport.x, viewport.y, viewport.z);
}

Vec3 Camera::screenToWorldPoint(Vec3 screen) const {
    return viewportToWorldPoint(screenToViewportPoint(screen));
}

Ray Camera::viewportPointToRay(Vec3 viewport) const {
    const Transform& pose = transform();
    // The ray starts on the near plane, so distances along it count from there and not from the
    // camera. In perspective its direction is the same viewport point at depth 1, which lies on
    // one line with the near point and the eye.
    Vec3 nearPoint = viewPoint(viewport.x, viewport.y, nearClipPlane);
    Vec3 direction = orthographic ? axis::forward : viewPoint(viewport.x, viewport.y, 1);
    return {pose.position() + pose.rotation() * nearPoint,
            glm::normalize(pose.rotation() * direction)};
}

Ray Camera::screenPointToRay(Vec3 screen) const {
    return viewportPointToRay(screenToViewportPoint(screen));
}

}  // namespace iw
