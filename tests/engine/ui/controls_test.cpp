/*
 * Tests the on-screen controls that turn touches into virtual input: the joystick and the touch
 * pad write named axes, and the input button holds a named button. Each test moves a finger with
 * press(), moveTo() and lift(), then reads the result from the Input service just as game code
 * would. The rule they share is that a control lets go of its axis or button when the finger
 * lifts, and the stick and the button also when they are hidden.
 */
#include "engine/ui/canvas_group.h"
#include "engine/ui/input_button.h"
#include "engine/ui/joystick.h"
#include "engine/ui/touch_pad.h"

#include "tests/engine/ui/ui_fixture.h"

namespace iw {
namespace {

class Controls : public test::UiTest {
protected:
    Joystick& stick(Vec2 centre = {300, 300}) {
        SceneObject& o = element("Stick", canvas("Canvas"), centre, {300, 300});
        auto& j = o.addComponent<Joystick>();
        // Full deflection is 100 units from the centre, so a press 50 to the right gives 0.5 on
        // the axis.
        j.movementRange = 100;
        j.handle = &make<UIRect>("Knob", &o);
        return j;
    }
    Vec2 axes() const { return {input->axis("Horizontal"), input->axis("Vertical")}; }
};

// Reads the axes in its update, as the ship and the soldier do.
struct AxisReader : Component {
    static constexpr const char* typeName = "AxisReader";
    static void describe(TypeBuilder&) {}
    float horizontal = 0;
    // Reading during the update, not after the frame, shows whether the stick has written its axes
    // before components update.
    void onUpdate() override { horizontal = world().service<Input>()->axis("Horizontal"); }
};

TEST_F(Controls, TheStickWritesItsDeflectionWithinItsRange) {
    Joystick& j = stick();
    auto& reader = make<AxisReader>("reader");
    press({350, 300});
    EXPECT_EQ(axes(), Vec2(0.5f, 0));
    EXPECT_EQ(reader.horizontal, 0.5f);  // the same frame's update sees it
    EXPECT_EQ(j.handle->anchoredPosition, Vec2(50, 0));
    // The finger is 250 below the centre, beyond the range, so both the axis and the knob stop at
    // full deflection.
    moveTo({300, 50});
    EXPECT_EQ(axes(), Vec2(0, -1));
    EXPECT_EQ(j.handle->anchoredPosition, Vec2(0, -100));
    // The offset (100, 100) is about 141 long. Its length is limited, not each axis, so both end
    // near 0.7071 and diagonals are no faster.
    moveTo({400, 400});
    EXPECT_NEAR(axes().x, 0.70711f, 1e-4);
    EXPECT_NEAR(axes().y, 0.70711f, 1e-4);
    lift();
    EXPECT_EQ(axes(), Vec2(0));
    EXPECT_EQ(j.value(), Vec2(0));
    EXPECT_EQ(j.handle->anchoredPosition, Vec2(0));
}

TEST_F(Controls, TheStickKeepsWritingWhileTheFingerMovesOffIt) {
    stick();
    press({300, 300});
    moveTo({1000, 300});  // far outside the stick's own rectangle
    EXPECT_EQ(axes(), Vec2(1, 0));
}

TEST_F(Controls, AStickOnOneAxisLeavesTheOtherAlone) {
    Joystick& j = stick();
    j.axesToUse = JoystickAxes::OnlyHorizontal;
    frameWith([](Input& in) { in.setAxis("Vertical", 0.3f); });
    // The offset is (-50, 80), but only the horizontal part is written. Vertical keeps the 0.3 set
    // before.
    press({250, 380});
    EXPECT_EQ(axes(), Vec2(-0.5f, 0.3f));
}

TEST_F(Controls, TheStickLetsGoWhenHiddenOrLocked) {
    Joystick& j = stick();
    press({400, 300});
    EXPECT_EQ(axes(), Vec2(1, 0));
    j.object().setActive(false);
    EXPECT_EQ(axes(), Vec2(0));
    lift();
    j.object().setActive(true);
    // The group sits on the stick's parent, so the lock reaches the stick through the hierarchy.
    // First it is locked before the press, then in the middle of a drag.
    auto& group = j.object().parent()->addComponent<CanvasGroup>();
    group.interactable = false;
    press({400, 300});
    EXPECT_EQ(axes(), Vec2(0));
    lift();
    group.interactable = true;
    press({400, 300});
    group.interactable = false;
    moveTo({390, 300});
    EXPECT_EQ(axes(), Vec2(0));
}

TEST_F(Controls, AScriptedDragOnTheStickSteers) {
    stick();
    InputScriptResult r = parseInputScript("0 drag 300 300 300 400 0.25\n", "steer.script");
    ASSERT_TRUE(r.script);
    input->addSource(std::make_unique<ScriptedInput>(std::move(*r.script)));
    // The drag lasts 0.25 s, which is 15 frames, and ends 100 above the centre for a full
    // deflection. In the next frame the scripted finger is up and the axes return to 0.
    step(15);
    EXPECT_EQ(axes(), Vec2(0, 1));
    step();
    EXPECT_EQ(axes(), Vec2(0));
}

class Pads : public test::UiTest {
protected:
    TouchPad& pad() {
        // Centred on x = 1400 and 1000 wide, the pad spans 900 to 1900, so a touch at x = 100
        // misses it.
        SceneObject& o = element("Pad", canvas("Canvas"), {1400, 540}, {1000, 1080});
        return o.addComponent<TouchPad>();
    }
    Vec2 look() const { return {input->axis("Mouse X"), input->axis("Mouse Y")}; }
};

TEST_F(Pads, TheDragPadWritesEachFramesDirectionTimesTheSensitivity) {
    TouchPad& p = pad();
    p.xSensitivity = 0.5f;
    press({1400, 540});
    EXPECT_EQ(look(), Vec2(0));
    // Only the direction of the frame's movement counts, not its distance: 30 units to the right
    // become (1, 0), scaled by the x sensitivity to 0.5.
    moveTo({1430, 540});
    EXPECT_EQ(look(), Vec2(0.5f, 0));
    moveTo({1430, 500});
    EXPECT_EQ(look(), Vec2(0, -1));
    step();  // the finger stands still
    EXPECT_EQ(look(), Vec2(0));
    // A move of (3, 4) has length 5 and direction (0.6, 0.8). With sensitivities of 0.5 and 1 that
    // gives (0.3, 0.8).
    moveTo({1433, 504});
    EXPECT_NEAR(look().x, 0.3f, 1e-5);
    EXPECT_NEAR(look().y, 0.8f, 1e-5);
    lift();
    EXPECT_EQ(look(), Vec2(0));
}

TEST_F(Pads, ATouchOutsideThePadDoesNotLook) {
    pad();
    press({100, 540});
    moveTo({150, 540});
    EXPECT_EQ(look(), Vec2(0));
}

TEST_F(Controls, AnOnScreenButtonHoldsAVirtualButton) {
    SceneObject& o = element("Fire", canvas("Canvas"), {1800, 200});
    o.addComponent<InputButton>().buttonName = "Fire3";
    press({1800, 200});
    EXPECT_TRUE(input->buttonDown("Fire3"));
    // buttonDown() holds only in the frame of the press, while button() stays true until release.
    step();
    EXPECT_TRUE(input->button("Fire3"));
    EXPECT_FALSE(input->buttonDown("Fire3"));
    lift();
    EXPECT_TRUE(input->buttonUp("Fire3"));
    press({1800, 200});
    // Hidden while held, the button must release Fire3 even though the finger never lifts.
    o.setActive(false);
    EXPECT_FALSE(input->button("Fire3"));
}

}  // namespace
}  // namespace iw
