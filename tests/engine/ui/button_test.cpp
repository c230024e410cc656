/*
 * Presses UI buttons and checks which methods their bound calls run. A UICall names a target
 * object, a method, optionally a component type, and one argument; a Button keeps lists of them
 * for click, press and release. The fixture's CallLog component on the object "Receiver" records
 * what arrives as "Method:value", so a test compares plain strings. Buttons made by the fixture
 * already carry one click call, TakeString with the button's name, which is why many tests clear
 * the list or expect that entry first.
 */
#include "engine/ui/button.h"

#include "tests/engine/ui/ui_fixture.h"

namespace iw {
namespace {

struct Binding {
    const char* method;
    // Selects which of the four values below is passed; the others are set on the call too but
    // must have no effect.
    CallArgument argument;
    bool b;
    int i;
    float f;
    const char* s;
    const char* received;
};

// UiTest already derives from the GoogleTest base class, so only the parameter interface is added;
// TestWithParam would bring in a second base.
class ButtonBindings : public test::UiTest, public ::testing::WithParamInterface<Binding> {};

TEST_P(ButtonBindings, CallTheMethodByNameWithTheBoundArgument) {
    const Binding& p = GetParam();
    Button& b = button("b", canvas("Canvas"), {100, 100});
    b.onClick.clear();
    UICall c = callTo(p.method);
    c.argument = p.argument;
    c.boolValue = p.b;
    c.intValue = p.i;
    c.floatValue = p.f;
    c.stringValue = p.s;
    b.onClick.push_back(c);
    tap({100, 100});
    EXPECT_EQ(calls->calls, std::vector<std::string>{p.received});
}

// A mismatch falls back to the parameter's default, except that an int converts to a float:
// TakeFloat bound to the int 4 receives 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonBindings,
    ::testing::Values(Binding{"Hit", CallArgument::None, false, 0, 0, "", "Hit"},
                      Binding{"TakeBool", CallArgument::Bool, true, 0, 0, "", "TakeBool:true"},
                      Binding{"TakeInt", CallArgument::Int, false, 3, 0, "", "TakeInt:3"},
                      Binding{"TakeFloat", CallArgument::Float, false, 0, 2.5f, "",
                              "TakeFloat:2.5"},
                      Binding{"TakeString", CallArgument::String, false, 0, 0, "later",
                              "TakeString:later"},
                      // An argument the method does not take gives it its default.
                      Binding{"TakeInt", CallArgument::None, false, 0, 0, "", "TakeInt:0"},
                      Binding{"TakeFloat", CallArgument::Int, false, 4, 0, "", "TakeFloat:4"},
                      // A method without a parameter ignores the bound argument.
                      Binding{"Hit", CallArgument::Int, false, 9, 0, "", "Hit"}));

using Buttons = test::UiTest;

TEST_F(Buttons, EveryCallOfTheListRunsInOrder) {
    Button& b = button("b", canvas("Canvas"), {100, 100});
    b.onClick.push_back(callTo("Hit"));
    tap({100, 100});
    // The fixture's own call was in the list first, so it runs before the one added here.
    EXPECT_EQ(calls->calls, (std::vector<std::string>{"TakeString:b", "Hit"}));
}

TEST_F(Buttons, UnderSomethingCoveringTheScreenTheyTakeNoPress) {
    button("b", canvas("Canvas"), {100, 100});
    input->setScreenCovered(true);
    tap({100, 100});
    EXPECT_TRUE(calls->calls.empty());
    // The same tap now works, so it was the cover, and not a missed position, that swallowed the
    // first one.
    input->setScreenCovered(false);
    tap({100, 100});
    EXPECT_EQ(calls->calls, (std::vector<std::string>{"TakeString:b"}));
}

TEST_F(Buttons, EveryComponentOfTheTargetExposingTheMethodRunsItUnlessOneTypeIsNamed) {
    // A second CallLog on the same object. The call names no component type, so one click must
    // reach both.
    auto& second = calls->object().addComponent<test::CallLog>();
    auto& other = make<test::Recorder>("other");
    Button& b = button("b", canvas("Canvas"), {100, 100});
    b.onClick = {callTo("Hit")};
    b.click();
    EXPECT_EQ(calls->calls.size(), 1u);
    EXPECT_EQ(second.calls.size(), 1u);
    UICall named = callTo("Ping");
    named.target = &other.object();
    // Naming a type narrows the call to components of that type. The Recorder writes its label and
    // the method to the shared journal, giving "r:Ping".
    named.component = "Recorder";
    other.journal = &journal;
    other.label = "r";
    b.onClick = {named};
    b.click();
    EXPECT_EQ(journal, std::vector<std::string>{"r:Ping"});
}

TEST_F(Buttons, CallsReachComponentsOfAnInactiveTarget) {
    // Being inactive stops neither the lookup nor the call, so a button can work on a hidden
    // object.
    calls->object().setActive(false);
    Button& b = button("b", canvas("Canvas"), {100, 100});
    b.click();
    EXPECT_EQ(calls->calls, std::vector<std::string>{"TakeString:b"});
}

TEST_F(Buttons, SetActiveSwitchesTheTargetObject) {
    SceneObject& panel = make("Panel");
    panel.setActive(false);
    Button& b = button("b", canvas("Canvas"), {100, 100});
    UICall show;
    show.target = &panel;
    // SetActive acts on the object itself and needs no component to expose it. The panel starts
    // inactive, so this also shows that a button can open a hidden panel.
    show.method = "SetActive";
    show.argument = CallArgument::Bool;
    show.boolValue = true;
    b.onClick = {show};
    tap({100, 100});
    EXPECT_TRUE(panel.activeSelf());
}

TEST_F(Buttons, AMissingTargetOrAMethodNobodyExposesIsLogged) {
    Button& b = button("Play", canvas("Canvas"), {100, 100});
    UICall lost;
    lost.method = "PlayBtn";
    UICall typo = callTo("PlayBtn");
    UICall wrongType = callTo("Hit");
    wrongType.component = "Recorder";
    // Three separate faults: no target, a method that nobody exposes, and a component type the
    // target lacks. Each one is logged with the button's path, and a faulty call does not keep the
    // next one from being tried.
    b.onClick = {lost, typo, wrongType};
    b.click();
    EXPECT_TRUE(world.log().contains("Canvas/Play: the call of \"PlayBtn\" has no target"));
    EXPECT_TRUE(
        world.log().contains("Canvas/Play: no component of Receiver exposes \"PlayBtn\""));
    EXPECT_TRUE(world.log().contains("Canvas/Play: no Recorder of Receiver exposes \"Hit\""));
    EXPECT_TRUE(calls->calls.empty());
}

// What a scene load checks before any press: the same faults the press would log, and an
// argument the method does not take, which a press would silently turn into its default.
TEST_F(Buttons, EveryWrongCallIsFoundBeforeItRuns) {
    struct Case {
        const char* method;
        const char* component;
        CallArgument argument;
        bool targeted;
        const char* says;  // "" for a call that reaches its method
    } cases[] = {
        {"Hit", "", CallArgument::None, true, ""},
        {"TakeFloat", "", CallArgument::Int, true, ""},
        {"TakeString", "CallLog", CallArgument::String, true, ""},
        {"SetActive", "", CallArgument::Bool, true, ""},
        {"Hit", "", CallArgument::None, false, "the call of \"Hit\" has no target"},
        {"PlayBtn", "", CallArgument::None, true, "no component of Receiver exposes \"PlayBtn\""},
        {"Hit", "Recorder", CallArgument::None, true, "no Recorder of Receiver exposes \"Hit\""},
        {"TakeInt", "", CallArgument::None, true,
         "CallLog.TakeInt of Receiver takes an int, the call gives no argument"},
        {"TakeBool", "", CallArgument::String, true,
         "CallLog.TakeBool of Receiver takes a bool, the call gives a string"},
        {"Hit", "", CallArgument::Float, true,
         "CallLog.Hit of Receiver takes no argument, the call gives a float"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        UICall call = callTo(c.method);
        call.component = c.component;
        call.argument = c.argument;
        // callTo() fills in the Receiver as target, so the case without one has to clear it.
        if (!c.targeted) call.target = {};
        // check() returns the fault as text, empty when the call is good. It is stricter than a
        // click: TakeInt without an argument would run with 0, but is reported here.
        EXPECT_EQ(call.check(), c.says);
    }
    Button& b = button("b", canvas("Canvas"), {100, 100});
    b.onRelease = {callTo("Hit"), callTo("Hop")};
    // The index counts from 0 within the named list: Hit at 0 is good, so the report points at Hop
    // in place 1.
    EXPECT_EQ(b.checkBindings(), "onRelease[1]: no component of Receiver exposes \"Hop\"");
    EXPECT_TRUE(calls->calls.empty()) << "checking runs nothing";
}

TEST_F(Buttons, ClickRunsNothingWhenNotInteractable) {
    Button& b = button("b", canvas("Canvas"), {100, 100});
    b.interactable = false;
    b.click();
    // Restored before the button is disabled, so that the second click is stopped by the enabled
    // state alone.
    b.interactable = true;
    b.setEnabled(false);
    b.click();
    EXPECT_TRUE(calls->calls.empty());
}

TEST_F(Buttons, AButtonPressedWhileLockedDoesNotClickWhenUnlockedBeforeTheRelease) {
    Button& b = button("b", canvas("Canvas"), {100, 100});
    b.interactable = false;
    // Whether a press counts is decided when the finger goes down. Unlocking before the lift must
    // not turn it into a click, while the full tap afterwards works as usual.
    press({100, 100});
    b.interactable = true;
    lift();
    EXPECT_TRUE(calls->calls.empty());
    tap({100, 100});
    EXPECT_EQ(calls->calls.size(), 1u);
}

TEST_F(Buttons, PressAndReleaseCallsFollowTheFinger) {
    Button& b = button("Fire", canvas("Canvas"), {100, 100});
    b.onClick.clear();
    UICall down = callTo("TakeBool");
    down.argument = CallArgument::Bool;
    down.boolValue = true;
    // Copies target, method and argument kind, so the two calls differ only in the value sent:
    // true while held, false after.
    UICall up = down;
    up.boolValue = false;
    b.onPress = {down};
    b.onRelease = {up};
    press({100, 100});
    EXPECT_EQ(calls->calls, std::vector<std::string>{"TakeBool:true"});
    moveTo({500, 500});  // released away from the button: still a release, no click
    lift();
    EXPECT_EQ(calls->calls, (std::vector<std::string>{"TakeBool:true", "TakeBool:false"}));
}

TEST_F(Buttons, AHeldButtonThatIsHiddenLetsGo) {
    Button& b = button("Fire", canvas("Canvas"), {100, 100});
    b.onClick.clear();
    b.onPress = {callTo("TakeString", "down")};
    b.onRelease = {callTo("TakeString", "up")};
    press({100, 100});
    b.object().setActive(false);
    // Hiding the button runs the release calls at once, without waiting for the finger. Otherwise
    // whatever the press switched on would stay on.
    EXPECT_EQ(calls->calls, (std::vector<std::string>{"TakeString:down", "TakeString:up"}));
    lift();
    // The real lift must not run the release a second time, so the count stays at 2.
    EXPECT_EQ(calls->calls.size(), 2u);
}

// Destroys an object when called, as a panel's close button does.
struct Destroyer : Component {
    static constexpr const char* typeName = "Destroyer";
    // Registers Close under its name, which is how a UICall finds it. The victim must be set
    // before the call, as Close() dereferences it.
    static void describe(TypeBuilder& t) { t.method("Close", &Destroyer::Close); }
    Ref<SceneObject> victim;
    void Close() { world().destroy(*victim); }
};

TEST_F(Buttons, AClickThatDestroysItsButtonIsSafe) {
    Button& b = button("Close", canvas("Canvas"), {100, 100});
    auto& d = make<Destroyer>("d");
    d.victim = &b.object();
    UICall close;
    close.target = &d.object();
    close.method = "Close";
    // Placed ahead of the fixture's call, so the button is destroyed while its list is still being
    // run. The "TakeString:Close" entry expected below shows that the rest of the list runs all
    // the same.
    b.onClick.insert(b.onClick.begin(), close);
    tap({100, 100});
    EXPECT_EQ(world.scene().findPath("Canvas/Close"), nullptr);
    EXPECT_EQ(calls->calls, std::vector<std::string>{"TakeString:Close"});
    // One more frame with the button gone, so that anything still holding on to it would show up
    // here.
    step();
}

}  // namespace
}  // namespace iw
