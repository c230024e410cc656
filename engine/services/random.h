// Seeded random numbers for the game (spreads of cannon shots, target picks, camera-shake
// seeds, the exit dialog's promoted app) and 2D Perlin noise. One seed gives one sequence on
// every machine: the generator (PCG32) and every mapping to a range are our own.
#pragma once

#include "engine/core/service.h"

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace iw {

class Random : public Service {
public:
    static constexpr std::uint64_t defaultStream = 54;

    explicit Random(std::uint64_t seed = 1, std::uint64_t stream = defaultStream);
    // Starts the sequence of `seed` again from its beginning.
    void reseed(std::uint64_t seed, std::uint64_t stream = defaultStream);

    std::uint32_t next();  // 32 random bits
    float value();         // in [0, 1], both ends included
    // In [min, max], both ends included; the order of the bounds does not matter.
    float range(float min, float max);
    // In [min, max): max is never returned; min when max <= min.
    int range(int min, int max);
    glm::vec3 insideUnitSphere();  // length <= 1
    glm::vec3 onUnitSphere();      // length 1
    glm::vec2 onUnitCircle();      // length 1

private:
    std::uint64_t state = 0;
    std::uint64_t increment = 0;
};

// 2D Perlin noise in [0, 1]; a point always gives the same value, and nearby points give
// nearby values.
float perlinNoise(glm::vec2 at);

}  // namespace iw
