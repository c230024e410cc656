// A ball-and-socket joint with twist and swing limits (a cone twist), enough for ragdoll
// limbs: holds this object's body to the connected body, or to its place in the world when
// there is none. The joint's frame is taken from the two bodies' poses when it is first made.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace iw {

class RigidBody;
class PhysicsWorld;
namespace physics {
class Backend;
struct JointEntry;
}  // namespace physics

class CharacterJoint : public Component {
public:
    static constexpr const char* typeName = "CharacterJoint";
    static void describe(TypeBuilder& t);

    Ref<RigidBody> connectedBody;
    Vec3 anchor{0};             // in this object's local space
    Vec3 axis{1, 0, 0};         // twist axis, local
    Vec3 swingAxis{0, 1, 0};    // local
    float lowTwistLimit = -20;  // degrees; the twist range is symmetric, the wider side counts
    float highTwistLimit = 70;
    float swing1Limit = 40;        // degrees about swingAxis
    float swing2Limit = 40;        // degrees about the third axis
    bool enableCollision = false;  // whether the two bodies collide with each other

    // True while the joint holds two simulated bodies (or one to the world).
    bool isConnected() const;

    void onEnable() override;
    void onDisable() override;

private:
    friend class physics::Backend;
    friend class PhysicsWorld;
    PhysicsWorld* physics = nullptr;
    physics::JointEntry* entry = nullptr;
};

}  // namespace iw
