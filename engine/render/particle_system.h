// A particle effect simulated on the CPU every frame: particles leave an emitter shape with a
// start speed, lifetime, size and colour, at a rate over time and in bursts, fall with a
// share of gravity and fade over their lifetime. The particles live in a pool of fixed
// capacity, so a running effect allocates nothing; a renderer draws `particles()` as
// billboards, in the space `simulationToWorld()` maps from.
#pragma once

#include "engine/core/component.h"
#include "engine/render/material.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace iw {

enum class ParticleSpace { Local, World };
enum class EmitterShape { Point, Cone, Sphere };
enum class ParticleRenderMode { Billboard, Stretched };
enum class StopBehavior { StopEmitting, StopEmittingAndClear };

template <>
struct EnumNames<ParticleSpace> {
    static constexpr const char* names[] = {"Local", "World"};
};
template <>
struct EnumNames<EmitterShape> {
    static constexpr const char* names[] = {"Point", "Cone", "Sphere"};
};
template <>
struct EnumNames<ParticleRenderMode> {
    static constexpr const char* names[] = {"Billboard", "Stretched"};
};

// A number of particles emitted at a time of each cycle, repeated `cycles` times.
struct ParticleBurst {
    static void describeRecord(RecordBuilder<ParticleBurst>& r);
    float time = 0;  // seconds into the cycle
    int count = 30;
    int cycles = 1;
    float interval = 0.01f;  // seconds between the repeats
};

struct Particle {
    Vec3 position{0};  // in the simulation space
    Vec3 velocity{0};
    Color color;
    float size = 1;
    float age = 0;  // seconds
    float lifetime = 1;
};

class ParticleSystem : public Component {
public:
    static constexpr const char* typeName = "ParticleSystem";
    static void describe(TypeBuilder& t);

    float duration = 5;  // seconds of one cycle
    bool looping = true;
    float startDelay = 0;     // seconds after play before the first emission
    bool playOnAwake = true;  // plays whenever it is enabled
    float startLifetime = 5;  // seconds
    float startSpeed = 5;     // world units per second
    float startSize = 1;
    Color startColor = Color::white();
    float gravityModifier = 0;  // share of the standard gravity, 9.81 downward
    ParticleSpace simulationSpace = ParticleSpace::Local;
    int maxParticles = 1000;
    bool useUnscaledTime = false;
    int randomSeed = 0;

    float rateOverTime = 10;  // particles per second
    std::vector<ParticleBurst> bursts;

    EmitterShape shape = EmitterShape::Cone;
    float shapeAngle = 25;  // degrees from the cone's axis (+z)
    float shapeRadius = 1;  // radius of the cone's base or of the sphere

    bool colorOverLifetime = false;
    Color endColor{1, 1, 1, 0};  // multiplies the start colour at the end of a life
    float endSizeScale = 1;      // the size at the end of a life, as a share of the start

    AssetRef<Material> sharedMaterial;
    ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
    float lengthScale = 2;  // stretched particles: length per unit of speed

    // Playing, stopping, pausing and clearing reach the systems on child objects too, as
    // an effect is often a small tree of systems. Play on a playing system carries on, on a
    // paused one resumes, and otherwise starts a new cycle; play on an inactive or disabled
    // system does nothing.
    void play(bool withChildren = true);
    void stop(bool withChildren = true, StopBehavior behavior = StopBehavior::StopEmitting);
    void pause(bool withChildren = true);
    void clear(bool withChildren = true);
    // Emits particles at once, playing or not.
    void emit(int count);

    bool isPlaying() const { return state == State::Playing; }
    bool isPaused() const { return state == State::Paused; }
    bool isStopped() const { return state == State::Stopped; }
    bool isEmitting() const { return state == State::Playing && emitting; }
    bool isAlive() const { return isPlaying() || !pool.empty(); }
    float playbackTime() const { return cycleTime; }  // seconds into the current cycle

    // For a constant lifetime (or speed) the multiplier is the constant itself, as in
    // common engines: setting it to d / speed makes particles die d units away.
    float startLifetimeMultiplier() const { return startLifetime; }
    void setStartLifetimeMultiplier(float m) { startLifetime = m; }
    float startSpeedMultiplier() const { return startSpeed; }
    void setStartSpeedMultiplier(float m) { startSpeed = m; }

    int particleCount() const { return int(pool.size()); }
    std::span<const Particle> particles() const { return pool; }
    Mat4 simulationToWorld() const;
    Material& material();
    const Material* drawnMaterial() const;

    // Advances the simulation. The frame does this after every update, so an effect played or
    // moved in an update emits in the same frame, from where it was put.
    void simulate(float seconds);

    void onEnable() override;
    void onDisable() override;
    void onLateUpdate() override;

private:
    enum class State { Stopped, Playing, Paused };

    template <class F>
    void forTree(bool withChildren, F&& fn);
    void ageParticles(float dt);
    void emitOver(float dt);
    // Emits the rate's and the bursts' particles of the cycle time span [t0, t1); `after` is
    // the time still to simulate after t1 in this step, which the new particles age by.
    void emitSpan(float t0, float t1, float after);
    void spawn(float age);
    void shade(Particle& p) const;
    Vec3 gravity() const;
    float random01();

    State state = State::Stopped;
    bool emitting = false;
    float cycleTime = 0;
    float delayLeft = 0;
    float emitCarry = 0;
    uint32_t rng = 1;
    uint32_t playCount = 0;
    std::vector<int> burstsFired;  // repeats of each burst fired in this cycle
    std::vector<Particle> pool;
    std::shared_ptr<Material> own;
    int32_t liveSlot = -1;
};

}  // namespace iw
