/*
 * Runs rotation tweens frame by frame and compares the object's local rotation with the angle
 * worked out by hand. rotateBy() takes a transform, an axis, degrees, seconds per period and an
 * optional loop count, and returns an id for isPlaying() and kill(). The tests rely on step()
 * advancing 1/60 s a frame, so a one-second period is 60 steps.
 */
#include "engine/services/tween.h"

#include "tests/support/test_world.h"

namespace iw {
namespace {

class TweenTest : public test::TestWorld {
protected:
    Tween& tween = world.addService(std::make_unique<Tween>());

    // The angle in degrees between two rotations.
    static float apart(Quat a, Quat b) {
        // A quaternion and its negative are the same rotation, hence the abs. The min keeps a dot
        // product rounded slightly above 1 from making acos return NaN. A dot of about 0.7071
        // gives 2 * 45 = 90 degrees.
        return glm::degrees(2 * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))));
    }
};

TEST_F(TweenTest, ARotationRepeatsFromItsStartEveryPeriod) {
    SceneObject& blade = make("Blade");
    Quat start = fromEuler({0, 90, 0});
    blade.transform().setLocalRotation(start);
    tween.rotateBy(blade.transform(), {1, 0, 0}, 90, 1);
    // Elapsed seconds and the angle reached in that period.
    struct Point { int frames; float degrees; };
    int done = 0;
    // The frame counts run from the start of the tween. Frame 75 is 15 frames into the second
    // period, so 90 * 15 / 60 = 22.5 degrees; frame 240 falls exactly on a period's end and reads
    // as 0, not 90.
    for (Point p : {Point{30, 45}, Point{75, 22.5f}, Point{150, 45}, Point{225, 67.5f},
                    Point{240, 0}, Point{255, 22.5f}}) {
        step(p.frames - done);
        done = p.frames;
        // Multiplying on the right turns about the object's own axis, after the start rotation.
        Quat expected = start * angleAxis(p.degrees, {1, 0, 0});
        EXPECT_LT(apart(blade.transform().localRotation(), expected), 0.01f)
            << "after " << p.frames << " frames";
    }
}

TEST_F(TweenTest, TheAxisIsTheObjectsOwn) {
    SceneObject& o = make("o");
    o.transform().setLocalRotation(fromEuler({0, 90, 0}));
    tween.rotateBy(o.transform(), {1, 0, 0}, 90, 1, 1);
    step(60);
    // Turning 90 degrees about its own x axis after facing +x leaves it facing down.
    Vec3 forward = o.transform().forward();
    EXPECT_NEAR(forward.y, -1, 1e-4);
}

TEST_F(TweenTest, AFullTurnSpinsSteadily) {
    SceneObject& o = make("o");
    tween.rotateBy(o.transform(), {1, 0, 0}, 360, 2);
    Quat before = o.transform().localRotation();
    // Three periods of 120 frames, so the restart is crossed while measuring. A full turn ends
    // where it began, which is why no jump may show.
    for (int i = 0; i < 360; ++i) {
        step();
        Quat now = o.transform().localRotation();
        // 360 degrees in 120 frames: 3 degrees a frame, across every period's end.
        EXPECT_NEAR(apart(before, now), 3, 0.01f) << "frame " << i;
        before = now;
    }
}

TEST_F(TweenTest, AFiniteTweenStopsAtItsEnd) {
    SceneObject& o = make("o");
    TweenId id = tween.rotateBy(o.transform(), {0, 0, 1}, 30, 0.5f, 2);
    // Two loops of 0.5 s last 60 frames: at 59 the tween still plays, at 61 it is over. It rests
    // at the end of its last loop, 30 degrees, instead of returning to the start.
    step(59);
    EXPECT_TRUE(tween.isPlaying(id));
    step(2);
    EXPECT_FALSE(tween.isPlaying(id));
    EXPECT_LT(apart(o.transform().localRotation(), angleAxis(30, {0, 0, 1})), 0.01f);
}

TEST_F(TweenTest, APausedGameHoldsTheTween) {
    SceneObject& o = make("o");
    tween.rotateBy(o.transform(), {1, 0, 0}, 90, 1);
    step(30);
    Quat held = o.transform().localRotation();
    world.setTimeScale(0);
    step(30);
    EXPECT_EQ(o.transform().localRotation(), held);
}

TEST_F(TweenTest, KillingOrDestroyingEndsIt) {
    SceneObject& a = make("a");
    SceneObject& b = make("b");
    TweenId ta = tween.rotateBy(a.transform(), {1, 0, 0}, 90, 1);
    tween.rotateBy(b.transform(), {1, 0, 0}, 90, 1);
    tween.rotateBy(b.transform(), {0, 1, 0}, 90, 1);
    tween.kill(ta);
    EXPECT_FALSE(tween.isPlaying(ta));
    EXPECT_EQ(tween.count(), 2u);
    world.destroy(b);
    step(2);
    // The killed tween left the count at once; the two on b go together once their object is
    // destroyed and the world has stepped.
    EXPECT_EQ(tween.count(), 0u);
}

TEST_F(TweenTest, AnImpossibleTweenIsRefused) {
    SceneObject& o = make("Spinner");
    // An id of 0 means that no tween was made. Each call breaks one argument, in the order of the
    // reasons checked below: duration, axis, loops.
    EXPECT_EQ(tween.rotateBy(o.transform(), {1, 0, 0}, 360, 0), 0u);
    EXPECT_EQ(tween.rotateBy(o.transform(), {0, 0, 0}, 360, 1), 0u);
    EXPECT_EQ(tween.rotateBy(o.transform(), {1, 0, 0}, 360, 1, 0), 0u);
    EXPECT_EQ(tween.count(), 0u);
    const char* start = "Tween: refused the rotation of Spinner: ";
    for (const char* why : {"the duration must be above 0 s", "the axis is zero",
                            "the loops must be above 0, or forever"})
        EXPECT_TRUE(world.log().contains(std::string(start) + why)) << why;
}

}  // namespace
}  // namespace iw
