// The game's math on GLM. World axes: X right, Y up, Z forward (left-handed). A positive
// rotation about Y turns right, about X tips the nose down; Euler angles (degrees) apply Z,
// then X, then Y. Every helper the game relies on is a tested function here.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <string>

namespace iw {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
    static Color red() { return {1, 0, 0, 1}; }
    static Color white() { return {1, 1, 1, 1}; }
};

constexpr float kEpsilon = 1e-5f;

namespace axis {
constexpr Vec3 right{1, 0, 0};
constexpr Vec3 up{0, 1, 0};
constexpr Vec3 forward{0, 0, 1};
}  // namespace axis

inline Quat identity() { return Quat(1, 0, 0, 0); }

// A vector shorter than 1e-5 normalises to zero.
Vec3 normalizeSafe(Vec3 v);
float clamp01(float t);
float lerp(float a, float b, float t);  // t clamped to [0, 1]
Vec3 lerp(Vec3 a, Vec3 b, float t);
Quat lerp(Quat a, Quat b, float t);     // normalised quaternion blend
Quat slerp(Quat a, Quat b, float t);
float angleBetween(Vec3 a, Vec3 b);     // degrees, 0 to 180
float signOf(float v);                  // sign of 0 is +1
float moveTowards(float current, float target, float maxDelta);
Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta);
float repeat(float t, float length);
float deltaAngle(float current, float target);  // shortest signed difference in degrees
float moveTowardsAngle(float current, float target, float maxDelta);

Quat fromEuler(Vec3 degrees);   // Z, then X, then Y
Vec3 toEuler(Quat q);           // each angle in [0, 360)
Quat angleAxis(float degrees, Vec3 axis);
// A zero forward keeps the identity; an up parallel to forward picks another up.
Quat lookRotation(Vec3 forward, Vec3 up = axis::up);
Quat fromToRotation(Vec3 from, Vec3 to);

// The critically damped spring: moves current toward target within about smoothTime seconds.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt,
                 float maxSpeed = 1e30f);
Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float dt,
                float maxSpeed = 1e30f);
float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt);
// An animation parameter moving toward its target with a damping time over one step.
float dampTowards(float current, float target, float dampTime, float dt);

std::string twoDigitClock(int totalSeconds);  // 90 -> "01:30"

}  // namespace iw
