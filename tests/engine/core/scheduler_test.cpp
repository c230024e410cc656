/*
 * Checks calls scheduled by name and coroutine sequences: when they run, how pausing affects them
 * and what ends them. A component's methods count calls or append marks, the test steps the world
 * in frames of 1/60 s and then compares counts, marks and the scheduler's number of running
 * sequences. The later tests cover ends that come early, through deactivation, destruction, an
 * exception or a stop by id.
 */
#include "tests/support/test_world.h"

namespace iw {
namespace {

// Counts calls by name and runs small sequences for the tests below.
struct Timed : Component {
    static constexpr const char* typeName = "Timed";
    // Calls are scheduled by these names, so a method that is not registered here cannot be found
    // by invoke.
    static void describe(TypeBuilder& t) {
        t.method("Tick", &Timed::Tick);
        t.method("Once", &Timed::Once);
    }
    int ticks = 0, onces = 0;
    std::vector<std::string> marks;
    void Tick() { ++ticks; }
    void Once() { ++onces; }

    // The mark is taken by value, so the sequence keeps its own copy while it is suspended; a
    // reference could outlive its string.
    Sequence waitThenMark(double seconds, std::string mark) {
        co_await WaitSeconds{seconds};
        marks.push_back(mark);
    }
    Sequence everyFrame(int count) {
        for (int i = 0; i < count; ++i) {
            marks.push_back("f" + std::to_string(i));
            co_await NextFrame{};
        }
    }
    // The flag is read through the pointer at each check, so it has to live as long as the
    // sequence waits.
    Sequence untilFlag(bool* flag) {
        co_await WaitUntil{[flag] { return *flag; }};
        marks.push_back("flag");
    }
    Sequence inner() {
        marks.push_back("inner-start");
        co_await WaitSeconds{0.1};
        marks.push_back("inner-end");
    }
    Sequence outer() {
        co_await inner();
        marks.push_back("outer-end");
    }
    Sequence deactivateSelf() {
        marks.push_back("before");
        // The sequence is still running when its object goes inactive. It carries on to the next
        // wait and must not be resumed from there.
        object().setActive(false);
        co_await NextFrame{};
        marks.push_back("after");
    }
    Sequence failing() {
        // Waiting first makes the exception surface in a later frame, while the scheduler resumes
        // the sequence, and not inside startSequence.
        co_await NextFrame{};
        throw std::runtime_error("boom");
    }
};

using Scheduling = test::TestWorld;

TEST_F(Scheduling, InvokeRunsOnceAfterItsDelay) {
    auto& t = make<Timed>("t");
    step();
    t.invoke("Once", 0.5f);
    EXPECT_TRUE(t.isInvoking("Once"));
    // 29 frames make 0.483 s; the thirtieth reaches the delay of 0.5 s.
    step(29);
    EXPECT_EQ(t.onces, 0);
    step(1);
    EXPECT_EQ(t.onces, 1);
    step(60);
    EXPECT_EQ(t.onces, 1);
    EXPECT_FALSE(t.isInvoking("Once"));
}

TEST_F(Scheduling, RepeatingCallWithNoDelayRunsNextFrameEvenAtTimeScaleZero) {
    auto& t = make<Timed>("t");
    step();
    world.setTimeScale(0);
    t.invokeRepeating("Tick", 0, 1);
    EXPECT_EQ(t.ticks, 0);  // not in the frame that scheduled it
    step();
    EXPECT_EQ(t.ticks, 1);
    step(300);  // paused: the interval does not pass
    EXPECT_EQ(t.ticks, 1);
    world.setTimeScale(1);
    step(60);
    // The interval of 1 s is counted in scaled time: 60 frames after the pause bring the second
    // call, and another 120 bring two more.
    EXPECT_EQ(t.ticks, 2);
    step(120);
    EXPECT_EQ(t.ticks, 4);
}

TEST_F(Scheduling, CancelByNameAndCancelAll) {
    auto& t = make<Timed>("t");
    t.invokeRepeating("Tick", 0.1f, 0.1f);
    t.invoke("Once", 0.2f);
    t.cancelInvoke("Tick");
    // 30 frames are 0.5 s, long enough for both delays, so a call that did not run was really
    // cancelled.
    step(30);
    EXPECT_EQ(t.ticks, 0);
    EXPECT_EQ(t.onces, 1);
    t.invokeRepeating("Tick", 0.1f, 0.1f);
    t.invoke("Once", 0.2f);
    t.cancelInvoke();
    step(30);
    EXPECT_EQ(t.ticks, 0);
    // Still the one call from the first half, as cancelling without a name dropped both.
    EXPECT_EQ(t.onces, 1);
}

TEST_F(Scheduling, UnknownMethodIsLoggedAndIgnored) {
    auto& t = make<Timed>("t");
    t.invoke("Missing", 0);
    step();
    // The unknown name is not kept waiting for a later frame.
    EXPECT_FALSE(t.isInvoking("Missing"));
    EXPECT_TRUE(world.log().contains("scheduled call of unknown method Missing on Timed"));
}

TEST_F(Scheduling, ScheduledCallsEndWithTheirComponent) {
    auto& t = make<Timed>("t");
    t.invokeRepeating("Tick", 0, 0.1f);
    destroy(t.object());
    step(30);  // would crash on a dangling owner
    EXPECT_EQ(world.scene().objectCount(), 0u);
}

TEST_F(Scheduling, SequenceWaitsScaledSecondsAndFreezesAtTimeScaleZero) {
    auto& t = make<Timed>("t");
    t.startSequence(t.waitThenMark(0.5, "done"));
    step(29);
    EXPECT_TRUE(t.marks.empty());
    world.setTimeScale(0);
    // At full speed these frames would be 1.67 s, far beyond the wait. The 29 frames already
    // waited still count afterwards.
    step(100);
    EXPECT_TRUE(t.marks.empty());
    world.setTimeScale(1);
    step(1);  // thirty frames of 1/60 s reach 0.5 s despite rounding
    EXPECT_EQ(t.marks, std::vector<std::string>{"done"});
}

TEST_F(Scheduling, SequenceRunsToItsFirstWaitAtOnceAndThenOncePerFrame) {
    auto& t = make<Timed>("t");
    t.startSequence(t.everyFrame(3));
    // No step has run yet: the first part of the body runs inside startSequence.
    EXPECT_EQ(t.marks, std::vector<std::string>{"f0"});
    step();
    step();
    EXPECT_EQ(t.marks, (std::vector<std::string>{"f0", "f1", "f2"}));
    // After f2 the sequence waits once more, so it takes this extra frame to leave the loop and
    // end.
    step();
    EXPECT_EQ(world.scheduler().runningSequences(), 0u);
}

TEST_F(Scheduling, SequencesRunSideBySideAndNest) {
    auto& t = make<Timed>("t");
    t.startSequence(t.waitThenMark(0.2, "b"));
    t.startSequence(t.waitThenMark(0.1, "a"));
    t.startSequence(t.outer());
    step(13);
    // "a" and "inner-end" both fall due after 0.1 s and run in the order their sequences were
    // started. outer goes on in the same frame as inner ends, well before "b" at 0.2 s.
    EXPECT_EQ(t.marks, (std::vector<std::string>{"inner-start", "a", "inner-end", "outer-end", "b"}));
}

TEST_F(Scheduling, WaitUntilChecksEachFrameEvenWhenPaused) {
    auto& t = make<Timed>("t");
    bool flag = false;
    world.setTimeScale(0);
    t.startSequence(t.untilFlag(&flag));
    // The condition is checked in paused frames as well, so it is the flag and not the time scale
    // that holds the mark back.
    step(5);
    EXPECT_TRUE(t.marks.empty());
    flag = true;
    step();
    EXPECT_EQ(t.marks, std::vector<std::string>{"flag"});
}

TEST_F(Scheduling, SequencesEndOnDeactivationButNotOnDisabling) {
    auto& t = make<Timed>("t");
    t.startSequence(t.waitThenMark(0.1, "kept"));
    t.setEnabled(false);
    step(10);
    EXPECT_EQ(t.marks, std::vector<std::string>{"kept"});
    t.setEnabled(true);
    t.startSequence(t.waitThenMark(0.1, "lost"));
    t.object().setActive(false);
    // Activating the object again does not revive the sequence that its deactivation ended.
    t.object().setActive(true);
    step(10);
    EXPECT_EQ(t.marks, std::vector<std::string>{"kept"});
}

TEST_F(Scheduling, ASequenceThatDeactivatesItsOwnObjectEndsSafely) {
    auto& t = make<Timed>("t");
    // The object goes inactive within this very call, before startSequence has returned.
    t.startSequence(t.deactivateSelf());
    step(3);
    EXPECT_EQ(t.marks, std::vector<std::string>{"before"});
    EXPECT_EQ(world.scheduler().runningSequences(), 0u);
}

TEST_F(Scheduling, SequencesEndWithTheirComponentAndCanBeStoppedById) {
    auto& t = make<Timed>("t");
    SequenceId id = t.startSequence(t.waitThenMark(0.1, "stopped"));
    t.stopSequence(id);
    auto& u = make<Timed>("u");
    u.startSequence(u.waitThenMark(0.1, "never"));
    // The object goes at the end of the next frame, long before the 0.1 s of its sequence are
    // over.
    destroy(u.object());
    step(20);
    EXPECT_TRUE(t.marks.empty());
    EXPECT_EQ(world.scheduler().runningSequences(), 0u);
}

TEST_F(Scheduling, AFailingSequenceIsLoggedAndEnds) {
    auto& t = make<Timed>("t");
    t.startSequence(t.failing());
    // One frame is enough to resume the sequence and make it throw; the second shows that the
    // world runs on after it.
    step(2);
    EXPECT_TRUE(world.log().contains("timed sequence of Timed failed: boom"));
    EXPECT_EQ(world.scheduler().runningSequences(), 0u);
}

TEST_F(Scheduling, SequencesDoNotStartOnInactiveObjects) {
    auto& t = make<Timed>("t");
    t.object().setActive(false);
    // An id of 0 means that no sequence was started. Even the part before the first wait is not
    // run, as the empty marks show.
    EXPECT_EQ(t.startSequence(t.everyFrame(2)), 0u);
    EXPECT_TRUE(t.marks.empty());
}

// Schedules more work from its own disable or destroy hook.
struct LastWords : Component {
    static constexpr const char* typeName = "LastWords";
    static void describe(TypeBuilder& t) { t.method("Tick", &LastWords::Tick); }
    // Chooses which of the two hooks schedules; the other one does nothing.
    bool inDisable = false;
    int ticks = 0;
    void Tick() { ++ticks; }
    Sequence keepTicking() {
        for (;;) {
            // Counts before its first wait, so it would already act inside startSequence if it
            // were let in.
            ++ticks;
            co_await NextFrame{};
        }
    }
    void schedule() {
        invokeRepeating("Tick", 0, 0.01f);
        startSequence(keepTicking());
    }
    void onDisable() override {
        if (inDisable) schedule();
    }
    void onDestroy() override {
        if (!inDisable) schedule();
    }
};

TEST_F(Scheduling, ADyingComponentCannotScheduleCallsOrSequences) {
    struct Case {
        const char* name;
        bool inDisable;
        bool wholeObject;
    };
    for (const Case& c : {Case{"destroy hook, component destroyed", false, false},
                          Case{"destroy hook, object destroyed", false, true},
                          Case{"disable hook, component destroyed", true, false},
                          Case{"disable hook, object destroyed", true, true}}) {
        // Without this the message logged by an earlier case would satisfy the check of a later
        // one.
        world.log().clear();
        auto& words = make<LastWords>("speaker");
        words.inDisable = c.inDisable;
        step();
        if (c.wholeObject) {
            destroy(words.object());
        } else {
            // Destroys the component alone and leaves its object in the scene, so the refusal must
            // look at the component's state as well as the object's.
            destroy(words);
        }
        step(5);  // would run the calls and the sequence of a freed component
        EXPECT_EQ(world.scheduler().runningSequences(), 0u) << c.name;
        // The log shows that the call was refused, and the count above does the same for the
        // sequence.
        EXPECT_TRUE(world.log().contains("scheduled call of Tick dropped: LastWords on speaker "
                                         "is being destroyed"))
            << c.name;
    }
}

}  // namespace
}  // namespace iw
