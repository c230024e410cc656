/*
 * Runs ParticleSystem in a test world frame by frame and compares particle counts, positions and
 * playing state with expected values. A frame lasts 1/60 s, so step(30) is half a second. The
 * fixture builds systems on inactive objects, the test fills in the settings, and enableAll()
 * activates the objects, which is when play-on-awake takes effect. Particles appear in the step
 * after that. Long lifetimes are used where a count has to equal the number emitted.
 */
#include "engine/render/particle_system.h"

#include "tests/engine/render/render_world.h"

#include <algorithm>

namespace iw {
namespace {

class Particles : public test::RenderWorld {
protected:
    // A system built inactive, so its settings are in place before it is enabled.
    ParticleSystem& system(const std::string& name, bool playOnAwake = true,
                           SceneObject* parent = nullptr) {
        SceneObject& o = make(name, parent);
        o.setActive(false);
        auto& ps = o.addComponent<ParticleSystem>();
        ps.playOnAwake = playOnAwake;
        // With the rate at zero, the particles a test counts come from the rate or bursts it sets
        // itself.
        ps.rateOverTime = 0;
        ps.shape = EmitterShape::Point;
        ps.startLifetime = 1;
        ps.startSpeed = 10;
        pending.push_back(&o);
        return ps;
    }
    // Activates in the order of creation, so a parent made before its child is enabled first.
    // Clearing the list keeps a later call from touching objects a test has since deactivated.
    void enableAll() {
        for (SceneObject* o : pending) o->setActive(true);
        pending.clear();
    }
    std::vector<SceneObject*> pending;
};

TEST_F(Particles, PlayOnAwakeStartsTheSystemWhenItIsEnabled) {
    auto& awake = system("awake");
    auto& idle = system("idle", false);
    enableAll();
    EXPECT_TRUE(awake.isPlaying());
    EXPECT_FALSE(idle.isPlaying());
    EXPECT_TRUE(idle.isStopped());
    idle.play();
    EXPECT_TRUE(idle.isPlaying());
    EXPECT_TRUE(idle.isEmitting());
}

TEST_F(Particles, ABurstEmitsItsCountAndTheRateEmitsOverTime) {
    auto& burst = system("burst");
    // The four values are time, count, cycles and the interval between cycles: 25 particles at 0
    // s, once.
    burst.bursts = {{0, 25, 1, 0}};
    burst.startLifetime = 10;
    auto& stream = system("stream");
    stream.rateOverTime = 10;
    stream.startLifetime = 10;
    enableAll();
    step();
    EXPECT_EQ(burst.particleCount(), 25);
    // With the step above this makes 60 frames. The burst must not repeat within that second, and
    // no particle dies, because lifetimes are 10 s.
    step(59);
    EXPECT_EQ(burst.particleCount(), 25);
    EXPECT_EQ(stream.particleCount(), 10);  // one second at ten a second
}

TEST_F(Particles, StoppingEndsEmissionAndTheParticlesLiveOut) {
    auto& ps = system("ps");
    ps.rateOverTime = 100;
    enableAll();
    step(30);
    int alive = ps.particleCount();
    EXPECT_GT(alive, 40);
    ps.stop();
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_TRUE(ps.isAlive());
    step();
    EXPECT_LE(ps.particleCount(), alive);
    step(60);  // longer than a lifetime
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isAlive());
}

TEST_F(Particles, StoppingWithClearRemovesTheParticlesAtOnce) {
    auto& ps = system("ps");
    ps.bursts = {{0, 10, 1, 0}};
    enableAll();
    step();
    ps.stop(true, StopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps.particleCount(), 0);
}

TEST_F(Particles, PlayAfterStopRestartsTheCycleAndPlayWhilePlayingCarriesOn) {
    auto& ps = system("muzzle");
    ps.looping = false;
    ps.duration = 1;
    // Six frames of life, so the first burst is gone by frame 10. If play() on a running system
    // fired it again, frame 11 would show 5 particles instead of 0.
    ps.startLifetime = 0.1f;
    ps.bursts = {{0, 5, 1, 0}};
    enableAll();
    step(10);
    EXPECT_FLOAT_EQ(ps.playbackTime(), 10.0f / 60);
    ps.play();  // already playing: no new burst, the cycle goes on
    step();
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_NEAR(ps.playbackTime(), 11.0f / 60, 1e-6);
    // Stopping first makes the difference: play() then starts from time 0, so the burst at 0 s
    // comes due again in the next step.
    ps.stop();
    ps.play();
    EXPECT_EQ(ps.playbackTime(), 0);
    step();
    EXPECT_EQ(ps.particleCount(), 5);
}

TEST_F(Particles, TheLifetimeMultiplierMakesParticlesDieThatFarAway) {
    // A shot that hits 30 units away with an effect start speed of 60.
    auto& ps = system("shot");
    ps.startSpeed = 60;
    ps.bursts = {{0, 20, 1, 0}};
    enableAll();
    // 30 units at 60 a second take 0.5 s, and the fixture's lifetime of 1 s times 0.5 gives just
    // that. It is set before the first step because the burst is emitted there.
    ps.setStartLifetimeMultiplier(30.0f / ps.startSpeed);
    EXPECT_FLOAT_EQ(ps.startLifetimeMultiplier(), 0.5f);
    float farthest = 0;
    // The first pass has to run although no particle exists yet. About thirty frames should be
    // enough, and the limit of 40 ends the loop if particles fail to die.
    for (int f = 0; f < 40 && (f == 0 || ps.particleCount() > 0); ++f) {
        step();
        for (const Particle& p : ps.particles())
            farthest = std::max(farthest, glm::length(p.position));
    }
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_LE(farthest, 30.0f);
    EXPECT_GE(farthest, 30.0f - 60.0f / 60);  // within one frame's travel of the hit
}

TEST_F(Particles, AOneCycleSystemStopsByItselfWhenItsLastParticleDies) {
    auto& ps = system("puff");
    ps.looping = false;
    ps.duration = 0.5f;
    ps.startLifetime = 0.25f;
    ps.bursts = {{0.4f, 3, 1, 0}};  // these die at 0.65 s, after the cycle's end
    enableAll();
    // At 0.5 s the cycle is over, so emission has ended, but the burst is only 0.1 s old and keeps
    // the system playing. After 46 frames, about 0.77 s, it is gone.
    step(30);
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_FALSE(ps.isEmitting());
    step(16);
    EXPECT_TRUE(ps.isStopped());
}

TEST_F(Particles, ALoopingSystemFiresItsBurstsAgainEveryCycle) {
    auto& ps = system("pulse");
    ps.duration = 0.5f;
    ps.startLifetime = 10;
    ps.bursts = {{0.1f, 4, 2, 0.2f}};  // at 0.1 s and 0.3 s of each cycle
    enableAll();
    // Only the shot at 0.1 s has fired: 4. By 0.4 s the one at 0.3 s makes 8, and the second
    // cycle, starting at 0.5 s, doubles that to 16.
    step(12);  // 0.2 s
    EXPECT_EQ(ps.particleCount(), 4);
    step(12);  // 0.4 s
    EXPECT_EQ(ps.particleCount(), 8);
    step(36);  // 1 s: two whole cycles
    EXPECT_EQ(ps.particleCount(), 16);
}

TEST_F(Particles, ThePoolHoldsAtMostMaxParticlesAndDoesNotGrow) {
    auto& ps = system("storm");
    ps.maxParticles = 50;
    ps.startLifetime = 10;
    ps.rateOverTime = 500;
    ps.bursts = {{0, 200, 1, 0}};
    enableAll();
    step();
    EXPECT_EQ(ps.particleCount(), 50);
    // An unchanged data pointer shows that the storage was not reallocated, though the next 120
    // frames ask for about 1000 more particles.
    const Particle* storage = ps.particles().data();
    step(120);
    EXPECT_EQ(ps.particleCount(), 50);
    EXPECT_EQ(ps.particles().data(), storage);
}

TEST_F(Particles, ScaledTimeHoldsTheEffectUnlessItRunsOnUnscaledTime) {
    auto& scaled = system("scaled");
    auto& unscaled = system("unscaled");
    for (auto* ps : {&scaled, &unscaled}) {
        ps->rateOverTime = 60;
        ps->startLifetime = 10;
    }
    unscaled.useUnscaledTime = true;
    enableAll();
    world.setTimeScale(0);
    step(30);
    EXPECT_EQ(scaled.particleCount(), 0);
    EXPECT_EQ(unscaled.particleCount(), 30);
}

TEST_F(Particles, PausingFreezesParticlesAndPlayResumes) {
    auto& ps = system("ps");
    ps.bursts = {{0, 1, 1, 0}};
    enableAll();
    step(3);
    ps.pause();
    EXPECT_TRUE(ps.isPaused());
    Vec3 at = ps.particles()[0].position;
    step(10);
    EXPECT_EQ(ps.particles()[0].position, at);
    ps.play();
    EXPECT_TRUE(ps.isPlaying());
    step();
    EXPECT_GT(ps.particles()[0].position.z, at.z);
}

TEST_F(Particles, PlayAndStopReachTheSystemsOfChildObjects) {
    auto& root = system("effect", false);
    auto& child = system("sparks", false, &root.object());
    // An object without a system of its own: play() and stop() have to pass through it to reach
    // the smoke.
    SceneObject& holder = make("holder", &root.object());
    auto& grandchild = system("smoke", false, &holder);
    enableAll();
    root.play();
    EXPECT_TRUE(child.isPlaying());
    EXPECT_TRUE(grandchild.isPlaying());
    root.stop(false);
    EXPECT_FALSE(root.isPlaying());
    EXPECT_TRUE(child.isPlaying());
    // The root has already stopped by itself, yet the call must still be handed on.
    root.stop();
    EXPECT_FALSE(grandchild.isPlaying());
}

TEST_F(Particles, AnInactiveSystemDoesNotPlayAndDeactivationClearsIt) {
    auto& ps = system("ps", false);
    ps.play();
    EXPECT_FALSE(ps.isPlaying());
    enableAll();
    ps.bursts = {{0, 5, 1, 0}};
    ps.play();
    step();
    EXPECT_EQ(ps.particleCount(), 5);
    ps.object().setActive(false);
    EXPECT_TRUE(ps.isStopped());
    EXPECT_EQ(ps.particleCount(), 0);
}

TEST_F(Particles, ParticlesStartAfterTheStartDelay) {
    auto& ps = system("late");
    ps.startDelay = 0.5f;
    ps.bursts = {{0, 2, 1, 0}};
    enableAll();
    // The delay is 30 frames. Checking at 29 and 31 keeps clear of the frame where rounding could
    // decide.
    step(29);
    EXPECT_EQ(ps.particleCount(), 0);
    step(2);
    EXPECT_EQ(ps.particleCount(), 2);
}

TEST_F(Particles, WorldSpaceParticlesStayWhereTheyWereBornLocalOnesMoveWithTheEmitter) {
    auto& world_ = system("world");
    auto& local = system("local");
    for (auto* ps : {&world_, &local}) {
        ps->startSpeed = 0;
        ps->bursts = {{0, 1, 1, 0}};
    }
    world_.simulationSpace = ParticleSpace::World;
    world_.object().transform().setPosition({5, 0, 0});
    local.object().transform().setPosition({5, 0, 0});
    enableAll();
    step();
    // Moved after birth: the world-space particle stays at 5 on x, while the local one, stored
    // relative to the emitter, follows to 7 on y.
    for (auto* ps : {&world_, &local}) ps->object().transform().setPosition({0, 7, 0});
    Vec3 w = world_.simulationToWorld() * Vec4(world_.particles()[0].position, 1);
    Vec3 l = local.simulationToWorld() * Vec4(local.particles()[0].position, 1);
    EXPECT_EQ(w, Vec3(5, 0, 0));
    EXPECT_EQ(l, Vec3(0, 7, 0));
}

TEST_F(Particles, GravityPullsParticlesDownByItsShare) {
    auto& ps = system("rain");
    ps.simulationSpace = ParticleSpace::World;
    ps.gravityModifier = 0.5f;
    ps.startSpeed = 0;
    ps.bursts = {{0, 1, 1, 0}};
    enableAll();
    step(30);
    EXPECT_NEAR(ps.particles()[0].velocity.y, -9.81f * 0.5f * 0.5f, 1e-3);
}

TEST_F(Particles, ColourAndSizeFollowTheLifetime) {
    auto& ps = system("fade");
    ps.startLifetime = 1;
    ps.startSize = 2;
    ps.endSizeScale = 0;
    ps.colorOverLifetime = true;
    ps.startColor = {1, 0.5f, 0, 1};
    ps.endColor = {1, 1, 1, 0};
    ps.bursts = {{0, 1, 1, 0}};
    enableAll();
    // Halfway through life the size is between 2 and 2 * 0, so 1. endColor works as a factor on
    // startColor rather than as a target: green stays 0.5 * 1 = 0.5, where a blend from 0.5 to 1
    // would give 0.75; alpha is 1 * 0.5.
    step(30);
    const Particle& p = ps.particles()[0];
    EXPECT_NEAR(p.age, 0.5f, 1e-5);
    EXPECT_NEAR(p.size, 1, 1e-4);
    EXPECT_NEAR(p.color.a, 0.5f, 1e-4);
    EXPECT_NEAR(p.color.g, 0.5f, 1e-6);
}

TEST_F(Particles, AConeSpreadsWithinItsAngleAndTheSameSeedRepeats) {
    auto run = [](int seed) {
        World w;
        w.log().setEcho(false);
        SceneObject& o = w.scene().createObject("cone");
        o.setActive(false);
        auto& ps = o.addComponent<ParticleSystem>();
        ps.shape = EmitterShape::Cone;
        ps.shapeAngle = 20;
        ps.shapeRadius = 0;
        ps.randomSeed = seed;
        ps.rateOverTime = 0;
        ps.bursts = {{0, 100, 1, 0}};
        o.setActive(true);
        w.frames(1);
        std::vector<Vec3> velocities;
        for (const Particle& p : ps.particles()) velocities.push_back(p.velocity);
        return velocities;
    };
    std::vector<Vec3> a = run(7), b = run(7), c = run(8);
    ASSERT_EQ(a.size(), 100u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    float widest = 0;
    // shapeAngle is measured from the forward axis, not across the cone. The lower limit of 10
    // catches a cone whose particles bunch up at the axis.
    for (Vec3 v : a) widest = std::max(widest, angleBetween(v, axis::forward));
    EXPECT_LE(widest, 20.0f + 1e-3f);
    EXPECT_GT(widest, 10.0f);
}

}  // namespace
}  // namespace iw
