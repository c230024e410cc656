// A rigid body: makes its object move under gravity, forces and collisions, or, when
// kinematic, move only as its transform is moved and push dynamic bodies on its way.
// Its colliders are those on its object and on children without a nearer body.
//
// Drag: each physics step the velocity (with the velocity changes and impulses given since
// the last step) is divided by (1 + drag * step); then gravity and forces of the step are
// added. A body pushed by a velocity change dv every step thus settles at dv / (drag * step).
// Angular drag works the same way on the angular velocity, which is also capped at
// maxAngularVelocity.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace iw {

class PhysicsWorld;
namespace physics {
class Backend;
struct BodyEntry;
}  // namespace physics

enum class ForceMode {
    Force,           // newtons, spread over the next step
    Acceleration,    // metres per second squared over the next step, mass ignored
    Impulse,         // newton seconds, at once
    VelocityChange,  // metres per second, at once, mass ignored
};

// Axes on which a body may not move or turn, in world axes.
struct Constraints {
    bool freezePositionX = false;
    bool freezePositionY = false;
    bool freezePositionZ = false;
    bool freezeRotationX = false;
    bool freezeRotationY = false;
    bool freezeRotationZ = false;

    static void describeRecord(RecordBuilder<Constraints>& r);
    static Constraints none() { return {}; }
    static Constraints freezeRotation() { return {false, false, false, true, true, true}; }
    static Constraints freezeAll() { return {true, true, true, true, true, true}; }
    bool operator==(const Constraints&) const = default;
};

class RigidBody : public Component {
public:
    static constexpr const char* typeName = "RigidBody";
    static void describe(TypeBuilder& t);

    float mass = 1;             // kilograms
    float drag = 0;             // per second, see above
    float angularDrag = 0.05f;  // per second
    bool useGravity = true;
    bool isKinematic = false;
    Constraints constraints;
    float maxAngularVelocity = 7;  // radians per second

    Vec3 velocity() const;  // metres per second
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const;  // radians per second, world axes
    void setAngularVelocity(Vec3 w);
    // Velocity of the body's material at a world point.
    Vec3 pointVelocity(Vec3 worldPoint) const;

    // The body's pose: its object's position and rotation as the simulation has them.
    Vec3 position() const;
    Quat rotation() const;

    // Centre of mass, by default the volume centre of the body's solid colliders.
    Vec3 centerOfMass() const;  // in the object's local axes, unscaled
    void setCenterOfMass(Vec3 local);
    Vec3 worldCenterOfMass() const;
    void setWorldCenterOfMass(Vec3 world);
    void resetCenterOfMass();

    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

    // Kinematic bodies reach the pose at the next step, pushing what is in the way; a
    // dynamic body is placed there at the next step.
    void movePosition(Vec3 position);
    void moveRotation(Quat rotation);

    void sleep();
    void wakeUp();
    bool isSleeping() const;

    void onEnable() override;
    void onDisable() override;

private:
    friend class physics::Backend;
    friend class PhysicsWorld;

    // Built and up to date with the fields; false without a physics world.
    bool ready() const;

    // Next to the fields, as physics compares them with what it applied every step.
    Vec3 comLocal{0};
    bool comSet = false;
    PhysicsWorld* physics = nullptr;
    physics::BodyEntry* entry = nullptr;
    // Used while no physics world simulates this body.
    Vec3 looseVelocity{0};
    Vec3 looseAngularVelocity{0};
};

}  // namespace iw
