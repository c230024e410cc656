// Shakes an object around where it started: two noise generators per axis, a big slow sway
// and a small quick tremble.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace iw {
class Random;
}

// A smooth random signal in [-1, 1], sampled once a frame.
class Noise {
public:
    Noise() = default;
    Noise(float speed, iw::Random& random);
    float sample(float frameTime);

    iw::Vec2 seed{0};
    float speed = 0;
};

class CameraShake : public iw::Component {
public:
    static constexpr const char* typeName = "CameraShake";
    static void describe(iw::TypeBuilder& t);

    iw::Ref<iw::Transform> myTransform;
    iw::Vec3 initPos{0};
    float bigRadius = 3;
    float bigSpeed = 0.5f;
    float smallRadius = 0.5f;
    float smallSpeed = 2;
    Noise noiseBigX, noiseBigY, noiseSmallX, noiseSmallY;

    void onStart() override;
    void onUpdate() override;
};
