// The follow camera of every form: a rig that follows the target and turns (yaw), a pivot that
// tilts (pitch) and sits at a per-state offset, a holder that sets the camera's distance, and
// the main camera below it. Named states give tilt limits, offset, distance and field of view.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics_world.h"

#include <string>
#include <vector>

namespace iw {
class Camera;
}

struct CameraState {
    static void describeRecord(iw::RecordBuilder<CameraState>& r);

    std::string id;
    float minAngle = 0;  // degrees; the tilt may not go below -minAngle
    float maxAngle = 0;  // degrees
    bool useDefualtPosition = false;
    iw::Vec3 pivotPosition{0};
    bool useDefualtCameraZ = false;
    float cameraZ = 0;  // negative: behind the pivot
    bool useDefualtFov = false;
    float cameraFov = 0;  // degrees
};

class CameraManager : public iw::Component {
public:
    static constexpr const char* typeName = "CameraManager";
    static void describe(iw::TypeBuilder& t);

    // The last camera created; empty once it is destroyed.
    static inline iw::Ref<CameraManager> singelton;

    bool holdCamera = false;
    bool addDefualtAsNormal = false;
    iw::Ref<iw::Transform> target;
    std::string activeStateID;
    float moveSpeed = 5;  // follow factor per second
    float turnSpeed = 1.5f;  // degrees per unit of turn input
    float turnSpeedController = 5.5f;
    float turnSmooth = 0.1f;  // seconds; 0 or less turns smoothing off
    bool isController = false;
    bool isSmoothFollow = false;
    bool lockCursor = false;
    iw::Ref<iw::Transform> pivot;
    iw::Ref<iw::Transform> cameraTrans;
    int ignoreLayers = 0;  // layer mask of what blocks the camera
    iw::Vec3 targetPosition{0};
    iw::Vec3 targetPosOffset{0};
    float x = 0, y = 0;
    float lookAngle = 0;  // degrees
    float tiltAngle = 0;  // degrees
    float offsetY = 0, offsetX = 0;
    float smoothX = 0, smoothY = 0;
    float smoothXvelocity = 0, smoothYvelocity = 0;
    std::vector<CameraState> cameraStates;
    CameraState activeState;
    CameraState defualtState;
    iw::Ref<iw::Transform> cameraTransform;
    float underWaterValue = 4;
    float aboveWaterValue = 5;

    void onCreate() override;
    void onStart() override;
    void onPhysicsStep() override;
    void onLateUpdate() override;

    void ChangeState(const std::string& id);
    void ChangeState(const std::string& id, bool doSmoothCam);
    void ChangeState(const std::string& id, bool doSmoothCam, bool iscontroller);
    const CameraState* GetState(const std::string& id) const;
    float AdjustLineOffSite();
    void HandleOffsets();
    void OnHit(float vale);
    // Where the ray-cast collision test wants the holder: the target distance, or nearer.
    float CameraCollision(float targetZ, float actualZ);
    // The rig's forward direction, which the forms aim and fire along.
    iw::Vec3 forward() const;

private:
    iw::Camera* mainCamera() const;
    void CameraFollow(float step);
    void HandleRotation(float step);
    void FixedPosition(float step);
    void CheckIfUnderWater();
    void ChaseTarget(float step);
    // The first time it has a target it jumps into place, so the first frames (paused behind
    // the mission panel too) show the player's form instead of the sea at the world's origin.
    void PlaceOnTarget();
    bool working = false;  // false without a main camera
    bool placed = false;
};
