/*
 * Drives a three-part camera rig: this object follows the target and turns sideways, the pivot
 * below it tilts, and the holder below that sets the camera's distance. The rig is put on its
 * target once, then moved in the physics step, either steered by input or chasing behind the
 * target. The active state supplies tilt limits, pivot offset, distance and field of view, with
 * the default state filling in where a state asks for it. onStart must find the camera's two
 * parents first, or the rig stays idle.
 */
#include "game/player/camera_manager.h"

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/render_settings.h"

namespace {

// Clamps the way the camera always has: below min gives min, else above max gives max. With
// min above max this stays defined (a value between them goes to max).
float clampInOrder(float v, float min, float max) {
    if (v < min) return min;
    if (v > max) return max;
    return v;
}

}  // namespace

void CameraState::describeRecord(iw::RecordBuilder<CameraState>& r) {
    r.field("id", &CameraState::id)
        .field("minAngle", &CameraState::minAngle)
        .field("maxAngle", &CameraState::maxAngle)
        .field("useDefualtPosition", &CameraState::useDefualtPosition)
        .field("pivotPosition", &CameraState::pivotPosition)
        .field("useDefualtCameraZ", &CameraState::useDefualtCameraZ)
        .field("cameraZ", &CameraState::cameraZ)
        .field("useDefualtFov", &CameraState::useDefualtFov)
        .field("cameraFov", &CameraState::cameraFov);
}

void CameraManager::describe(iw::TypeBuilder& t) {
    t.field("holdCamera", &CameraManager::holdCamera)
        .field("addDefualtAsNormal", &CameraManager::addDefualtAsNormal)
        .field("target", &CameraManager::target)
        .field("activeStateID", &CameraManager::activeStateID)
        .field("moveSpeed", &CameraManager::moveSpeed)
        .field("turnSpeed", &CameraManager::turnSpeed)
        .field("turnSpeedController", &CameraManager::turnSpeedController)
        .field("turnSmooth", &CameraManager::turnSmooth)
        .field("isController", &CameraManager::isController)
        .field("isSmoothFollow", &CameraManager::isSmoothFollow)
        .field("lockCursor", &CameraManager::lockCursor)
        .field("pivot", &CameraManager::pivot)
        .field("cameraTrans", &CameraManager::cameraTrans)
        .field("ignoreLayers", &CameraManager::ignoreLayers)
        .field("targetPosOffset", &CameraManager::targetPosOffset)
        .field("lookAngle", &CameraManager::lookAngle)
        .field("tiltAngle", &CameraManager::tiltAngle)
        .field("cameraStates", &CameraManager::cameraStates)
        .field("cameraTransform", &CameraManager::cameraTransform)
        .field("underWaterValue", &CameraManager::underWaterValue)
        .field("aboveWaterValue", &CameraManager::aboveWaterValue)
        .method("ChangeState", static_cast<void (CameraManager::*)(const std::string&)>(
                                   &CameraManager::ChangeState))
        .method("OnHit", &CameraManager::OnHit)
        .method("HandleOffsets", &CameraManager::HandleOffsets)
        .startOrder(-100);
}

void CameraManager::onCreate() { singelton = this; }

iw::Camera* CameraManager::mainCamera() const { return iw::Camera::main(world()); }

void CameraManager::onStart() {
    iw::Camera* cam = mainCamera();
    if (!cam) {
        log().error("There is No Camera Taged as Main Camera");
        return;
    }
    // Both references are taken from the main camera's parents, replacing whatever the scene
    // stored in them.
    cameraTrans = cam->transform().parent();
    pivot = cameraTrans ? cameraTrans->parent() : nullptr;
    if (!pivot) {
        log().error("The main camera needs a holder and a pivot under the camera rig");
        return;
    }
    working = true;
    // The default takes its field of view and distance from the camera as placed in the scene, so
    // this must run before any easing changes them.
    defualtState = CameraState{};
    defualtState.id = "defualt";
    defualtState.minAngle = -5;
    defualtState.maxAngle = 60;
    defualtState.cameraFov = cam->fieldOfView;
    defualtState.cameraZ = cameraTrans->localPosition().z;
    if (addDefualtAsNormal) {
        // The list and the default share one state, so both carry the new name.
        defualtState.id = "Normal";
        cameraStates.push_back(defualtState);
    }
    // The default is made active first, so it remains in force when the list has no "Human" state.
    activeState = defualtState;
    activeStateID = activeState.id;
    if (lockCursor) log().info("The pointer stays visible: this platform has no cursor lock");
    ChangeState("Human");
}

// The first match wins when ids repeat. The pointer leads into cameraStates and is good until that
// list changes, which is why ChangeState copies the state.
const CameraState* CameraManager::GetState(const std::string& id) const {
    for (const CameraState& s : cameraStates)
        if (s.id == id) return &s;
    return nullptr;
}

void CameraManager::ChangeState(const std::string& id) {
    // Choosing the active id again does nothing, so later edits to its list entry are not picked
    // up that way. An unknown id leaves the current state in place.
    if (activeState.id == id) return;
    if (const CameraState* s = GetState(id)) {
        activeState = *s;
        activeStateID = s->id;
    }
}

// The follow mode changes even when the id is unknown or already active.
void CameraManager::ChangeState(const std::string& id, bool doSmoothCam) {
    isSmoothFollow = doSmoothCam;
    ChangeState(id);
}

void CameraManager::ChangeState(const std::string& id, bool doSmoothCam, bool iscontroller) {
    isSmoothFollow = doSmoothCam;
    isController = iscontroller;
    ChangeState(id);
}

iw::Vec3 CameraManager::forward() const { return transform().forward(); }

void CameraManager::onLateUpdate() {
    if (working && pivot && cameraTrans) PlaceOnTarget();
}

// Tried from both the late update and the physics step, so whichever comes first with a target
// does the placing. Until a target is set, placed stays false and the attempt repeats.
void CameraManager::PlaceOnTarget() {
    if (placed || !target) return;
    placed = true;
    targetPosition = target->position() + targetPosOffset;
    transform().setPosition(targetPosition);
    // Chase mode starts at the same 10 degrees that ChaseTarget sets, so the first step brings no
    // jump in tilt.
    pivot->setLocalRotation(iw::fromEuler({isSmoothFollow ? 10.0f : tiltAngle, 0, 0}));
    FixedPosition(0.2f);  // a lerp factor of 1: straight to the state's offsets
}

void CameraManager::onPhysicsStep() {
    if (!working || !pivot || !cameraTrans) return;
    // Comes before the following, so the rig doesn't glide in from its scene position.
    PlaceOnTarget();
    const float step = time().delta;
    // If the target goes away the last position is kept and the rig settles there.
    if (target) targetPosition = target->position() + targetPosOffset;
    // Chasing takes its heading from the target, so mouse look, holdCamera and the fog switch do
    // not apply in this mode.
    if (isSmoothFollow) {
        ChaseTarget(step);
        return;
    }
    CameraFollow(step);
    if (!holdCamera) HandleRotation(step);
    // Runs after following and rotation, so the collision rays start from the pivot's new pose.
    FixedPosition(step);
    CheckIfUnderWater();
}

void CameraManager::ChaseTarget(float step) {
    // Without a target the rig keeps its pose.
    if (!target) return;
    iw::Vec3 look = target->forward();
    // Flattened so that a pitching target doesn't tilt the rig. A target facing straight up or
    // down leaves a zero vector, which gives no heading, hence the world forward below.
    look.y = 0;
    look = iw::normalizeSafe(look);
    if (look == iw::Vec3(0)) look = iw::axis::forward;
    FixedPosition(step);
    pivot->setLocalRotation(iw::fromEuler({10, 0, 0}));
    transform().setPosition(target->position());
    // Closes a share of the remaining turn: a step of 0.02 seconds gives 0.02 * 5, or a tenth.
    transform().setRotation(iw::slerp(transform().rotation(), iw::lookRotation(look), step * 5));
}

void CameraManager::CameraFollow(float step) {
    transform().setPosition(iw::lerp(transform().position(), targetPosition, step * moveSpeed));
}

void CameraManager::HandleRotation(float step) {
    auto* input = world().service<iw::Input>();
    // The offsets join the raw input, so a kick from OnHit passes through the same smoothing and
    // speed as the mouse.
    x = (input ? input->axis("Mouse X") : 0) + offsetX;
    y = (input ? input->axis("Mouse Y") : 0) + offsetY;
    const float speed = isController ? turnSpeedController : turnSpeed;
    if (turnSmooth > 0) {
        smoothX = iw::smoothDamp(smoothX, x, smoothXvelocity, turnSmooth, step);
        smoothY = iw::smoothDamp(smoothY, y, smoothYvelocity, turnSmooth, step);
    } else {
        smoothX = x;
        smoothY = y;
    }
    lookAngle += smoothX * speed;
    // 360 and 0 are the same heading, so the reset drops just the excess, 2 degrees at 362.
    if (lookAngle > 360 || lookAngle < -360) lookAngle = 0;
    transform().setRotation(
        iw::slerp(transform().rotation(), iw::angleAxis(lookAngle, iw::axis::up), step * 5));
    tiltAngle -= smoothY * speed;
    // minAngle is stored with its sign reversed: the default's -5 and 60 keep the tilt between 5
    // and 60 degrees.
    tiltAngle = clampInOrder(tiltAngle, -activeState.minAngle, activeState.maxAngle);
    pivot->setLocalRotation(iw::fromEuler({tiltAngle, 0, 0}));
}

// Eases pivot offset, distance and field of view toward the active state, each taken from the
// default state when its own flag says so. A step of 0.2 makes the factor 1 and jumps there at
// once.
void CameraManager::FixedPosition(float step) {
    const CameraState& posFrom = activeState.useDefualtPosition ? defualtState : activeState;
    pivot->setLocalPosition(iw::lerp(pivot->localPosition(), posFrom.pivotPosition, step * 5));

    const float z = activeState.useDefualtCameraZ ? defualtState.cameraZ : activeState.cameraZ;
    // The wanted distance is also the fallback, so a clear view leaves it unchanged.
    const float actualZ = CameraCollision(z, z);
    iw::Vec3 holder = cameraTrans->localPosition();
    holder.z = iw::lerp(holder.z, actualZ, step * 5);
    cameraTrans->setLocalPosition(holder);

    float fov = activeState.useDefualtFov ? defualtState.cameraFov : activeState.cameraFov;
    // Keeps a state whose field of view is 0 from closing the camera's view completely.
    if (fov < 1) fov = 2;
    if (iw::Camera* cam = mainCamera()) cam->fieldOfView = iw::lerp(cam->fieldOfView, fov, step * 5);
}

// Returns the holder's local z, negative being behind the pivot. A ray straight back is tried
// first; the side probes follow when it hits nothing.
float CameraManager::CameraCollision(float targetZ, float actualZ) {
    auto* physics = world().service<iw::PhysicsWorld>();
    if (!physics) return actualZ;
    const auto mask = iw::LayerMask(ignoreLayers);
    const iw::Vec3 origin = pivot->position();
    const iw::Vec3 back = -pivot->forward();
    const float length = std::abs(targetZ);
    // Dividing by 1.5 keeps the camera in front of the obstacle: a hit 3 units away gives -2.
    if (auto hit = physics->raycast(origin, back, length, mask)) return -(hit->distance / 1.5f);

    const float stepLength = length * 0.25f;
    const iw::Vec3 right = cameraTrans->right();
    const iw::Vec3 up = cameraTrans->up();
    const iw::Vec3 sides[4] = {right, -right, up, -up};
    // Probes five points from the pivot to the full distance, each one unit to four sides. Later
    // hits overwrite earlier ones, so the furthest point with a hit decides: at length 4, hits at
    // 1 and 3 give -(3 / 1.5) = -2.
    for (int i = 0; i < 5; ++i) {
        const float along = float(i) * stepLength;
        const iw::Vec3 probe = origin + back * along;
        for (const iw::Vec3& side : sides)
            if (physics->raycast(probe, side, 1, mask)) actualZ = -(along / 1.5f);
    }
    return actualZ;
}

void CameraManager::CheckIfUnderWater() {
    auto* settings = world().service<iw::RenderSettings>();
    // The height is read from cameraTransform, a separate reference from cameraTrans; while it is
    // unset the fog stays as it is.
    if (!settings || !cameraTransform) return;
    settings->fogDensity = cameraTransform->position().y < underWaterValue ? 0.01f : 0.0015f;
}

float CameraManager::AdjustLineOffSite() {
    auto* physics = world().service<iw::PhysicsWorld>();
    if (!target || !cameraTrans || !physics) return activeState.cameraZ;
    const iw::Vec3 from = target->position() + iw::axis::up;
    const iw::Vec3 to = cameraTrans->position();
    const float distance = glm::length(to - from);
    if (physics->raycast(from, iw::normalizeSafe(to - from), distance + 1, iw::kAllLayers))
        return distance;
    return activeState.cameraZ;
}

// Fades the kicks that HandleRotation adds to the input. At 60 frames a second the factor is 0.2,
// so an offset of 5 drops to 4, then 3.2.
void CameraManager::HandleOffsets() {
    const float f = time().delta * 12;
    if (offsetX != 0) offsetX = iw::lerp(offsetX, 0.0f, f);
    if (offsetY != 0) offsetY = iw::lerp(offsetY, 0.0f, f);
}

// Replaces any kick still fading rather than adding to it. A positive value lowers the tilt angle,
// as upward mouse input does.
void CameraManager::OnHit(float vale) { offsetY = vale; }
