/*
 * Checks which element a pointer reaches and when a press becomes a click. The table test stacks
 * two buttons, lets each case alter the scene, taps the centre and compares the calls logged by
 * the fixture's receiver, where each button's click sends its own name. The tests after it follow
 * fingers and the mouse over several frames: the press ties an element to the pointer, moves keep
 * that tie, and the release decides about the click. The last one fixes the order in which
 * elements are listed, which is also what puts one above another.
 */
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"

#include "tests/engine/ui/ui_fixture.h"

namespace iw {
namespace {

// Two buttons over each other at the screen centre: "low" first, "high" later in the tree, so
// "high" is on top. Each case changes the scene and says which button a tap there clicks.
struct Routing {
    // Becomes part of the test's name through the generator at the end of the table, so it must be
    // unique and hold only letters, digits and underscores.
    const char* name;
    // Runs after both buttons exist and before the tap. It gets the fixture so that a case can add
    // further elements through the public helpers.
    std::function<void(test::UiTest&, SceneObject& canvas, Button& low, Button& high)> change;
    const char* clicked;  // "" for none
};

class PointerRouting : public test::UiTest, public ::testing::WithParamInterface<Routing> {};

TEST_P(PointerRouting, ATapReachesTheTopmostElementThatTakesIt) {
    SceneObject& c = canvas("Canvas");
    Button& low = button("low", c, {960, 540});
    // Both buttons contain the tapped centre, so only stacking and the case's change decide which
    // one gets it.
    Button& high = button("high", c, {960, 540}, {50, 50});
    GetParam().change(*this, c, low, high);
    tap({960, 540});
    std::vector<std::string> expected;
    // For an empty name the expected list stays empty. The whole list is compared, so a tap that
    // clicked both buttons would fail too.
    if (*GetParam().clicked) expected.push_back(std::string("TakeString:") + GetParam().clicked);
    EXPECT_EQ(calls->calls, expected);
}

void same(test::UiTest&, SceneObject&, Button&, Button&) {}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointerRouting,
    ::testing::Values(
        Routing{"LaterSiblingOnTop", same, "high"},
        Routing{"InactiveTopPassesTheTouch",
                [](auto&, auto&, auto&, Button& high) { high.object().setActive(false); }, "low"},
        Routing{"InactiveParentHidesTheSubtree",
                [](test::UiTest& t, SceneObject& c, Button& low, Button& high) {
                    // The button keeps its own active flag; the inactive parent alone must take it
                    // out of routing.
                    SceneObject& holder = t.element("holder", c, {960, 540});
                    high.object().setParent(&holder);
                    holder.setActive(false);
                },
                "low"},
        Routing{"DisabledButtonComponentPassesTheTouchToItsImage",
                [](auto&, auto&, auto&, Button& high) { high.setEnabled(false); }, ""},
        Routing{"NotInteractableSwallowsTheTouch",
                [](auto&, auto&, auto&, Button& high) { high.interactable = false; }, ""},
        Routing{"GroupNotInteractableSwallowsTheTouch",
                [](auto&, auto&, auto&, Button& high) {
                    high.object().addComponent<CanvasGroup>().interactable = false;
                },
                ""},
        Routing{"GroupNotBlockingLetsTheTouchThrough",
                [](auto&, auto&, auto&, Button& high) {
                    high.object().addComponent<CanvasGroup>().blocksTouches = false;
                },
                "low"},
        Routing{"GroupOfTheWholeCanvasNotBlockingLetsNothingBeTouched",
                [](auto&, SceneObject& c, auto&, auto&) {
                    // The group sits on the canvas object and so covers both buttons, leaving
                    // nothing to take the tap.
                    c.addComponent<CanvasGroup>().blocksTouches = false;
                },
                ""},
        Routing{"TransparentGroupStillBlocks",
                [](auto&, auto&, auto&, Button& high) {
                    // Alpha affects only how the group looks; blocksTouches is left as it was, so
                    // the button still clicks.
                    high.object().addComponent<CanvasGroup>().alpha = 0;
                },
                "high"},
        Routing{"ChildOfTheLowerButtonLiesOnTheHigherOne",
                [](test::UiTest& t, SceneObject&, Button& low, Button&) {
                    // The tree is walked parent first, then its children, then the next sibling,
                    // so whatever hangs under the low button still comes before the high one.
                    t.make<Text>("label", &low.object()).text = "Play";
                },
                "high"},
        Routing{"PanelWithoutControlsOnTopCatchesTheTouch",
                [](test::UiTest& t, SceneObject& c, auto&, auto&) {
                    // Added last, the panel covers both buttons. It has no control to click, yet
                    // the touch stops at it.
                    t.element("panel", c, {960, 540}, {1920, 1080}).addComponent<Image>();
                },
                ""},
        Routing{"PanelThatIsNoRaycastTargetLetsTheTouchThrough",
                [](test::UiTest& t, SceneObject& c, auto&, auto&) {
                    auto& panel = t.element("panel", c, {960, 540}, {1920, 1080});
                    // The same covering panel, but now skipped by the search, so the high button
                    // below it is found.
                    panel.addComponent<Image>().raycastTarget = false;
                },
                "high"},
        Routing{"HigherSortOrderCanvasLiesOnTopWhateverTheSceneOrder",
                [](test::UiTest& t, SceneObject& c, auto&, auto&) {
                    // Order 5 beats the order 1 of the other canvas, although that one is created
                    // later.
                    c.getComponent<Canvas>()->sortOrder = 5;
                    t.button("other", t.canvas("Later", 1), {960, 540});
                },
                "high"},
        Routing{"LaterCanvasOfEqualSortOrderLiesOnTop",
                [](test::UiTest& t, auto&, auto&, auto&) {
                    // Both canvases have sort order 0 here, so their order in the scene decides.
                    t.button("other", t.canvas("Later"), {960, 540});
                },
                "other"},
        Routing{"DisabledCanvasHidesItsElements",
                [](test::UiTest& t, SceneObject& c, auto&, auto&) {
                    // At order -1 this button lies below the first canvas and gets the tap only
                    // once that canvas is disabled.
                    t.button("under", t.canvas("Under", -1), {960, 540});
                    c.getComponent<Canvas>()->setEnabled(false);
                },
                "under"},
        Routing{"ElementsOutsideACanvasAreNotUi",
                [](test::UiTest& t, SceneObject&, Button&, Button& high) {
                    // Without a parent the button has no canvas above it, so the tap goes to the
                    // low one.
                    high.object().setParent(nullptr);
                },
                "low"}),
    [](const auto& info) { return std::string(info.param.name); });

using Pointers = test::UiTest;

TEST_F(Pointers, APressOnALabelReachesTheButtonHoldingIt) {
    SceneObject& c = canvas("Canvas");
    Button& b = button("Play", c, {200, 200});
    auto& label = make<UIRect>("Label", &b.object());
    label.object().addComponent<Text>();
    // The hit names two objects: the element under the point, and the object whose control answers
    // for it. The label has no control of its own, so its parent button is given.
    UIHit hit = ui->hitTest({200, 200});
    EXPECT_EQ(hit.element, &label.object());
    EXPECT_EQ(hit.control, &b.object());
    tap({200, 200});
    EXPECT_EQ(calls->calls, std::vector<std::string>{"TakeString:Play"});
}

TEST_F(Pointers, AClickNeedsTheReleaseOverTheButtonThatWasPressed) {
    SceneObject& c = canvas("Canvas");
    button("a", c, {100, 100});
    button("b", c, {300, 100});
    press({100, 100});
    EXPECT_EQ(ui->pressedBy(0), c.findChild("a"));
    // Releasing over b clicks neither button: the finger has left a, and b was never pressed.
    moveTo({300, 100});
    lift();
    EXPECT_TRUE(calls->calls.empty());
    press({100, 100});
    // Leaving the button does not end the press. The finger comes back to (110, 90), inside a's
    // square from 50 to 150, so the release clicks.
    moveTo({400, 400});
    moveTo({110, 90});
    lift();
    EXPECT_EQ(calls->calls, std::vector<std::string>{"TakeString:a"});
    EXPECT_EQ(ui->pressedBy(0), nullptr);
}

TEST_F(Pointers, AButtonThatTurnsNonInteractableDuringThePressDoesNotClick) {
    SceneObject& c = canvas("Canvas");
    Button& b = button("a", c, {100, 100});
    press({100, 100});
    // The change falls between press and release, so interactable has to be checked again at the
    // release.
    b.interactable = false;
    lift();
    EXPECT_TRUE(calls->calls.empty());
}

TEST_F(Pointers, TwoFingersPressTwoButtonsAtOnce) {
    SceneObject& c = canvas("Canvas");
    button("a", c, {100, 100});
    button("b", c, {300, 100});
    frameWith([](Input& in) {
        in.touchDown(0, {100, 100});
        in.touchDown(1, {300, 100});
    });
    frameWith([](Input& in) {
        in.touchUp(1);
        in.touchUp(0);
    });
    // Both fingers lift in the same frame; sorting keeps the test independent of which click is
    // handled first.
    std::sort(calls->calls.begin(), calls->calls.end());
    EXPECT_EQ(calls->calls, (std::vector<std::string>{"TakeString:a", "TakeString:b"}));
}

TEST_F(Pointers, TheMouseLeftButtonIsAPointerToo) {
    SceneObject& c = canvas("Canvas");
    button("a", c, {100, 100});
    frameWith([](Input& in) {
        in.setMousePosition({100, 100});
        in.setMouseButton(0, true);
    });
    EXPECT_EQ(ui->pressedBy(PointerHandler::mousePointerId), c.findChild("a"));
    frameWith([](Input& in) { in.setMouseButton(0, false); });
    EXPECT_EQ(calls->calls, std::vector<std::string>{"TakeString:a"});
}

TEST_F(Pointers, ElementsAreListedInDrawingOrder) {
    SceneObject& back = canvas("Back", -1);
    SceneObject& front = canvas("Front", 2);
    SceneObject& a = element("a", front, {0, 0});
    element("a1", a, {0, 0});
    element("b", front, {0, 0});
    element("z", back, {0, 0});
    SceneObject& hidden = element("hidden", front, {0, 0});
    hidden.setActive(false);
    std::vector<std::string> names;
    for (const auto& e : ui->elements()) names.push_back(e.object->name);
    // Canvases go by rising sort order, so Back and its child come first although z was created
    // after a and b. Within a canvas a parent precedes its children, and inactive objects are left
    // out.
    EXPECT_EQ(names, (std::vector<std::string>{"Back", "z", "Front", "a", "a1", "b"}));
}

}  // namespace
}  // namespace iw
