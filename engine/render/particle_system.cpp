/*
 * Runs the particle effect one step at a time: simulate ages the pool, then emitOver cuts the step
 * into spans of cycle time, and emitSpan turns each span into births from the rate and the bursts.
 * Every birth goes through spawn with the age the particle has already reached by the end of the
 * step, so the result depends little on the frame rate. The state says whether the system runs,
 * while a separate flag says whether it still emits, so a finished cycle can let its last
 * particles die.
 */
#include "engine/render/particle_system.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/colors.h"
#include "engine/render/render_scene.h"
#include "engine/render/renderer.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace iw {

namespace {
constexpr float kGravity = 9.81f;
constexpr float kShortestCycle = 1e-3f;  // seconds; a zero duration would never advance
// With the shortest cycle of 1 ms, a step covers at most about one second of cycles; time left
// after that is dropped.
constexpr int kMostCyclesPerStep = 1000;
// Frame times summed in floats fall a hair short of round numbers: thirty frames of 1/60 s
// make 0.49999 s. This much of a particle, or of a second, counts as whole.
constexpr float kSlack = 1e-4f;
}  // namespace

void ParticleBurst::describeRecord(RecordBuilder<ParticleBurst>& r) {
    r.field("time", &ParticleBurst::time)
        .field("count", &ParticleBurst::count)
        .field("cycles", &ParticleBurst::cycles)
        .field("interval", &ParticleBurst::interval);
}

void ParticleSystem::describe(TypeBuilder& t) {
    using P = ParticleSystem;
    t.field("duration", &P::duration)
        .field("looping", &P::looping)
        .field("startDelay", &P::startDelay)
        .field("playOnAwake", &P::playOnAwake)
        .field("startLifetime", &P::startLifetime)
        .field("startSpeed", &P::startSpeed)
        .field("startSize", &P::startSize)
        .field("startColor", &P::startColor)
        .field("gravityModifier", &P::gravityModifier)
        .field("simulationSpace", &P::simulationSpace)
        .field("maxParticles", &P::maxParticles)
        .field("useUnscaledTime", &P::useUnscaledTime)
        .field("randomSeed", &P::randomSeed)
        .field("rateOverTime", &P::rateOverTime)
        .field("bursts", &P::bursts)
        .field("shape", &P::shape)
        .field("shapeAngle", &P::shapeAngle)
        .field("shapeRadius", &P::shapeRadius)
        .field("colorOverLifetime", &P::colorOverLifetime)
        .field("endColor", &P::endColor)
        .field("endSizeScale", &P::endSizeScale)
        .field("material", &P::sharedMaterial)
        .field("renderMode", &P::renderMode)
        .field("lengthScale", &P::lengthScale);
}

template <class F>
void ParticleSystem::forTree(bool withChildren, F&& fn) {
    fn(*this);
    if (!withChildren) return;
    // Depth first through child objects, without building a list: this runs on every shot.
    auto visit = [&fn](auto& self, const SceneObject& o) -> void {
        for (SceneObject* child : o.children()) {
            if (auto* ps = child->getComponent<ParticleSystem>()) fn(*ps);
            self(self, *child);
        }
    };
    // The walk passes through children that have no particle system, so systems deeper down are
    // reached as well.
    visit(visit, object());
}

void ParticleSystem::play(bool withChildren) {
    forTree(withChildren, [](ParticleSystem& ps) {
        // A system that no longer loops stays Playing until its last particle dies, so play does
        // nothing during that time.
        if (!ps.isActiveAndEnabled() || ps.state == State::Playing) return;
        if (ps.state == State::Paused) {
            ps.state = State::Playing;
            return;
        }
        // The pool is not emptied: particles left from an earlier run live on beside the new ones.
        ps.state = State::Playing;
        ps.emitting = true;
        ps.cycleTime = 0;
        ps.delayLeft = std::max(ps.startDelay, 0.0f);
        ps.emitCarry = 0;
        ps.burstsFired.assign(ps.bursts.size(), 0);
        ++ps.playCount;
        // Each play of each seed gives its own, repeatable stream.
        ps.rng = (uint32_t(ps.randomSeed) * 2654435761u) ^ (ps.playCount * 40503u) ^ 0x9e3779b9u;
        // A xorshift generator never leaves zero, so a seed that mixes to 0 is replaced.
        if (ps.rng == 0) ps.rng = 1;
    });
}

void ParticleSystem::stop(bool withChildren, StopBehavior behavior) {
    forTree(withChildren, [behavior](ParticleSystem& ps) {
        // Only the paused state holds back simulate, so particles left after a plain stop keep
        // moving and ageing.
        ps.state = State::Stopped;
        ps.emitting = false;
        if (behavior == StopBehavior::StopEmittingAndClear) ps.pool.clear();
    });
}

void ParticleSystem::pause(bool withChildren) {
    forTree(withChildren, [](ParticleSystem& ps) {
        if (ps.state == State::Playing) ps.state = State::Paused;
    });
}

void ParticleSystem::clear(bool withChildren) {
    forTree(withChildren, [](ParticleSystem& ps) { ps.pool.clear(); });
}

void ParticleSystem::emit(int count) {
    for (int i = 0; i < count; ++i) spawn(0);
}

Mat4 ParticleSystem::simulationToWorld() const {
    return simulationSpace == ParticleSpace::World ? Mat4(1) : transform().localToWorld();
}

Material& ParticleSystem::material() { return ownMaterial(own, sharedMaterial.get()); }

const Material* ParticleSystem::drawnMaterial() const {
    return own ? own.get() : sharedMaterial.get();
}

void ParticleSystem::onEnable() {
    RenderScene::of(world()).particleSystems.add(*this, liveSlot);
    // Only this system starts; systems on children follow their own playOnAwake when they are
    // enabled.
    if (playOnAwake) play(false);
}

void ParticleSystem::onDisable() {
    RenderScene::of(world()).particleSystems.remove(liveSlot);
    state = State::Stopped;
    emitting = false;
    pool.clear();
}

void ParticleSystem::onLateUpdate() {
    simulate(useUnscaledTime ? time().unscaledDelta : time().delta);
}

void ParticleSystem::simulate(float seconds) {
    if (state == State::Paused || seconds <= 0) return;
    // Ageing comes before emission because new particles are born with their share of this step
    // already counted; the other order would age them twice.
    ageParticles(seconds);
    if (isEmitting()) emitOver(seconds);
    // A cycle that does not loop ends the system once its last particle has died.
    if (state == State::Playing && !emitting && pool.empty()) state = State::Stopped;
}

void ParticleSystem::ageParticles(float dt) {
    Vec3 g = gravity();
    for (size_t i = 0; i < pool.size();) {
        Particle& p = pool[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap and i stays put, so the moved one is aged in this
            // step too. The pool therefore has no lasting order.
            p = pool.back();
            pool.pop_back();
            continue;
        }
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        shade(p);
        ++i;
    }
}

void ParticleSystem::emitOver(float dt) {
    // The delay uses up the start of the step and the rest still emits: 0.01 s of delay in a 0.016
    // s step leaves 0.006 s.
    if (delayLeft > 0) {
        float wait = std::min(delayLeft, dt);
        delayLeft -= wait;
        dt -= wait;
    }
    float cycle = std::max(duration, kShortestCycle);
    for (int n = 0; dt > 0 && emitting && n < kMostCyclesPerStep; ++n) {
        float t0 = cycleTime, t1 = t0 + dt;
        // An end within the slack snaps to the cycle's end, so rounding leaves no sliver of a
        // cycle for the next step.
        if (t1 + kSlack >= cycle) t1 = cycle;
        dt = std::max(dt - (t1 - t0), 0.0f);
        // With a cycle of 1 s, a cycle time of 0.9 and a step of 0.25, this emits [0.9, 1) with
        // 0.15 s still to come, then [0, 0.15) with none.
        emitSpan(t0, t1, dt);
        cycleTime = t1;
        if (cycleTime < cycle) break;
        if (!looping) {
            emitting = false;
            break;
        }
        cycleTime = 0;
        std::fill(burstsFired.begin(), burstsFired.end(), 0);
    }
}

void ParticleSystem::emitSpan(float t0, float t1, float after) {
    float span = t1 - t0;
    emitCarry += std::max(rateOverTime, 0.0f) * span;
    // The fraction carries over between spans: a rate of 10 at 60 frames a second adds about 0.167
    // a frame, so one particle leaves every sixth frame. The slack may count a particle slightly
    // early; the carry then goes just below zero and evens it out.
    int count = int(emitCarry + kSlack);
    emitCarry -= float(count);
    // Spread evenly over the span: each particle has aged since its own moment of birth.
    for (int k = 0; k < count; ++k) spawn(after + span * (1 - (float(k) + 0.5f) / float(count)));
    // Bursts can be added while the system plays; a new one starts with no repeats fired.
    burstsFired.resize(bursts.size(), 0);
    for (size_t b = 0; b < bursts.size(); ++b) {
        const ParticleBurst& burst = bursts[b];
        // Fires each repeat that is due and leaves the rest for later spans. With time 0, three
        // cycles and an interval of 0.01, the span [0, 0.016) fires two, and the third waits for
        // 0.02. Repeats due after the cycle's end are lost.
        for (; burstsFired[b] < burst.cycles; ++burstsFired[b]) {
            float at = std::max(burst.time, 0.0f) + float(burstsFired[b]) * burst.interval;
            if (at >= t1 + kSlack) break;
            // A burst already overdue counts from t0, so its particles are never older than this
            // step allows.
            for (int k = 0; k < burst.count; ++k) spawn(after + t1 - std::max(at, t0));
        }
    }
}

void ParticleSystem::spawn(float age) {
    // The slack lets a burst fire a hair before its time, which would make the age slightly
    // negative.
    age = std::max(age, 0.0f);
    // A full pool refuses new particles and keeps the old ones. The test also turns away a
    // maxParticles of zero or less before it is cast to an unsigned size.
    if (age >= startLifetime || int(pool.size()) >= maxParticles) return;
    // The whole pool at the first particle: an effect that never plays costs no memory.
    if (pool.capacity() < size_t(maxParticles)) pool.reserve(size_t(maxParticles));
    Vec3 pos(0), dir = axis::forward;
    if (shape == EmitterShape::Cone) {
        // A uniform point of the unit disc, and a direction tilted outward with it.
        float r = std::sqrt(random01()), a = glm::two_pi<float>() * random01();
        Vec2 d(r * std::cos(a), r * std::sin(a));
        pos = Vec3(d * shapeRadius, 0);
        // The tilt grows from none at the centre to shapeAngle at the rim: with 25 degrees, a
        // point halfway out leans about 13. The clamp keeps the tangent away from its pole at 90
        // degrees.
        dir = glm::normalize(
            Vec3(d * std::tan(glm::radians(std::clamp(shapeAngle, 0.0f, 89.0f))), 1));
    } else if (shape == EmitterShape::Sphere) {
        // An even z and an even angle spread directions evenly over the sphere. The cube root
        // below does the same for the volume: a draw of 0.125 lands at half the radius.
        float z = 2 * random01() - 1, a = glm::two_pi<float>() * random01();
        float s = std::sqrt(std::max(0.0f, 1 - z * z));
        dir = {s * std::cos(a), s * std::sin(a), z};
        pos = dir * (shapeRadius * std::cbrt(random01()));
    }
    // World particles take the emitter's pose once, at birth, and stay behind when it moves; local
    // ones follow it through simulationToWorld.
    if (simulationSpace == ParticleSpace::World) {
        pos = transform().transformPoint(pos);
        dir = transform().transformDirection(dir);
    }
    Particle p;
    p.lifetime = startLifetime;
    p.age = age;
    Vec3 g = gravity();
    // Motion under constant gravity is solved directly for the given age, so a particle born
    // mid-step needs no smaller steps to catch up.
    p.velocity = dir * startSpeed + g * age;
    p.position = pos + dir * (startSpeed * age) + g * (0.5f * age * age);
    shade(p);
    pool.push_back(p);
}

void ParticleSystem::shade(Particle& p) const {
    float t = p.lifetime > 0 ? p.age / p.lifetime : 1.0f;
    // The start colour and size are read from the system each time, so changing them also alters
    // particles already in flight.
    p.color = colorOverLifetime ? startColor * lerpColor(Color::white(), endColor, t) : startColor;
    p.size = startSize * lerp(1.0f, endSizeScale, t);
}

Vec3 ParticleSystem::gravity() const {
    Vec3 g(0, -kGravity * gravityModifier, 0);
    // In local space the world's downward pull is turned into the emitter's axes, so particles
    // still fall down when the emitter is tilted.
    return simulationSpace == ParticleSpace::World ? g : transform().inverseTransformDirection(g);
}

float ParticleSystem::random01() {
    // xorshift32: small, fast and the same on every machine.
    rng ^= rng << 13;
    rng ^= rng >> 17;
    rng ^= rng << 5;
    // The top 24 bits fit a float exactly, so dividing by 2^24 gives values from 0 up to but never
    // reaching 1.
    return float(rng >> 8) * (1.0f / 16777216.0f);
}

}  // namespace iw
