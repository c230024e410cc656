/*
 * Plays the obstacle course runner through swimming, jumping, climbing, balancing, damage and
 * shooting, with input set on axes or queued as button presses. Swim strokes make the runner call
 * breath methods on the object named "GameController", where a recording component notes each call
 * and its time. The shooting tests add a LevelManager, a gate and three targets, and follow a shot
 * from the target's Health to the gate's collider. Services are added before the components that
 * use them, and useAnimation comes before makeRunner in the tests that need an animator.
 */
#include "game/runner/runner.h"

#include "engine/anim/animation_system.h"
#include "engine/anim/animator_controller.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/clip_synth.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/asset_store.h"
#include "engine/ui/image.h"
#include "game/objectives/course_triggers.h"
#include "game/runner/course_parts.h"
#include "game/runner/runner_animation.h"
#include "game/session/level_manager.h"
#include "tests/support/assets_dir.h"
#include "tests/support/button_tapper.h"
#include "tests/support/test_world.h"

#include <cstdlib>
#include <functional>
#include <set>

namespace iw {
namespace {

// Stands in for the level flow on "GameController": notes each breath call and when it came.
class BreathCalls : public Component {
public:
    static constexpr const char* typeName = "BreathCalls";
    // Methods are registered under the names that the runner calls them by, so these strings, and
    // not the C++ names, must match.
    static void describe(TypeBuilder& t) {
        t.method("playerLifeWhileSwiming", &BreathCalls::loss)
            .method("ResetLife", &BreathCalls::reset)
            .method("disableBar", &BreathCalls::disable);
    }
    std::vector<std::pair<std::string, double>> calls;
    int count(const std::string& name) const {
        return int(std::count_if(calls.begin(), calls.end(), [&](auto& c) { return c.first == name; }));
    }
    void loss() { calls.emplace_back("playerLifeWhileSwiming", time().time); }
    void reset() { calls.emplace_back("ResetLife", time().time); }
    void disable() { calls.emplace_back("disableBar", time().time); }
};

class RunnerTest : public test::TestWorld {
protected:
    RunnerTest() {
        physics = &world.addService(std::make_unique<PhysicsWorld>());
        input = &world.addService(std::make_unique<Input>());
        presses = &static_cast<test::ButtonTapper&>(input->addSource(std::make_unique<test::ButtonTapper>()));
        world.addService(std::make_unique<Audio>());
        breath = &make<BreathCalls>("GameController");
        swimSound = &make<AudioSource>("Swimsound");
        // Off at the start, so that a playing sound can only come from a stroke.
        swimSound->playOnAwake = false;
        swimSound->clip.asset = generateClip("splash");
    }

    // The runner as the course's player template holds it: hit points on the root above.
    Runner& makeRunner(Vec3 at) {
        SceneObject& root = make("PlayerRunner");
        health = &root.addComponent<Health>();
        health->startingHealth = 100;
        SceneObject& o = make("Runner", &root);
        o.tag = "Player";
        o.transform().setPosition(at);
        auto& capsule = o.addComponent<CapsuleCollider>();
        // Half of the height of 1.8, which puts the soles at the object's origin; the tests can
        // therefore read position().y as the height of the feet.
        capsule.center = Vec3(0, 0.9f, 0);
        capsule.radius = 0.35f;
        capsule.height = 1.8f;
        auto& body = o.addComponent<RigidBody>();
        body.mass = 70;
        body.constraints.freezeRotationX = body.constraints.freezeRotationY = body.constraints.freezeRotationZ = true;
        // The Runner is added last, when the collider, the body and the Health on the parent
        // already exist.
        return o.addComponent<Runner>();
    }
    SceneObject& box(const std::string& name, Vec3 center, Vec3 size, Vec3 euler = Vec3(0)) {
        SceneObject& o = make(name);
        o.transform().setPosition(center);
        o.transform().setRotation(fromEuler(euler));
        o.addComponent<BoxCollider>().size = size;
        return o;
    }
    void press(const std::string& button) { presses->queued.push_back(button); }
    // The figures' animation assets, for tests that need the runner's animator.
    void useAnimation() {
        registerAnimAssets(world.addService(std::make_unique<AssetStore>(test::assetsDir())));
        world.addService(std::make_unique<AnimationSystem>());
    }
    // Time advances 60 frames to the second, so 0.35 s is 21 frames.
    void seconds(float s) { step(int(std::lround(s * 60))); }

    PhysicsWorld* physics = nullptr;
    Input* input = nullptr;
    test::ButtonTapper* presses = nullptr;
    BreathCalls* breath = nullptr;
    AudioSource* swimSound = nullptr;
    Health* health = nullptr;
};

// ---- swimming and the breath calls ----------------------------------------------------

TEST_F(RunnerTest, AStrokeWhileSwimmingSendsOneBreathLossAfterFourTenths) {
    Runner& r = makeRunner({0, -1.6f, 0});
    input->setAxis("Vertical", 1);
    step(2);
    ASSERT_EQ(r.state(), Runner::State::Swim);
    const double at = world.time().time;
    r.SwimStroke();
    EXPECT_TRUE(swimSound->isPlaying());
    seconds(0.35f);
    // The loss is due 0.4 s after the stroke: 21 frames are too early, and the 6 that follow bring
    // the time to 0.45 s.
    EXPECT_EQ(breath->count("playerLifeWhileSwiming"), 0);
    seconds(0.1f);
    ASSERT_EQ(breath->count("playerLifeWhileSwiming"), 1);
    EXPECT_NEAR(breath->calls[0].second - at, 0.4, 0.02);
    seconds(1);
    EXPECT_EQ(breath->calls.size(), 1u) << "one stroke, one call";
}

TEST_F(RunnerTest, FloatingStillCancelsTheLossAndRefillsOnOneScheduleEveryFourTenths) {
    Runner& r = makeRunner({0, -1.6f, 0});
    input->setAxis("Vertical", 1);
    step(2);
    r.SwimStroke();  // a loss is pending
    // An input of 0.05 counts as floating still, so the next stroke takes the refill branch and
    // not the loss branch.
    input->setAxis("Vertical", 0.05f);
    step();
    r.SwimStroke();  // floating still: the loss is cancelled, the refill scheduled
    seconds(0.2f);
    r.SwimStroke();  // a second still stroke must not start a second refill
    seconds(1.9f);
    EXPECT_EQ(breath->count("playerLifeWhileSwiming"), 0);
    // Refills at 0.4, 0.8 ... 2.0 s after the first still stroke.
    EXPECT_EQ(breath->count("ResetLife"), 5);
    input->setAxis("Vertical", 1);
    step();
    r.SwimStroke();  // swimming again cancels the refill
    seconds(1);
    // The next refill was due at 2.4 s, inside this second, so an unchanged count proves that it
    // was cancelled.
    EXPECT_EQ(breath->count("ResetLife"), 5);
    EXPECT_EQ(breath->count("playerLifeWhileSwiming"), 1);
}

TEST_F(RunnerTest, LeavingTheWaterStopsTheSoundCancelsTheLossAndDisablesTheWarning) {
    // A ramp out of deep water toward -z: the runner swims up it and walks out.
    box("Ramp", {0, -1.6f, 0}, {6, 0.4f, 30}, {9, 0, 0});
    Runner& r = makeRunner({0, -1.6f, 6});
    input->setAxis("Vertical", 0.05f);
    step(2);
    ASSERT_EQ(r.state(), Runner::State::Swim);
    r.SwimStroke();  // still: the refill starts
    input->setAxis("Vertical", -1);
    // Swims up the ramp until just below the height where it starts to walk; the frame limit ends
    // the loop if the runner gets stuck.
    for (int i = 0; i < 600 && r.transform().position().y < -0.78f; ++i) step();
    ASSERT_EQ(r.state(), Runner::State::Swim);
    r.SwimStroke();  // moving near the edge: a loss is pending, the refill cancelled
    const size_t before = breath->calls.size();
    // The runner has to leave the water within 0.4 s of the stroke. Otherwise the loss would be
    // sent first and there would be more than the one extra call expected below.
    for (int i = 0; i < 60 && r.state() == Runner::State::Swim; ++i) step();
    ASSERT_EQ(r.state(), Runner::State::Ground);
    EXPECT_FALSE(swimSound->isPlaying());
    ASSERT_EQ(breath->calls.size(), before + 1);
    EXPECT_EQ(breath->calls[before].first, "disableBar");
    seconds(1);
    EXPECT_EQ(breath->count("playerLifeWhileSwiming"), 0) << "the pending loss was cancelled";
}

TEST_F(RunnerTest, StrokesOnLandSendNothing) {
    box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    Runner& r = makeRunner({0, 0.02f, 0});
    seconds(0.2f);
    r.SwimStroke();
    seconds(1);
    EXPECT_TRUE(breath->calls.empty());
    EXPECT_FALSE(swimSound->isPlaying());
}

// With its heights the runner swims only where the water is deep and walks where it is
// shallow, and changes once at each crossing: down a ramp into deep water, then back out.
TEST_F(RunnerTest, TheSwimBandDoesNotFlipBetweenSwimmingAndWalking) {
    box("Ramp", {0, -1.6f, 0}, {6, 0.4f, 30}, {9, 0, 0});  // falls toward +z
    box("Shore", {0, 0.5f, -20}, {6, 1.0f, 12});
    Runner& r = makeRunner({0, 1.0f, -16});
    // Begins with the state before any step and grows only when the state changes, so a flicker of
    // a single frame at the waterline would show as extra entries.
    std::vector<Runner::State> changes{r.state()};
    auto run = [&](float v, float secs) {
        input->setAxis("Vertical", v);
        for (int i = 0; i < int(secs * 60); ++i) {
            step();
            if (r.state() != changes.back()) changes.push_back(r.state());
        }
    };
    run(1, 5);
    EXPECT_GT(r.transform().position().z, 4) << "reached deep water";
    run(-1, 4.8f);
    EXPECT_LT(r.transform().position().z, -5) << "back on the ramp";
    using S = Runner::State;
    // Exactly one change at each crossing. On failure the message prints the states as their enum
    // numbers.
    const std::vector<S> once{S::Ground, S::Swim, S::Ground};
    std::string seen;
    for (S c : changes) seen += std::to_string(int(c)) + " ";
    EXPECT_TRUE(changes == once) << seen;
}

// The strokes come from the swimming animation's events, several to a cycle.
TEST_F(RunnerTest, TheSwimmingAnimationStrokesDriveTheBreathCalls) {
    useAnimation();
    Runner& r = makeRunner({0, -1.6f, 0});
    ASSERT_NE(r.animator(), nullptr) << (world.log().lines().empty() ? "" : world.log().lines().back().text);
    input->setAxis("Vertical", 1);
    seconds(7);
    // SwimForward: four strokes in 1.4 s; the first after the cross-fade into the swim.
    const int losses = breath->count("playerLifeWhileSwiming");
    // 7 s hold five cycles of 1.4 s, or 20 strokes; the lower bound allows for the cross-fade and
    // the delay. Strokes come 0.35 s apart on average, less than the 0.4 s delay, so one must not
    // replace the loss still pending from the one before, or far fewer would arrive.
    EXPECT_GE(losses, 15);
    EXPECT_LE(losses, 21);
}

// Footfalls of the running animation sound on the runner's footstep source; standing still
// is silent.
TEST_F(RunnerTest, RunningStepsSoundWithTheFiguresFootfalls) {
    useAnimation();
    box("Ground", {0, -0.5f, 0}, {80, 1, 80});
    Runner& r = makeRunner({0, 0.02f, 0});
    auto& steps = make<AudioSource>("Footsteps", &r.object());
    steps.playOnAwake = false;
    steps.clip.asset = generateClip("footstep");
    r.footsteps = &steps;
    auto countSteps = [&](float secs) {
        int starts = 0;
        bool was = false;
        for (int i = 0; i < int(secs * 60); ++i) {
            step();
            // Counts the change from silent to playing. A footfall that comes while the last sound
            // still plays is not counted, so the result is a lower bound on the steps.
            if (steps.isPlaying() && !was) ++starts;
            was = steps.isPlaying();
        }
        return starts;
    };
    EXPECT_EQ(countSteps(1), 0);
    input->setAxis("Vertical", 1);
    EXPECT_GE(countSteps(2), 3) << "a run of 2 s takes several steps";
}

TEST(RunnerClips, SwimClipsCarryStrokesAndTheCourseHasItsOwnClips) {
    const ClipSet set = runner::runnerClips();
    for (const char* name : {"SwimIdle", "SwimForward"}) {
        const AnimationClip* c = set.find(name);
        ASSERT_NE(c, nullptr) << name;
        // The event's function name must be that of the runner's SwimStroke method, since the
        // event reaches it by name.
        EXPECT_EQ(std::count_if(c->events.begin(), c->events.end(), [](auto& e) { return e.function == "SwimStroke"; }),
                  runner::kStrokesPerSwimCycle);
    }
    EXPECT_NE(set.find("Climb"), nullptr);
    EXPECT_NE(set.find("Balance"), nullptr);
}

// ---- running, jumping, climbing, balancing -----------------------------------------

TEST_F(RunnerTest, AJumpLiftsAboutOneAndAHalfMetresAndOnlyFromTheGround) {
    box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    Runner& r = makeRunner({0, 0.02f, 0});
    seconds(0.3f);
    ASSERT_TRUE(r.grounded());
    press("Jump");
    float top = 0;
    bool pressedAgain = false;
    for (int i = 0; i < 90; ++i) {
        step();
        top = std::max(top, r.transform().position().y);
        // Pressed once, high in the air. If it were accepted there, the top would rise to about
        // 0.8 + 1.5 = 2.3 and fail the height check.
        if (!pressedAgain && r.state() == Runner::State::Air && r.transform().position().y > 0.8f) {
            press("Jump");  // in the air: no second jump
            pressedAgain = true;
        }
    }
    EXPECT_TRUE(pressedAgain);
    // The height is v * v / 2g: a take-off speed of 5.5 gives 30.25 / 19.62, about 1.54. The
    // flight lasts about 1.1 s, so the 1.5 s of the loop see the landing too.
    EXPECT_NEAR(top, 5.5f * 5.5f / (2 * 9.81f), 0.2f);
    EXPECT_EQ(r.state(), Runner::State::Ground);
    EXPECT_NEAR(r.transform().position().y, 0, 0.05f);
}

TEST_F(RunnerTest, RunningFollowsTheInputAtRunSpeed) {
    box("Ground", {0, -0.5f, 0}, {60, 1, 60});
    Runner& r = makeRunner({0, 0.02f, 0});
    seconds(0.2f);
    input->setAxis("Horizontal", 1);
    seconds(2);
    const Vec3 p = r.transform().position();
    // The tolerance covers the distance lost while the runner gets up to speed.
    EXPECT_NEAR(p.x, 2 * r.runSpeed, 0.6f);
    EXPECT_NEAR(p.z, 0, 0.1f);
    EXPECT_GT(r.transform().forward().x, 0.95f) << "turned to face the way it runs";
}

TEST_F(RunnerTest, PushingIntoALadderClimbsItToTheTopAndStepsOff) {
    box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    box("Wall", {0, 1.5f, 3}, {6, 3, 1});
    SceneObject& ladder = make("Ladder");
    ladder.transform().setPosition({0, 0, 2.2f});
    auto& trigger = ladder.addComponent<BoxCollider>();
    // A trigger lets the runner enter the volume, which spans z 1.6 to 2.8 and overlaps the front
    // of the wall at 2.5. It reaches up to 3.4, above the wall's top at 3, so the runner is still
    // inside it when its feet are level with the top.
    trigger.isTrigger = true;
    trigger.center = Vec3(0, 1.7f, 0);
    trigger.size = Vec3(1.6f, 3.4f, 1.2f);
    SceneObject& top = make("Top", &ladder);
    top.transform().setPosition({0, 3.05f, 3});
    ladder.addComponent<Ladder>().top = &top.transform();
    Runner& r = makeRunner({0, 0.02f, 0});
    seconds(0.5f);
    EXPECT_EQ(r.state(), Runner::State::Ground) << "near a ladder without pushing: no climb";
    input->setAxis("Vertical", 1);
    bool climbed = false;
    for (int i = 0; i < 240; ++i) {
        step();
        // Remembered across frames, because the climb is over and the runner stands on the wall by
        // the time the loop ends.
        climbed = climbed || r.state() == Runner::State::Climb;
    }
    EXPECT_TRUE(climbed);
    EXPECT_EQ(r.state(), Runner::State::Ground);
    EXPECT_NEAR(r.transform().position().y, 3.0f, 0.1f);
    EXPECT_GT(r.transform().position().z, 2.9f);
}

TEST_F(RunnerTest, OnABeamTheRunnerWalksSlowlyAlongItAndNotOffItsSide) {
    box("Deck", {0, -0.5f, -3}, {4, 1, 4});
    // The beam's top is at 0, level with the deck, and it reaches 0.2 to either side of x 0. The
    // bound of 0.15 below thus keeps the runner's centre over the beam.
    box("Beam", {0, -0.15f, 7}, {0.4f, 0.3f, 16}).addComponent<Beam>();
    Runner& r = makeRunner({0, 0.02f, 0.5f});
    seconds(0.3f);
    input->setAxis("Vertical", 1);
    input->setAxis("Horizontal", 0.8f);  // pushing sideways all the way
    seconds(0.5f);
    ASSERT_TRUE(r.balancing());
    const float z0 = r.transform().position().z;
    seconds(3);
    EXPECT_TRUE(r.balancing());
    EXPECT_LT(std::abs(r.transform().position().x), 0.15f);
    // The stick (0.8, 1) has a length of about 1.28, so scaled to length 1 its forward part is 1 /
    // 1.28 = 0.78. The sideways part is dropped and does not add to the speed along the beam.
    EXPECT_NEAR((r.transform().position().z - z0) / 3, r.balanceSpeed * 0.78f, 0.4f);
}

// ---- hit points -----------------------------------------------------------------------

TEST_F(RunnerTest, HitPointsAtZeroKillTheRunnerWithoutCountingAnObjective) {
    box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    Runner& r = makeRunner({0, 0.02f, 0});
    step();
    health->TakeDamage(60);
    EXPECT_NE(r.state(), Runner::State::Dead);
    health->TakeDamage(40);
    // Read without a step in between: the state changes inside the TakeDamage call that brings the
    // hit points to 0, here 100 - 60 - 40.
    EXPECT_EQ(r.state(), Runner::State::Dead);
    EXPECT_EQ(world.log().count("Die has run - Runner"), 1);
    input->setAxis("Vertical", 1);
    const Vec3 at = r.transform().position();
    seconds(1);
    EXPECT_LT(glm::length(r.transform().position() - at), 0.05f) << "the dead do not run";
}

TEST_F(RunnerTest, AFireBarCostsHitPointsOncePerTouchAndThrowsTheRunnerBack) {
    box("Ground", {0, -0.5f, 0}, {20, 1, 30});
    box("FireBar", {0, 0.4f, 4}, {4, 0.8f, 0.8f}).addComponent<Hazard>();
    Runner& r = makeRunner({0, 0.02f, 0});
    seconds(0.2f);
    input->setAxis("Vertical", 1);
    float leastZSpeed = 0;
    // Stops in the frame of the first damage, so the speed is then measured from the moment of the
    // throw.
    for (int i = 0; i < 60 && health->CurrentHealth() == 100; ++i) step();
    EXPECT_EQ(health->CurrentHealth(), 60);
    input->setAxis("Vertical", 0);
    for (int i = 0; i < 10; ++i) {
        step();
        // Keeps the lowest speed of ten frames, since the throw may show a frame later and fades
        // as the runner slows down.
        leastZSpeed = std::min(leastZSpeed, r.object().getComponent<RigidBody>()->velocity().z);
    }
    EXPECT_LT(leastZSpeed, -2) << "thrown back";
    // Still 60 after those frames, so the 40 points were taken once for the touch and not for each
    // frame of contact.
    EXPECT_EQ(health->CurrentHealth(), 60);
}

// ---- the shooting range ---------------------------------------------------------------

class ShootingRange : public RunnerTest {
protected:
    ShootingRange() {
        box("Ground", {0, -0.5f, 0}, {40, 1, 40});
        // The base fixture has already made this object, so the LevelManager sits beside the
        // recording component.
        SceneObject& gc = *world.scene().find("GameController");
        level = &gc.addComponent<LevelManager>();
        shootButton = &make("ShootButton");
        level->Game_Elements.ShootButton = shootButton;
        gate = &box("Gate", {0, 1.5f, 14}, {8, 3, 0.4f});
        gate->addComponent<GateLook>().gate = gate->getComponent<BoxCollider>();
        for (float x : {-2.5f, 0.0f, 2.5f}) {
            SceneObject& t = box("Target", {x, 1.35f, 8}, {1.6f, 1.8f, 0.2f});
            t.addComponent<Health>().startingHealth = 60;
            t.addComponent<RangeTarget>();
            // Every target refers to the same gate collider; the count that decides when it opens
            // is kept in the LevelManager.
            t.addComponent<DisableTrigger>().cube = gate->getComponent<BoxCollider>();
            targets.push_back(&t);
        }
    }
    void aimAt(Runner& r, const SceneObject& target) {
        Vec3 d = target.transform().position() - r.transform().position();
        // Only the heading is wanted; with the height difference left in, the runner would tilt
        // toward the target.
        d.y = 0;
        r.transform().setRotation(lookRotation(d));
    }
    // Presses Shoot on `frames` frames in a row, then waits out the fire rate.
    void shootBurst(int frames) {
        for (int i = 0; i < frames; ++i) {
            press("Shoot");
            step();
        }
        seconds(0.4f);
    }
    LevelManager* level = nullptr;
    SceneObject* shootButton = nullptr;
    SceneObject* gate = nullptr;
    std::vector<SceneObject*> targets;
};

TEST_F(ShootingRange, TwoHitsDropATargetAndTheThirdTargetOpensTheGate) {
    Runner& r = makeRunner({0, 0.02f, 0});
    step(2);
    // The instance has to be set by the first steps, before a falling target needs it to count.
    ASSERT_TRUE(LevelManager::instance);
    auto hp = [&](int i) { return targets[i]->getComponent<Health>()->CurrentHealth(); };
    aimAt(r, *targets[0]);
    shootBurst(3);  // three presses inside the fire rate: one shot
    EXPECT_EQ(hp(0), 60 - r.shotDamage);
    // A target has 60 points, so a shot must cost at least 30 and less than 60 for the second hit,
    // and not the first, to drop it.
    shootBurst(1);
    EXPECT_TRUE(targets[0]->getComponent<RangeTarget>()->fallen());
    EXPECT_FALSE(targets[0]->getComponent<BoxCollider>()->enabled()) << "a fallen target is no obstacle";
    for (int i : {1, 2}) {
        aimAt(r, *targets[i]);
        shootBurst(1);
        shootBurst(1);
        if (i == 1) {
            EXPECT_TRUE(gate->getComponent<BoxCollider>()->enabled()) << "two targets keep the gate shut";
            EXPECT_TRUE(shootButton->activeSelf());
        }
    }
    EXPECT_EQ(level->shootCount, 3);
    // The gate opens in two stages: its collider is switched off at once, so the way is free, and
    // the object goes inactive only after it has sunk.
    EXPECT_FALSE(gate->getComponent<BoxCollider>()->enabled());
    EXPECT_FALSE(shootButton->activeSelf());
    EXPECT_EQ(level->Objectives, 0) << "targets count no objective step";
    seconds(2);
    EXPECT_FALSE(gate->activeSelf()) << "the gate has sunk out of the way";
}

TEST_F(ShootingRange, NothingIsShotWhileTheGameIsPaused) {
    Runner& r = makeRunner({0, 0.02f, 0});
    step(2);
    aimAt(r, *targets[1]);
    world.setTimeScale(0);
    shootBurst(1);
    world.setTimeScale(1);
    // A frame with time running again shows that the press made during the pause was dropped and
    // not kept for later.
    step();
    EXPECT_EQ(targets[1]->getComponent<Health>()->CurrentHealth(), 60);
    shootBurst(1);
    EXPECT_EQ(targets[1]->getComponent<Health>()->CurrentHealth(), 60 - r.shotDamage);
}

TEST_F(ShootingRange, AShotStopsAtTheFirstThingItHits) {
    Runner& r = makeRunner({0, 0.02f, 0});
    // The crate spans z 3.5 to 4.5, in line with the middle target at z 8, and covers the height
    // that the shot takes to it.
    box("Crate", {0, 1.35f, 4}, {2, 2, 1});
    step(2);
    aimAt(r, *targets[1]);
    shootBurst(1);
    EXPECT_EQ(targets[1]->getComponent<Health>()->CurrentHealth(), 60);
}

// ---- the breath bar's looks ------------------------------------------------------------

TEST_F(RunnerTest, TheBreathBarBlinksBelowHalfAndSteadiesWhenBreathReturns) {
    SceneObject& gc = *world.scene().find("GameController");
    auto& level = gc.addComponent<LevelManager>();
    auto& fill = make<Image>("Fill");
    SceneObject& barObject = make("BreathBar");
    auto& bar = barObject.addComponent<BreathBar>();
    bar.fill = &fill;
    SceneObject& warning = make("LowBreath");
    level.playerLifeSwiming = &fill;
    level.swimingBar = &barObject;
    level.Diag = &warning;
    step();
    level.playerLifeWhileSwiming();
    EXPECT_EQ(bar.state(), "abc");
    EXPECT_FALSE(warning.activeSelf());
    // Just over half, so that the next loss brings the bar into its blinking range and shows the
    // warning.
    fill.setFillAmount(0.503f);
    level.playerLifeWhileSwiming();
    EXPECT_EQ(bar.state(), "blink");
    EXPECT_TRUE(warning.activeSelf());
    std::set<float> reds;
    // Collects the distinct red values over 40 frames: exactly two means a hard flash, where a
    // fade would give many.
    for (int i = 0; i < 40; ++i) {
        step();
        reds.insert(fill.color.r);
    }
    EXPECT_EQ(reds.size(), 2u) << "the fill flashes between two colours";
    fill.setFillAmount(0.8f);
    level.ResetLife();
    EXPECT_FALSE(warning.activeSelf());
    // ResetLife hides the warning by itself, but the bar's state is checked only after another
    // loss call, with the fill still above half.
    level.playerLifeWhileSwiming();
    EXPECT_EQ(bar.state(), "abc");
    step();
    // The normal colour is compared a frame after the state changes, as the bar paints its fill
    // during its update.
    EXPECT_EQ(fill.color, bar.normalColor);
}

}  // namespace
}  // namespace iw
