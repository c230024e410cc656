/*
 * Moves an object around its starting position with four separate noise signals, a big and a small
 * one for each of x and y. The start stores the centre and seeds the generators; each update then
 * samples them and writes centre plus sway, so the shake does not add up into a drift.
 */
#include "game/player/camera_shake.h"

#include "engine/core/world.h"
#include "engine/services/random.h"

Noise::Noise(float speed, iw::Random& random) : seed(random.value(), random.value()), speed(speed) {}

float Noise::sample(float frameTime) {
    seed += iw::Vec2(1, 1) * speed * frameTime;
    return 2 * iw::perlinNoise(seed) - 1;
}

void CameraShake::describe(iw::TypeBuilder& t) {
    t.field("bigRadius", &CameraShake::bigRadius)
        .field("bigSpeed", &CameraShake::bigSpeed)
        .field("smallRadius", &CameraShake::smallRadius)
        .field("smallSpeed", &CameraShake::smallSpeed);
}

void CameraShake::onStart() {
    myTransform = &transform();
    initPos = transform().position();
    iw::Random fallback;
    iw::Random* random = world().service<iw::Random>();
    iw::Random& r = random ? *random : fallback;
    // Each generator keeps its own copy of the speed, so a later change to bigSpeed or smallSpeed
    // does nothing, while the radii are read every frame.
    noiseBigX = Noise(bigSpeed, r);
    noiseBigY = Noise(bigSpeed, r);
    noiseSmallX = Noise(smallSpeed, r);
    noiseSmallY = Noise(smallSpeed, r);
}

void CameraShake::onUpdate() {
    const float dt = time().delta;
    const float bigX = noiseBigX.sample(dt);
    const float smallX = noiseSmallX.sample(dt);
    const float bigY = noiseBigY.sample(dt);
    const float smallY = noiseSmallY.sample(dt);
    transform().setPosition(initPos + iw::Vec3(bigX * bigRadius + smallX * smallRadius,
                                               bigY * bigRadius + smallY * smallRadius, 0));
}
