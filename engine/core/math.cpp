/*
 * Implements vector, angle, rotation and smoothing helpers, with guards for zero vectors, opposite
 * directions and rounding errors. Interpolation clamps its factor, so it does not extrapolate. The
 * angle helpers work in degrees and build on repeat and deltaAngle, then reuse the plain scalar
 * versions. The springs keep no state: the caller holds velocity and passes it back on the next
 * step.
 */
#include "engine/core/math.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace iw {

Vec3 normalizeSafe(Vec3 v) {
    float len = glm::length(v);
    return len < kEpsilon ? Vec3(0) : v / len;
}

float clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }
float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * clamp01(t); }

Quat lerp(Quat a, Quat b, float t) {
    t = clamp01(t);
    // q and -q are the same rotation; flipping one makes the blend take the shorter way round.
    if (glm::dot(a, b) < 0) b = -b;
    return glm::normalize(a * (1 - t) + b * t);
}

Quat slerp(Quat a, Quat b, float t) { return glm::normalize(glm::slerp(a, b, clamp01(t))); }

float angleBetween(Vec3 a, Vec3 b) {
    float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denom < 1e-15f) return 0;
    // Rounding can push the cosine just past 1, where acos gives NaN.
    float c = std::clamp(glm::dot(a, b) / denom, -1.0f, 1.0f);
    return glm::degrees(std::acos(c));
}

float signOf(float v) { return v >= 0 ? 1.0f : -1.0f; }

float moveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + signOf(target - current) * maxDelta;
}

Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta) {
    Vec3 d = target - current;
    float dist = glm::length(d);
    // The zero test matters for a negative maxDelta, which would otherwise lead to a division by
    // zero.
    if (dist <= maxDelta || dist == 0) return target;
    return current + d / dist * maxDelta;
}

float repeat(float t, float length) {
    // floor makes negative input wrap upwards: -30 with length 360 gives 330. The clamp absorbs
    // rounding, so the result can equal length.
    return std::clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float deltaAngle(float current, float target) {
    // From 350 to 10 the difference of -340 wraps to 20; from 10 to 350 it is 340, returned as
    // -20.
    float d = repeat(target - current, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
}

float moveTowardsAngle(float current, float target, float maxDelta) {
    float d = deltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) return target;
    // The result is not wrapped: 350 towards 10 by at most 15 gives 365.
    return moveTowards(current, current + d, maxDelta);
}

Quat angleAxis(float degrees, Vec3 axis) {
    return glm::angleAxis(glm::radians(degrees), normalizeSafe(axis));
}

Quat fromEuler(Vec3 d) {
    return angleAxis(d.y, axis::up) * angleAxis(d.x, axis::right) * angleAxis(d.z, axis::forward);
}

static float wrap360(float deg) {
    float w = std::fmod(deg, 360.0f);
    if (w < 0) w += 360.0f;
    return w >= 360.0f - 1e-4f ? 0.0f : w;
}

Vec3 toEuler(Quat q) {
    Vec3 f = q * axis::forward, r = q * axis::right, u = q * axis::up;
    float sx = std::clamp(-f.y, -1.0f, 1.0f);
    float x = std::asin(sx), y, z;
    if (std::abs(sx) > 0.99999f) {
        // Looking straight up or down: roll folds into yaw.
        z = 0;
        // With z at 0, right is (cos y, 0, -sin y), which still yields the yaw when forward has
        // almost no horizontal part.
        y = std::atan2(-r.z, r.x);
    } else {
        y = std::atan2(f.x, f.z);
        z = std::atan2(r.y, u.y);
    }
    return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

Quat lookRotation(Vec3 forward, Vec3 up) {
    Vec3 z = normalizeSafe(forward);
    if (z == Vec3(0)) return identity();
    Vec3 x = glm::cross(up, z);
    if (glm::length(x) < kEpsilon) {
        // Up is parallel to forward: any perpendicular axis serves as right.
        x = glm::cross(std::abs(z.y) < 0.9f ? axis::up : axis::forward, z);
    }
    x = glm::normalize(x);
    Vec3 y = glm::cross(z, x);
    glm::mat3 m(x, y, z);
    return glm::normalize(glm::quat_cast(m));
}

Quat fromToRotation(Vec3 from, Vec3 to) {
    Vec3 a = normalizeSafe(from), b = normalizeSafe(to);
    if (a == Vec3(0) || b == Vec3(0)) return identity();
    float d = glm::dot(a, b);
    if (d < -0.999999f) {
        // Opposite directions: half a turn about any axis perpendicular to both.
        Vec3 perp = glm::cross(axis::right, a);
        if (glm::length(perp) < kEpsilon) perp = glm::cross(axis::up, a);
        return glm::angleAxis(glm::pi<float>(), glm::normalize(perp));
    }
    Vec3 c = glm::cross(a, b);
    // Adding 1 to the cosine halves the angle once normalised: at 90 degrees, w = 1 and a cross
    // product of length 1 give w = 0.707, the cosine of 45. Near d = -1 the sum would vanish,
    // hence the branch above.
    return glm::normalize(Quat(1 + d, c.x, c.y, c.z));
}

// For current 0, target 10, velocity 0, smoothTime 1 and dt 0.5, x is 1 and decay about 0.368, so
// the result is about 2.63 and velocity about 7.37.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float dt,
                 float maxSpeed) {
    if (dt <= 0) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float goal = target;
    float maxChange = maxSpeed * smoothTime;
    // Limits speed by pulling the target nearer; goal keeps the real one for the overshoot test.
    change = std::clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // Never overshoot the goal.
    if ((goal - current > 0) == (out > goal)) {
        out = goal;
        velocity = (out - goal) / dt;
    }
    return out;
}

Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float dt,
                float maxSpeed) {
    Vec3 out;
    for (int i = 0; i < 3; ++i)
        out[i] = smoothDamp(current[i], target[i], velocity[i], smoothTime, dt, maxSpeed);
    return out;
}

float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt) {
    return smoothDamp(current, current + deltaAngle(current, target), velocity, smoothTime, dt);
}

float dampTowards(float current, float target, float dampTime, float dt) {
    if (dampTime <= 0) return target;
    // The fraction stays below 1 however long the step: a dt equal to dampTime covers half the
    // distance.
    return current + (target - current) * (dt / (dampTime + dt));
}

std::string twoDigitClock(int totalSeconds) {
    char buf[32];
    // Two digits are a minimum: 6000 seconds print as 100:00.
    std::snprintf(buf, sizeof buf, "%02d:%02d", totalSeconds / 60, totalSeconds % 60);
    return buf;
}

}  // namespace iw
