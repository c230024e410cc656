/*
 * Runs animators on controllers written as text to a fresh folder and checks parameters,
 * transitions, events, root motion and layers. A test builds a figure(), asks for a state through
 * a parameter or play(), and then steps the world with frames() or the one animator with
 * evaluate(). Journal writes to a record kept by the world, EventLog and Mover to fields of their
 * own, so the tests see what the animator called and in which order. Idle and Raise hold constant
 * poses, so a bone's angle shows the blend weight.
 */
#include "tests/engine/anim/anim_fixture.h"

namespace iw {
namespace {

// Walk and Stroll play the same clip, but Walk leaves for Idle at 0.75 of its length while Stroll
// has no such exit, so a test that needs the walk to go on uses Stroll. Raise returns to Idle as
// soon as raise is false, so a test that wants to stay there has to set it.
constexpr const char* kBasic = R"({"clips": "anim/clips/test.json",
  "parameters": [{"name": "speed", "type": "float"}, {"name": "raise", "type": "bool"}, {"name": "pace", "type": "float"},
                 {"name": "jump", "type": "trigger"}, {"name": "kind", "type": "int", "default": 2},
                 {"name": "dead", "type": "bool"}],
  "layers": [{"name": "Base", "defaultState": "Idle",
    "states": [{"name": "Idle", "clip": "Idle", "behaviours": [{"type": "Journal", "fields": {"label": "idle"}}]},
               {"name": "Raise", "clip": "Raise", "behaviours": [{"type": "Journal", "fields": {"label": "raise"}}]},
               {"name": "Walk", "clip": "Walk"}, {"name": "Stroll", "clip": "Walk"},
               {"name": "Pace", "blend1d": {"parameter": "pace", "children": [
                   {"clip": "Walk", "threshold": 0}, {"clip": "Walk", "threshold": 1, "speed": 2}]}},
               {"name": "Death", "clip": "Death"}],
    "transitions": [
      {"from": "Idle", "to": "Raise", "conditions": [{"parameter": "raise", "mode": "if"}], "duration": 0.5},
      {"from": "Raise", "to": "Idle", "conditions": [{"parameter": "raise", "mode": "ifNot"}], "duration": 0},
      {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "jump", "mode": "if"}], "duration": 0},
      {"from": "Walk", "to": "Idle", "exitTime": 0.75, "duration": 0},
      {"from": "AnyState", "to": "Death", "conditions": [{"parameter": "dead", "mode": "if"}], "duration": 0}]}]})";

// The same names with one type changed and a parameter of its own.
constexpr const char* kOther = R"({"clips": "anim/clips/test.json",
  "parameters": [{"name": "speed", "type": "float"}, {"name": "raise", "type": "int"},
                 {"name": "swim", "type": "float", "default": 4}],
  "layers": [{"name": "Base", "defaultState": "Swim",
    "states": [{"name": "Swim", "clip": "Walk", "behaviours": [{"type": "Journal", "fields": {"label": "swim"}}]}]}]})";

// Kept by the world and not by the behaviour, because the behaviours come from the controller text
// and the tests hold no pointer to them.
struct JournalRecord {
    std::vector<std::string> lines;
};

// Notes entries and exits in order. The label comes from the fields in the controller text, so
// lines from different states can be told apart.
class Journal : public StateBehaviour {
public:
    static constexpr const char* typeName = "Journal";
    static void describeRecord(RecordBuilder<Journal>& r) { r.field("label", &Journal::label); }
    void onStateEnter(Animator& a, const AnimatorStateInfo&, int) override {
        a.world().record<JournalRecord>().lines.push_back("enter:" + label);
    }
    void onStateExit(Animator& a, const AnimatorStateInfo&, int) override {
        a.world().record<JournalRecord>().lines.push_back("exit:" + label);
    }
    std::string label;
};

// Receives clip events. The names given to t.method must match the function names in the clips;
// Step takes the event's argument, Dead has none.
class EventLog : public Component {
public:
    static constexpr const char* typeName = "EventLog";
    static void describe(TypeBuilder& t) {
        t.method("Step", &EventLog::Step);
        t.method("Dead", &EventLog::Dead);
    }
    void Step(std::string side) { heard.push_back(side); }
    void Dead() { heard.push_back("dead"); }
    std::vector<std::string> heard;
};

class AnimatorTest : public test::AnimWorld {
protected:
    AnimatorTest() {
        // The controllers name Journal as a behaviour type, so it is registered before figure()
        // loads one.
        registerStateBehaviour<Journal>(world);
        write("anim/Basic.json", kBasic);
        write("anim/Other.json", kOther);
    }
    std::vector<std::string>& journalLines() { return world.record<JournalRecord>().lines; }
    void frames(int n, float dt) { world.frames(n, dt); }
};

TEST_F(AnimatorTest, ParametersByNameAndByHashWithDefaults) {
    Animator& a = figure("Basic");
    EXPECT_EQ(a.getInteger("kind"), 2);
    a.setFloat(Animator::stringToHash("speed"), 2.5f);
    EXPECT_EQ(a.getFloat("speed"), 2.5f);
    a.setBool("raise", true);
    EXPECT_TRUE(a.getBool(Animator::stringToHash("raise")));
    a.setInteger("kind", 7);
    EXPECT_EQ(a.getInteger("kind"), 7);
}

TEST_F(AnimatorTest, UnknownOrMistypedParametersLogOnceAndChangeNothing) {
    Animator& a = figure("Basic");
    world.log().clear();
    a.setFloat("sped", 1);
    a.setFloat("sped", 2);
    a.setFloat("kind", 3.5f);  // an int
    EXPECT_EQ(logged("sped"), 1);
    EXPECT_EQ(logged("another type for the parameter kind"), 1);
    EXPECT_EQ(a.getInteger("kind"), 2);
    EXPECT_EQ(a.getFloat("sped"), 0);
    a.setFloat("speed", 0.5f);
    // Four refused calls, three for the value and one for a time step that is not a number, leave
    // 0.5 in place and a single log line.
    for (float bad : {std::nanf(""), INFINITY, -INFINITY}) a.setFloat("speed", bad);
    a.setFloat("speed", 1, 0.2f, std::nanf(""));
    EXPECT_EQ(a.getFloat("speed"), 0.5f);
    EXPECT_EQ(logged("parameter speed cannot take"), 1);
}

TEST_F(AnimatorTest, DampedFloatsMoveByOneStepOfTheDampingRule) {
    Animator& a = figure("Basic");
    // A step covers dt / (damping + dt) of the distance left. 0.1 / 0.3 is a third, so the value
    // goes to 1/3, and a third of the remaining 2/3 brings it to 5/9. A dt of 0 makes the share 0,
    // a damping of 0 makes it 1.
    a.setFloat("speed", 1, 0.2f, 0.1f);
    EXPECT_NEAR(a.getFloat("speed"), 1.0f / 3.0f, 1e-6f);
    a.setFloat("speed", 1, 0.2f, 0.1f);
    EXPECT_NEAR(a.getFloat("speed"), 5.0f / 9.0f, 1e-6f);
    a.setFloat("speed", -1, 0.2f, 0);  // no time passes: no change
    EXPECT_NEAR(a.getFloat("speed"), 5.0f / 9.0f, 1e-6f);
    a.setFloat("speed", -1, 0, 0.1f);  // no damping: the target at once
    EXPECT_EQ(a.getFloat("speed"), -1);
}

TEST_F(AnimatorTest, ABoolStartsACrossFadeWhoseWeightsSumToOne) {
    Animator& a = figure("Basic");
    frames(1, 0.1f);
    a.setBool("raise", true);
    // The frame that starts the fade leaves its progress at 0. The fade lasts 0.5 s, so the frames
    // of 0.1 s after it add 0.2 each.
    frames(1, 0.1f);
    ASSERT_TRUE(a.isInTransition());
    EXPECT_TRUE(a.nextState().isName("Raise"));
    EXPECT_TRUE(a.currentState().isName("Idle"));
    const Quat idle = identity(), raised = fromEuler({0, 0, 90});
    for (int i = 0; i < 3; ++i) {
        frames(1, 0.1f);
        float p = a.transitionProgress();
        EXPECT_NEAR(p, 0.2f * float(i + 1), 1e-4f);
        Quat arm = boneRotation(a, HumanBone::RightUpperArm);
        EXPECT_LT(test::degreesBetween(arm, lerp(idle, raised, p)), 0.05f);
        // The arm turns about one axis, so its distances to the two poses add up to 90 degrees
        // just when it lies on the arc between them.
        EXPECT_NEAR(test::degreesBetween(arm, idle) + test::degreesBetween(arm, raised), 90, 0.05f);
    }
    // Two frames bring the progress from 0.6 to 1.0; the third keeps rounding from deciding
    // whether the fade has ended.
    frames(3, 0.1f);
    EXPECT_FALSE(a.isInTransition());
    EXPECT_TRUE(a.currentState().isName("Raise"));
    EXPECT_LT(test::degreesBetween(boneRotation(a, HumanBone::RightUpperArm), raised), 0.01f);
    EXPECT_EQ(a.nextState().hash, 0);
}

TEST_F(AnimatorTest, ATriggerIsConsumedByTheTransitionThatTestsIt) {
    Animator& a = figure("Basic");
    a.setTrigger("jump");
    frames(1, 0.1f);
    EXPECT_TRUE(a.currentState().isName("Walk"));
    // Walk leaves on its own at three quarters (1.5 s); the used trigger does not bring it back.
    frames(18, 0.1f);
    EXPECT_TRUE(a.currentState().isName("Idle"));
    frames(5, 0.1f);
    EXPECT_TRUE(a.currentState().isName("Idle"));
    a.setTrigger("jump");
    // Reset before a step has tested it, the trigger starts nothing.
    a.resetTrigger("jump");
    frames(2, 0.1f);
    EXPECT_TRUE(a.currentState().isName("Idle"));
}

TEST_F(AnimatorTest, AnExitTimeWaitsForItsNormalisedTime) {
    Animator& a = figure("Basic");
    a.play("Walk");
    frames(14, 0.1f);  // 1.4 s of a 2 s clip: 0.7
    EXPECT_TRUE(a.currentState().isName("Walk"));
    EXPECT_NEAR(a.currentState().normalizedTime, 0.7f, 1e-4f);
    // 1.6 s is 0.8 of the clip. One frame would land right on 1.5 s, where rounding decides.
    frames(2, 0.1f);
    EXPECT_TRUE(a.currentState().isName("Idle"));
}

TEST_F(AnimatorTest, NormalisedTimeCountsLoopsAndGrowsPastTheEndOfAOneShot) {
    Animator& a = figure("Basic");
    frames(10, 0.25f);
    EXPECT_TRUE(a.currentState().isName("Idle"));
    // 2.5 s of a 1 s clip: the loops are counted, not wrapped back to 0.5.
    EXPECT_NEAR(a.currentState().normalizedTime, 2.5f, 1e-4f);
    EXPECT_TRUE(a.currentState().loop);
    a.setBool("dead", true);
    frames(1, 0.25f);
    EXPECT_TRUE(a.currentState().isName("Death"));
    EXPECT_FALSE(a.currentState().loop);
    frames(7, 0.25f);  // the any-state transition does not restart the state it leads to
    // Death begins at 0 in the frame that takes the transition, so seven frames of 0.25 s give
    // 1.75. The clip ends at 1 s and does not loop, so the hips stay at its last key, 90 degrees.
    EXPECT_NEAR(a.currentState().normalizedTime, 1.75f, 1e-4f);
    EXPECT_LT(test::degreesBetween(boneRotation(a, HumanBone::Hips), fromEuler({90, 0, 0})), 0.01f);
}

TEST_F(AnimatorTest, EventsFireOncePerPassAcrossTheLoopAndAtTheEndOfAOneShot) {
    Animator& a = figure("Basic");
    auto& heard = a.object().addComponent<EventLog>().heard;
    a.play("Stroll");
    // A step includes the time it ends on but not the one it starts from, so this event fires here
    // and not again in the step from 0.5 to 0.9 s.
    a.evaluate(0.5f);  // the event at exactly 0.5 s
    a.evaluate(0.4f);
    EXPECT_EQ(heard, (std::vector<std::string>{"left"}));
    a.evaluate(1.2f);  // 0.9 to 2.1 s: right, then over the loop boundary
    a.evaluate(0.5f);  // 2.1 to 2.6 s: left of the second pass
    EXPECT_EQ(heard, (std::vector<std::string>{"left", "right", "left"}));
    a.evaluate(2.0f);  // a whole pass in one step: each event once
    // The step from 2.6 to 4.6 s meets right at 3.5 s and left at 4.5 s, so right comes first.
    EXPECT_EQ(heard, (std::vector<std::string>{"left", "right", "left", "right", "left"}));

    // Two clips with events blended: the steps come from the heavier one only.
    heard.clear();
    // Between the thresholds 0 and 1, a pace of 0.4 weighs the children 0.6 and 0.4, so the first
    // is the heavier. If both sent events, left would be heard twice.
    a.setFloat("pace", 0.4f);
    a.play("Pace");
    a.evaluate(0.6f);
    EXPECT_EQ(heard, (std::vector<std::string>{"left"}));

    heard.clear();
    a.play("Death");
    // 1.8 s in all: the event at 1 s fires as the clip ends and does not repeat while the time
    // grows on.
    for (int i = 0; i < 6; ++i) a.evaluate(0.3f);
    EXPECT_EQ(heard, (std::vector<std::string>{"dead"}));
}

TEST_F(AnimatorTest, BehavioursAreEnteredAtTheStartOfATransitionAndLeftAtItsEnd) {
    Animator& a = figure("Basic");
    // The default state is entered when the controller is set, before a frame has run.
    EXPECT_EQ(journalLines(), (std::vector<std::string>{"enter:idle"}));
    a.setBool("raise", true);
    frames(1, 0.1f);
    EXPECT_EQ(journalLines(), (std::vector<std::string>{"enter:idle", "enter:raise"}));
    // Idle is left when the 0.5 s fade ends, so until then both states count as entered.
    frames(6, 0.1f);
    EXPECT_EQ(journalLines(), (std::vector<std::string>{"enter:idle", "enter:raise", "exit:idle"}));
    a.setBool("raise", false);  // a transition of 0 s: entered and left in one step
    frames(1, 0.1f);
    EXPECT_EQ(journalLines(), (std::vector<std::string>{"enter:idle", "enter:raise", "exit:idle",
                                                        "enter:idle", "exit:raise"}));
}

TEST_F(AnimatorTest, ReplacingTheControllerKeepsSameNamedValuesAndRestartsTheLayers) {
    Animator& a = figure("Basic");
    a.setBool("raise", true);
    frames(2, 0.1f);  // in the fade from Idle to Raise
    a.setFloat("speed", 3);
    journalLines().clear();
    ASSERT_TRUE(a.loadController("Other"));
    // The swap falls in the middle of the fade, where Idle and Raise are both entered. Both are
    // left, the one being faded to first, before the new default state is entered.
    EXPECT_EQ(journalLines(), (std::vector<std::string>{"exit:raise", "exit:idle", "enter:swim"}));
    EXPECT_EQ(a.getFloat("speed"), 3);     // same name, same type
    EXPECT_EQ(a.getInteger("raise"), 0);   // same name, another type: its default
    EXPECT_EQ(a.getFloat("swim"), 4);
    EXPECT_TRUE(a.currentState().isName("Swim"));
    EXPECT_EQ(a.currentState().normalizedTime, 0);
    ASSERT_TRUE(a.loadController("Basic"));
    EXPECT_EQ(a.getFloat("speed"), 3);
}

TEST_F(AnimatorTest, AnUnknownControllerNameLogsAndKeepsTheOldOne) {
    Animator& a = figure("Basic");
    auto before = a.controller();
    for (const char* name : {"Missing", "../Basic", "/etc/passwd"}) {
        // Cleared for each name, so the count belongs to that name alone. Names that hold a path
        // fail in the same way as a missing one.
        world.log().clear();
        EXPECT_FALSE(a.loadController(name));
        EXPECT_EQ(a.controller(), before);
        EXPECT_EQ(logged("cannot load controller"), 1) << name;
    }
}

TEST_F(AnimatorTest, CrossFadeToAnUnknownStateChangesNothing) {
    Animator& a = figure("Basic");
    world.log().clear();
    a.crossFade("Jump", 0.2f);
    EXPECT_EQ(logged("no state \"Jump\""), 1);
    EXPECT_FALSE(a.isInTransition());
    a.crossFade("Death", 0);  // 0 s: at once, before any step
    EXPECT_TRUE(a.currentState().isName("Death"));
    EXPECT_EQ(a.currentState().normalizedTime, 0);
}

// A component that takes over root motion: it adds up the lengths of the animator's steps and
// moves nothing, so the object must stay where it is. It needs an Animator on the same object.
class Mover : public Component {
public:
    static constexpr const char* typeName = "Mover";
    static void describe(TypeBuilder&) {}
    void onRootMotionPass() override {
        auto* a = object().getComponent<Animator>();
        taken += glm::length(a->deltaPosition());
    }
    float taken = 0;
};

TEST_F(AnimatorTest, RootMotionMovesTheObjectUnlessAComponentTakesItOver) {
    struct Case {
        bool apply;
        bool taker;
        float yaw;
        Vec3 expected;
    };
    const Case cases[] = {
        {true, false, 0, {0, 0, 1.5f}},   // 1 s of 3 m in 2 s
        {true, false, 90, {1.5f, 0, 0}},  // along the figure's own forward
        {false, false, 0, {0, 0, 0}},
        {true, true, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SceneObject* root = nullptr;
        Animator& a = figure("Basic", &root);
        a.applyRootMotion = c.apply;
        root->transform().setEulerAngles({0, c.yaw, 0});
        Mover* m = c.taker ? &root->addComponent<Mover>() : nullptr;
        a.play("Stroll");
        frames(10, 0.1f);
        Vec3 p = root->transform().position();
        EXPECT_NEAR(glm::length(p - c.expected), 0, 1e-3f) << c.apply << c.taker << c.yaw;
        // The motion is still reported to the component, 1.5 m in 1 s, though the object has not
        // moved.
        if (m) EXPECT_NEAR(m->taken, 1.5f, 1e-3f);
        world.destroy(*root);
        // A frame of 0 s runs between the destruction and the next figure without advancing a
        // clip.
        frames(1, 0);
    }
}

// This is valid JSON only once the four marks are replaced. Mask entries bring their own quotes,
// so an empty text gives an empty list, which by the cases below covers the whole body.
constexpr const char* kLayers = R"({"clips": "anim/clips/test.json",
  "parameters": [],
  "layers": [{"name": "Base", "states": [{"name": "Pose", "clip": "%BASE%"}]},
             {"name": "Arm", "weight": %W%, "blending": "%MODE%", "mask": [%MASK%],
              "states": [{"name": "Up", "clip": "Raise"}]}]})";

TEST_F(AnimatorTest, LayersOverrideOrAddWithinTheirMaskByTheirWeight) {
    struct Case {
        const char* base;
        const char* mode;
        const char* weight;
        const char* mask;
        float arm;    // degrees about z
        float spine;  // degrees about y
    };
    // Raise has the arm at 90 and the spine at 30. Override blends from the base towards that by
    // the weight, so 0.5 over Idle gives 45 and 15. Additive puts the weighted pose on top of the
    // base, so 0.5 over Raise gives 90 + 45 = 135 and 30 + 15 = 45. Bones outside the mask keep
    // the base pose.
    const Case cases[] = {
        {"Idle", "override", "1", "", 90, 30},
        {"Idle", "override", "0.5", "", 45, 15},
        {"Idle", "override", "1", "\"RightUpperArm\"", 90, 0},
        {"Idle", "override", "0", "", 0, 0},
        {"Raise", "additive", "1", "", 180, 60},
        {"Raise", "additive", "0.5", "", 135, 45},
        {"Raise", "additive", "1", "\"Spine\"", 90, 60},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::string text = kLayers;
        // Replaces the first match only, which is enough as each mark stands once in the text.
        auto put = [&](const std::string& key, const std::string& v) { text.replace(text.find(key), key.size(), v); };
        put("%BASE%", c.base);
        put("%MODE%", c.mode);
        put("%W%", c.weight);
        put("%MASK%", c.mask);
        // Each case has a file name of its own, so the store cannot hand out the controller of an
        // earlier case.
        std::string name = "Layers" + std::to_string(n++);
        write("anim/" + name + ".json", text);
        SceneObject* root = nullptr;
        Animator& a = figure(name, &root);
        frames(1, 0.1f);
        Quat arm = boneRotation(a, HumanBone::RightUpperArm);
        Quat spine = boneRotation(a, HumanBone::Spine);
        // degreesBetween treats q and -q as the same turn, which matters at 180 degrees, where
        // either sign may come out.
        EXPECT_LT(test::degreesBetween(arm, angleAxis(c.arm, axis::forward)), 0.05f) << name;
        EXPECT_LT(test::degreesBetween(spine, angleAxis(c.spine, axis::up)), 0.05f) << name;
        world.destroy(*root);
    }
}

TEST_F(AnimatorTest, ADisabledAnimatorNoLongerPoses) {
    Animator& a = figure("Basic");
    // Without this the transition from Raise back to Idle would fire once the animator is enabled
    // again.
    a.setBool("raise", true);
    a.play("Raise");
    a.setEnabled(false);
    // play() has chosen the state, but the bones are not touched while the animator is off.
    frames(2, 0.1f);
    EXPECT_EQ(boneRotation(a, HumanBone::RightUpperArm), identity());
    a.setEnabled(true);
    frames(1, 0.1f);
    EXPECT_LT(test::degreesBetween(boneRotation(a, HumanBone::RightUpperArm), fromEuler({0, 0, 90})), 0.01f);
}

}  // namespace
}  // namespace iw
