#include "engine/services/random.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/noise.hpp>

namespace iw {

Random::Random(std::uint64_t seed, std::uint64_t stream) { reseed(seed, stream); }

// The seeding of the reference PCG32, so its published sequences check this one.
void Random::reseed(std::uint64_t seed, std::uint64_t stream) {
    state = 0;
    increment = (stream << 1u) | 1u;
    next();
    state += seed;
    next();
}

std::uint32_t Random::next() {
    std::uint64_t old = state;
    state = old * 6364136223846793005ULL + increment;
    auto shifted = std::uint32_t(((old >> 18u) ^ old) >> 27u);
    auto rotation = std::uint32_t(old >> 59u);
    return (shifted >> rotation) | (shifted << ((0u - rotation) & 31u));
}

float Random::value() { return float(double(next()) / 4294967295.0); }

float Random::range(float min, float max) {
    double picked = min + (double(max) - min) * (double(next()) / 4294967295.0);
    return std::clamp(float(picked), std::min(min, max), std::max(min, max));
}

// Rejection keeps every value equally likely: draws below 2^32 mod span are thrown away.
int Random::range(int min, int max) {
    if (max <= min) return min;
    auto span = std::uint32_t(std::int64_t(max) - min);
    std::uint32_t threshold = (0u - span) % span;
    for (;;) {
        std::uint32_t draw = next();
        if (draw >= threshold) return int(std::int64_t(min) + draw % span);
    }
}

glm::vec3 Random::insideUnitSphere() {
    for (;;) {
        glm::vec3 point(range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f));
        if (glm::dot(point, point) <= 1.0f) return point;
    }
}

glm::vec3 Random::onUnitSphere() {
    for (;;) {
        glm::vec3 point = insideUnitSphere();
        float lengthSquared = glm::dot(point, point);
        if (lengthSquared > 1e-6f) return point / std::sqrt(lengthSquared);
    }
}

glm::vec2 Random::onUnitCircle() {
    float angle = range(0.0f, glm::two_pi<float>());
    return {std::cos(angle), std::sin(angle)};
}

// glm's classic noise lies in about [-1, 1]; the clamp keeps its rare overshoot in range.
float perlinNoise(glm::vec2 at) {
    return std::clamp(glm::perlin(at) * 0.5f + 0.5f, 0.0f, 1.0f);
}

}  // namespace iw
