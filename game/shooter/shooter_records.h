// What the soldier on foot wants to do and can do: the state flags and movement values the
// input handler fills for the states manager, the states the manager can be in, and the
// speeds asset shared by every soldier.
#pragma once

#include "engine/core/math.h"
#include "engine/core/reflection.h"

namespace MTP {

// One soldier's flags; every one starts false.
struct ControllerStates {
    bool onGround = false;
    bool isShooting = false;
    bool isAiming = false;
    bool isCrouching = false;
    bool isRunning = false;
    bool isDead = false;
    bool isOnWater = false;
    bool isUnderwater = false;
};

// One soldier's movement values; all start at zero.
struct InputVariables {
    float horizontal = 0;  // -1 to 1
    float vertical = 0;    // -1 to 1
    float moveAmount = 0;  // 0 to 1
    iw::Vec3 moveDirection{0};    // horizontal, unit length or zero
    iw::Vec3 rotateDirection{0};
    iw::Vec3 aimPosition{0};      // world point the soldier aims and looks at
};

enum class CharStates { normal = 0, onAir = 1, cover = 2, Vaulting = 3, swimming = 4 };

// The speeds of a soldier, a shared data asset ("data/shooter/soldier_stats.json").
struct ControllerStats {
    static const char* assetKind() { return "MTP.ControllerStats"; }
    static void describeRecord(iw::RecordBuilder<ControllerStats>& r);

    float moveSpeed = 0;    // units per second; walking and swimming
    float runSpeed = 0;     // units per second
    float aimSpeed = 0;     // units per second; aiming or crouching
    float crouchSpeed = 0;  // kept in the asset; crouching moves at aimSpeed
    float rotateSpeed = 0;  // fraction of the remaining turn per second
};

}  // namespace MTP

template <>
struct iw::EnumNames<MTP::CharStates> {
    static constexpr const char* names[] = {"normal", "onAir", "cover", "Vaulting", "swimming"};
};
