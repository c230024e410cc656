/*
 * Feeds hand-made device events to a DeviceInput and checks what the Input service makes of them:
 * keys, axes, virtual buttons, mouse, touches and focus. The helpers key(), mouse() and finger()
 * push events, and a test reads the Input after step(), so everything pushed between two steps
 * belongs to one frame. Edges such as keyDown() last for one frame, while held state lasts until
 * the matching release or the loss of focus. Several tests also write an axis directly, to show
 * that an idle device leaves it alone.
 */
#include "engine/platform/device_input.h"

#include "tests/support/test_world.h"

#include <algorithm>

namespace iw {
namespace {

// A key's code is its index in the name table. A name that is not there gives the table's size,
// which the device ignores, so a misspelt key in a test looks like a key that was never pressed.
int keyOf(std::string_view name) {
    const auto& names = Input::keyNames();
    return int(std::find(names.begin(), names.end(), name) - names.begin());
}

class DeviceInputTest : public test::TestWorld {
protected:
    // The Input is owned by the world and the device by the Input; both members are plain pointers
    // that are valid as long as the world is. The cast is needed because addSource() does not
    // return the concrete type.
    DeviceInputTest() {
        input = &world.addService(std::make_unique<Input>());
        device = static_cast<DeviceInput*>(&input->addSource(std::make_unique<DeviceInput>()));
    }
    void key(std::string_view name, bool down) {
        DeviceEvent e;
        e.kind = down ? DeviceEventKind::KeyDown : DeviceEventKind::KeyUp;
        e.key = keyOf(name);
        device->push(e);
    }
    // The motion is passed separately and is not worked out from successive positions, so a test
    // has to give both.
    void mouse(DeviceEventKind kind, Vec2 at, int button = 0, Vec2 motion = Vec2(0)) {
        DeviceEvent e;
        e.kind = kind;
        e.position = at;
        e.button = button;
        e.motion = motion;
        device->push(e);
    }
    void finger(DeviceEventKind kind, int64_t id, Vec2 at) {
        DeviceEvent e;
        e.kind = kind;
        e.finger = id;
        e.position = at;
        device->push(e);
    }

    Input* input = nullptr;
    DeviceInput* device = nullptr;
};

TEST_F(DeviceInputTest, KeysAreHeldFromDownToUpWithOneFrameEdges) {
    key("T", true);
    step();
    EXPECT_TRUE(input->keyDown("T"));
    EXPECT_TRUE(input->key("T"));
    key("T", true);  // the key repeating
    step();
    EXPECT_TRUE(input->key("T"));
    // A second down event for a held key is no new press: the key stays held and the edge is not
    // raised again.
    EXPECT_FALSE(input->keyDown("T"));
    key("T", false);
    step();
    EXPECT_TRUE(input->keyUp("T"));
    EXPECT_FALSE(input->key("T"));
}

TEST_F(DeviceInputTest, EscapeIsTheBackKey) {
    key("Escape", true);
    step();
    EXPECT_TRUE(input->backDown());
}

struct AxisCase {
    std::vector<const char*> held;
    float horizontal, vertical;
};

class DeviceAxes : public DeviceInputTest, public ::testing::WithParamInterface<AxisCase> {};

// Keys that pull opposite ways cancel, and two keys for one direction count once: Left with A
// gives -1, not -2. W with D gives a full 1 on both axes, so the diagonal is not shortened.
TEST_P(DeviceAxes, ArrowsAndWasdDriveTheAxes) {
    for (const char* k : GetParam().held) key(k, true);
    step();
    EXPECT_EQ(input->axis("Horizontal"), GetParam().horizontal);
    EXPECT_EQ(input->axis("Vertical"), GetParam().vertical);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeviceAxes,
                         ::testing::Values(AxisCase{{"W"}, 0, 1}, AxisCase{{"Up"}, 0, 1},
                                           AxisCase{{"S"}, 0, -1}, AxisCase{{"Down"}, 0, -1},
                                           AxisCase{{"A"}, -1, 0}, AxisCase{{"Left"}, -1, 0},
                                           AxisCase{{"D"}, 1, 0}, AxisCase{{"Right"}, 1, 0},
                                           AxisCase{{"W", "D"}, 1, 1},
                                           AxisCase{{"A", "D"}, 0, 0},     // both ways: still
                                           AxisCase{{"Left", "A"}, -1, 0}  // two keys, one way
                                           ));

TEST_F(DeviceInputTest, ReleasingTheKeysZeroesTheAxisOnceAndThenLeavesItToOthers) {
    key("W", true);
    step();
    key("W", false);
    // This step writes the zero that ends the movement. From the next one on the keyboard leaves
    // the axis alone, or it would wipe out the 0.5 set below.
    step();
    EXPECT_EQ(input->axis("Vertical"), 0);
    // The on-screen stick writes the axis afterwards; the idle keyboard must not undo it.
    input->setAxis("Vertical", 0.5f);
    step();
    EXPECT_EQ(input->axis("Vertical"), 0.5f);
}

TEST_F(DeviceInputTest, KeysHoldTheVirtualButtons) {
    for (const KeyButton& b : keyButtons()) {
        for (const char* k : b.keys) {
            // A button's key list may have unused slots, null or empty, which name no key.
            if (!k || !*k) continue;
            key(k, true);
            step();
            EXPECT_TRUE(input->buttonDown(b.button)) << b.button << " from " << k;
            // Each key is let go before the next is tried. If one were still down, the button
            // would already be held and the next key would raise no buttonDown().
            key(k, false);
            step();
            EXPECT_TRUE(input->buttonUp(b.button)) << b.button << " from " << k;
        }
    }
}

TEST_F(DeviceInputTest, EveryNamedButtonHasAKey) {
    for (const char* name : {"Fire1", "Fire2", "Fire3", "Shoot", "Jump"}) {
        // The names are compared as string views, since comparing the plain pointers would compare
        // addresses and not text.
        auto b = std::find_if(keyButtons().begin(), keyButtons().end(),
                              [&](const KeyButton& k) { return std::string_view(k.button) == name; });
        EXPECT_NE(b, keyButtons().end()) << name;
    }
}

// Space and LeftControl both stand for Fire1, so the release of one must not release the button
// while the other is down.
TEST_F(DeviceInputTest, TwoKeysOfOneButtonHoldItUntilBothAreUp) {
    key("Space", true);
    key("LeftControl", true);
    step();
    key("Space", false);
    step();
    EXPECT_TRUE(input->button("Fire1"));
    key("LeftControl", false);
    step();
    EXPECT_FALSE(input->button("Fire1"));
}

TEST_F(DeviceInputTest, TheMouseLooksAroundOnlyWhileTheRightButtonIsHeld) {
    mouse(DeviceEventKind::MouseMove, {100, 100}, 0, {5, 0});
    step();
    EXPECT_EQ(input->axis("Mouse X"), 0);
    mouse(DeviceEventKind::MouseDown, {100, 100}, 1);
    // The button and the move arrive in the same frame, and the move already counts. The axis is
    // the frame's motion in pixels times mouseLookPerPixel, with its sign kept.
    mouse(DeviceEventKind::MouseMove, {104, 98}, 0, {4, -2});
    step();
    EXPECT_FLOAT_EQ(input->axis("Mouse X"), 4 * DeviceInput::mouseLookPerPixel);
    EXPECT_FLOAT_EQ(input->axis("Mouse Y"), -2 * DeviceInput::mouseLookPerPixel);
    step();  // held still
    // The axis shows the motion of one frame, not a position, so it falls back to 0 when the mouse
    // rests with the button still down.
    EXPECT_EQ(input->axis("Mouse X"), 0);
    mouse(DeviceEventKind::MouseMove, {200, 98}, 0, {96, 0});
    step();
    EXPECT_EQ(input->axis("Mouse X"), 1);  // a fast flick saturates
    mouse(DeviceEventKind::MouseUp, {200, 98}, 1);
    step();
    // The release leaves the axis at 0. After that the mouse does not write it until the right
    // button is down again, which lets the value set next survive.
    EXPECT_EQ(input->axis("Mouse X"), 0);
    input->setAxis("Mouse X", 0.3f);  // the drag pad's write stays
    step();
    EXPECT_FLOAT_EQ(input->axis("Mouse X"), 0.3f);
}

TEST_F(DeviceInputTest, TheMouseButtonsAndPositionReachTheInputForTheUi) {
    mouse(DeviceEventKind::MouseMove, {320, 200});
    mouse(DeviceEventKind::MouseDown, {321, 201}, 0);
    step();
    // Button events carry a position too: the press at (321, 201) replaces the earlier move to
    // (320, 200) of the same frame, so a click lands where it was made.
    EXPECT_EQ(input->mousePosition(), Vec2(321, 201));
    EXPECT_TRUE(input->mouseButtonDown(0));
    mouse(DeviceEventKind::MouseUp, {330, 210}, 0);
    step();
    EXPECT_TRUE(input->mouseButtonUp(0));
    EXPECT_EQ(input->mousePosition(), Vec2(330, 210));
}

TEST_F(DeviceInputTest, FingersBecomeTouchesWithSmallIds) {
    finger(DeviceEventKind::FingerDown, 777001, {10, 20});
    finger(DeviceEventKind::FingerDown, 777002, {50, 60});
    step();
    ASSERT_EQ(input->touches().size(), 2u);
    // The device's finger ids can be large, so each finger gets the lowest free number from 0 up
    // and keeps it while it is down.
    EXPECT_EQ(input->touches()[0].id, 0);
    EXPECT_EQ(input->touches()[1].id, 1);
    EXPECT_EQ(input->touches()[0].phase, TouchPhase::Began);
    finger(DeviceEventKind::FingerMove, 777002, {55, 60});
    step();
    ASSERT_NE(input->touch(1), nullptr);
    EXPECT_EQ(input->touch(1)->phase, TouchPhase::Moved);
    EXPECT_EQ(input->touch(1)->delta, Vec2(5, 0));
    finger(DeviceEventKind::FingerUp, 777001, {10, 20});
    step();
    EXPECT_EQ(input->touch(0)->phase, TouchPhase::Ended);
    // A new finger takes the free id again.
    finger(DeviceEventKind::FingerDown, 777003, {1, 1});
    step();
    // This frame has no finger events; the touch stays where it landed, because a resting finger
    // is still a touch.
    step();
    EXPECT_NE(input->touch(0), nullptr);
    EXPECT_EQ(input->touch(0)->position, Vec2(1, 1));
}

// A finger lifted in the frame another one lands keeps its id until its end is seen, so
// the new finger may not take it: the UI would lose the first finger's lift (and its click).
TEST_F(DeviceInputTest, AFingerLandingAsAnotherLiftsTakesAnotherId) {
    // A failed ASSERT_NE leaves only the lambda, which is enough to keep a missing touch from
    // being read; the test itself goes on.
    auto expectTouch = [&](int id, TouchPhase phase, Vec2 at) {
        const Touch* t = input->touch(id);
        ASSERT_NE(t, nullptr) << "touch " << id;
        EXPECT_EQ(t->phase, phase) << "touch " << id;
        EXPECT_EQ(t->position, at) << "touch " << id;
    };
    finger(DeviceEventKind::FingerDown, 41, {10, 20});
    step();
    finger(DeviceEventKind::FingerUp, 41, {10, 20});
    finger(DeviceEventKind::FingerDown, 42, {50, 60});
    step();
    expectTouch(0, TouchPhase::Ended, {10, 20});
    expectTouch(1, TouchPhase::Began, {50, 60});
    // A finger tapped within one frame is still down to the input until the next frame.
    finger(DeviceEventKind::FingerDown, 43, {5, 5});
    finger(DeviceEventKind::FingerUp, 43, {5, 5});
    finger(DeviceEventKind::FingerDown, 44, {7, 7});
    step();
    expectTouch(0, TouchPhase::Began, {5, 5});
    expectTouch(2, TouchPhase::Began, {7, 7});
}

// Without a down event there is no touch to move or end, and neither event may create one.
TEST_F(DeviceInputTest, MovesOfUnknownFingersAreIgnored) {
    finger(DeviceEventKind::FingerMove, 5, {1, 1});
    finger(DeviceEventKind::FingerUp, 5, {1, 1});
    step();
    EXPECT_TRUE(input->touches().empty());
}

TEST_F(DeviceInputTest, LosingTheFocusLetsGoOfEverything) {
    key("W", true);
    key("Space", true);
    mouse(DeviceEventKind::MouseDown, {5, 5}, 1);
    finger(DeviceEventKind::FingerDown, 9, {5, 5});
    step();
    // No up events follow for what is held, so the loss of focus itself has to release keys,
    // buttons and fingers and bring the axis back to 0.
    device->push({DeviceEventKind::FocusLost});
    step();
    EXPECT_FALSE(input->key("W"));
    EXPECT_EQ(input->axis("Vertical"), 0);
    EXPECT_FALSE(input->button("Fire1"));
    EXPECT_FALSE(input->mouseButton(1));
    // Both outcomes are accepted: the touch is gone, or it is shown once more as ended.
    EXPECT_TRUE(input->touches().empty() || input->touches()[0].phase == TouchPhase::Ended);
}

// The focus as game code sees it, frame by frame: the events of each frame, then whether the
// window has the focus and which edge the frame shows.
TEST_F(DeviceInputTest, FocusLossAndReturnAreSeenForOneFrame) {
    using K = DeviceEventKind;
    struct Frame {
        std::vector<K> events;
        bool focused, lost, gained;
    };
    // Each row goes on from the state the last one left. A second loss, or a gain while focused,
    // raises no edge. Losing and regaining the focus within one frame shows both edges and ends
    // focused.
    const Frame frames[] = {
        {{}, true, false, false},
        {{K::FocusLost}, false, true, false},
        {{}, false, false, false},
        {{K::FocusLost}, false, false, false},  // minimised after losing the keyboard
        {{K::FocusGained}, true, false, true},
        {{}, true, false, false},
        {{K::FocusLost, K::FocusGained}, true, true, true},
        {{K::FocusGained}, true, false, false},
    };
    int n = 0;
    for (const Frame& f : frames) {
        for (K k : f.events) device->push({k});
        step();
        EXPECT_EQ(input->hasFocus(), f.focused) << "frame " << n;
        EXPECT_EQ(input->focusLost(), f.lost) << "frame " << n;
        EXPECT_EQ(input->focusGained(), f.gained) << "frame " << n;
        ++n;
    }
}

TEST_F(DeviceInputTest, KeysOutsideTheTableAreIgnored) {
    DeviceEvent e;
    e.kind = DeviceEventKind::KeyDown;
    // The two nearest codes outside the table are tried, one below its start and one past its end;
    // neither may be used as an index.
    e.key = -1;
    device->push(e);
    e.key = int(Input::keyNames().size());
    device->push(e);
    step();
    EXPECT_FALSE(input->key("A"));
}

}  // namespace
}  // namespace iw
