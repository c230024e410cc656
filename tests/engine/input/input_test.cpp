/*
 * Checks the input service through whole frames: a test queues writes, the next frame polls the
 * sources, and the queries then show that frame's state. Held state lasts until something writes
 * it again, while down and up edges are gone a frame later. Touches have phases instead, and an
 * ended one stays readable for one frame. Listeners run once the sources have been polled.
 */
#include "engine/input/input.h"

#include "tests/engine/input/frame_writes.h"
#include "tests/support/test_world.h"

namespace iw {
namespace {

class InputTest : public test::TestWorld {
protected:
    InputTest() {
        world.addService(std::make_unique<Input>());
        input = world.service<Input>();
        // Input owns the source, and this pointer only borrows it to queue writes. The cast is
        // valid because the object was created as a FrameWrites in the same expression.
        writes = static_cast<test::FrameWrites*>(
            &input->addSource(std::make_unique<test::FrameWrites>()));
    }
    // Runs one frame in which the source makes the given writes.
    void frameWith(std::function<void(Input&)> write) {
        // The write does not run here but inside step(), when the source is polled. Several writes
        // queued before one step would run in that same frame, in order.
        writes->queued.push_back(std::move(write));
        step();
    }

    Input* input = nullptr;
    test::FrameWrites* writes = nullptr;
};

TEST_F(InputTest, ButtonEdgesLastExactlyOneFrame) {
    frameWith([](Input& in) { in.setButton("Fire1", true); });
    EXPECT_TRUE(input->button("Fire1"));
    EXPECT_TRUE(input->buttonDown("Fire1"));
    step();
    EXPECT_TRUE(input->button("Fire1"));
    EXPECT_FALSE(input->buttonDown("Fire1"));
    frameWith([](Input& in) { in.setButton("Fire1", false); });
    EXPECT_FALSE(input->button("Fire1"));
    EXPECT_TRUE(input->buttonUp("Fire1"));
    step();
    EXPECT_FALSE(input->buttonUp("Fire1"));
}

TEST_F(InputTest, PressAndReleaseInOneFrameGiveBothEdgesAndLeaveItReleased) {
    frameWith([](Input& in) {
        in.setKey("T", true);
        in.setKey("T", false);
    });
    // Edges are kept apart from the held state: both are reported although the key ends the frame
    // released, so a quick tap is not lost.
    EXPECT_TRUE(input->keyDown("T"));
    EXPECT_TRUE(input->keyUp("T"));
    EXPECT_FALSE(input->key("T"));
}

TEST_F(InputTest, HoldingAgainDoesNotRepeatTheDownEdge) {
    frameWith([](Input& in) { in.setButton("Jump", true); });
    // The second write finds the button already held. An edge marks a change of state, not a
    // write.
    frameWith([](Input& in) { in.setButton("Jump", true); });
    EXPECT_FALSE(input->buttonDown("Jump"));
    EXPECT_TRUE(input->button("Jump"));
}

// What game code reads in its frame hooks, once per frame.
struct DownCounter : Component {
    static constexpr const char* typeName = "DownCounter";
    static void describe(TypeBuilder&) {}
    int downs = 0;
    // Adds a bool, so a frame with the edge counts 1 and any other 0.
    void onUpdate() override { downs += world().service<Input>()->buttonDown("Fire2"); }
};

TEST_F(InputTest, GameCodeSeesADownEdgeInOneUpdateOnly) {
    auto& counter = make<DownCounter>("reader");
    frameWith([](Input& in) { in.setButton("Fire2", true); });
    // The counter has run in four frames by now, and the button was held in all of them.
    step(3);
    EXPECT_EQ(counter.downs, 1);
}

TEST_F(InputTest, AxesAreClampedAndKeepTheirValue) {
    EXPECT_EQ(input->axis("Horizontal"), 0);
    frameWith([](Input& in) {
        in.setAxis("Horizontal", 3);
        in.setAxis("Mouse X", -0.25f);
    });
    // Nothing writes the axes in these two frames, yet they hold: an axis does not fall back to 0
    // by itself. 3 was clamped to 1, and -0.25 was in range and is unchanged.
    step(2);
    EXPECT_EQ(input->axis("Horizontal"), 1);
    EXPECT_EQ(input->axis("Mouse X"), -0.25f);
    frameWith([](Input& in) { in.setAxis("Horizontal", -7); });
    EXPECT_EQ(input->axis("Horizontal"), -1);
}

TEST_F(InputTest, TouchGoesThroughItsPhasesAndIsGoneAfterEnding) {
    frameWith([](Input& in) { in.touchDown(3, {100, 200}); });
    ASSERT_NE(input->touch(3), nullptr);
    EXPECT_EQ(input->touch(3)->phase, TouchPhase::Began);
    EXPECT_TRUE(input->anyTouchBegan());
    step();
    EXPECT_EQ(input->touch(3)->phase, TouchPhase::Stationary);
    EXPECT_FALSE(input->anyTouchBegan());
    frameWith([](Input& in) {
        in.touchMove(3, {110, 200});
        in.touchMove(3, {130, 195});
    });
    EXPECT_EQ(input->touch(3)->phase, TouchPhase::Moved);
    // Moves within a frame add up, measured from where the last frame left the touch: (130, 195) -
    // (100, 200) = (30, -5), not the (20, -5) of the last move alone.
    EXPECT_EQ(input->touch(3)->delta, Vec2(30, -5));
    EXPECT_EQ(input->touch(3)->position, Vec2(130, 195));
    step();
    EXPECT_EQ(input->touch(3)->delta, Vec2(0));
    frameWith([](Input& in) { in.touchUp(3); });
    EXPECT_EQ(input->touch(3)->phase, TouchPhase::Ended);
    step();
    EXPECT_EQ(input->touch(3), nullptr);
    EXPECT_TRUE(input->touches().empty());
}

TEST_F(InputTest, ATouchLiftedInItsFirstFrameEndsInTheNext) {
    frameWith([](Input& in) {
        in.touchDown(0, {5, 5});
        in.touchUp(0);
    });
    // Began and Ended need a frame each, so the lift is held back and shown in the next one.
    // touchIsDown() already tells the truth about the finger.
    EXPECT_EQ(input->touch(0)->phase, TouchPhase::Began);
    EXPECT_FALSE(input->touchIsDown(0));
    step();
    EXPECT_EQ(input->touch(0)->phase, TouchPhase::Ended);
    step();
    EXPECT_EQ(input->touch(0), nullptr);
}

TEST_F(InputTest, AnIdCanGoDownAgainInTheFrameItEnded) {
    frameWith([](Input& in) { in.touchDown(1, {0, 0}); });
    frameWith([](Input& in) {
        in.touchUp(1);
        in.touchDown(1, {50, 50});
    });
    // The new press takes the place of the ended touch, so there is still one entry for the id,
    // and its Ended phase is not seen by readers of this frame.
    ASSERT_EQ(input->touches().size(), 1u);
    EXPECT_EQ(input->touch(1)->phase, TouchPhase::Began);
    EXPECT_EQ(input->touch(1)->position, Vec2(50, 50));
}

// A finger tapped and put down again within one frame: the second press is a touch that
// stays down, not one that ends with the first tap.
TEST_F(InputTest, AnIdPutDownAgainInTheFrameItBeganStaysDown) {
    frameWith([](Input& in) {
        in.touchDown(2, {0, 0});
        in.touchUp(2);
        in.touchDown(2, {40, 40});
    });
    EXPECT_TRUE(input->touchIsDown(2));
    step();
    // Without the second press cancelling the held-back lift, the phase here would be Ended.
    ASSERT_NE(input->touch(2), nullptr);
    EXPECT_EQ(input->touch(2)->phase, TouchPhase::Stationary);
    EXPECT_TRUE(input->touchIsDown(2));
    frameWith([](Input& in) { in.touchUp(2); });
    EXPECT_EQ(input->touch(2)->phase, TouchPhase::Ended);
}

TEST_F(InputTest, TheBackKeyIsEscape) {
    frameWith([](Input& in) { in.setKey("Escape", true); });
    EXPECT_TRUE(input->back());
    EXPECT_TRUE(input->backDown());
    step();
    EXPECT_TRUE(input->back());
    EXPECT_FALSE(input->backDown());
}

TEST_F(InputTest, MouseButtonsHaveEdgesLikeButtons) {
    frameWith([](Input& in) {
        in.setMousePosition({12, 34});
        in.setMouseButton(1, true);
    });
    EXPECT_EQ(input->mousePosition(), Vec2(12, 34));
    EXPECT_TRUE(input->mouseButtonDown(1));
    EXPECT_FALSE(input->mouseButton(0));
    frameWith([](Input& in) { in.setMouseButton(1, false); });
    EXPECT_TRUE(input->mouseButtonUp(1));
}

TEST_F(InputTest, KeyNamesAreTheKnownOnes) {
    for (const char* name : {"A", "T", "Z", "0", "9", "F12", "Escape", "Space", "LeftShift"})
        EXPECT_TRUE(Input::isKeyName(name)) << name;
    // Names are case-sensitive and have no short forms, and a button name such as Fire1 is not a
    // key.
    for (const char* name : {"", "a", "escape", "F13", "Esc", "Fire1"})
        EXPECT_FALSE(Input::isKeyName(name)) << name;
}

TEST_F(InputTest, AskingForAnUnknownKeyIsAProgrammingError) {
    // A misspelt name ends the process instead of reading as "not pressed". EXPECT_DEATH runs the
    // call in a child process and matches the message on its error output.
    EXPECT_DEATH((void)input->key("escape"), "unknown key name");
}

// Records what it finds when the input service hands it the frame's input.
struct Watcher : Service, InputListener {
    // One entry per frame, so the length also shows how often the listener was called.
    std::vector<bool> seen;
    void inputRead(Input& in) override { seen.push_back(in.buttonDown("Shoot")); }
};

TEST_F(InputTest, ListenersActAfterEverySourceWrote) {
    // Being a service of the world is enough to be called: nothing here registers the watcher with
    // Input.
    auto& watcher = world.addService(std::make_unique<Watcher>());
    // A source added after the test's own still writes before the listener runs.
    struct Late : InputSource {
        // Flips the button each frame: down, up, down. That gives a down edge in frames 1 and 3,
        // hence true, false, true.
        void poll(Input& in) override { in.setButton("Shoot", !in.button("Shoot")); }
    };
    input->addSource(std::make_unique<Late>());
    step(3);
    EXPECT_EQ(watcher.seen, (std::vector<bool>{true, false, true}));
}

TEST_F(InputTest, SourcesCanBeFoundAndRemoved) {
    EXPECT_EQ(input->findSource<test::FrameWrites>(), writes);
    // Input owned the source, so writes must not be used after this line.
    input->removeSource(*writes);
    EXPECT_EQ(input->findSource<test::FrameWrites>(), nullptr);
}

}  // namespace
}  // namespace iw
