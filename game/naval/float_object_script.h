// Buoyancy: lifts a body toward the water's surface, more the deeper it sits within the depth
// band, and damps its vertical speed.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace iw {
class RigidBody;
}

class FLoatObjectScript : public iw::Component {
public:
    static constexpr const char* typeName = "FLoatObjectScript";
    static void describe(iw::TypeBuilder& t);

    float waterLevel = 0;         // world height of the surface
    float waterThreshold = 0.2f;  // depth band over which buoyancy grows to full
    float waterDensity = 0.125f;  // damping of vertical speed
    float downForce = 4;          // newtons pulling down while in the water
    float forceFactor = 0;
    iw::Vec3 floatForce{0};
    iw::Ref<iw::RigidBody> objectRigidBody;

    void onCreate() override;
    void onPhysicsStep() override;
};
