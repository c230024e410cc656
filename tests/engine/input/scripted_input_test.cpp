/*
 * Checks input scripts from text to effect. Parsing turns each line, a time followed by an action,
 * into an event, or gives errors with file and line and no script at all. Loading adds the checks
 * on the file itself. The playback tests then hand a parsed script to a ScriptedInput source and
 * step the world, which shows in which frame each event takes hold.
 */
#include "engine/input/scripted_input.h"

#include "tests/support/test_world.h"

#include <filesystem>
#include <fstream>

namespace iw {
namespace {

struct BadLine {
    const char* text;
    const char* error;  // the whole message after "file:"
};

// Holds nothing of its own: it only ties the table of bad lines to the test body, which runs once
// per row.
class ScriptErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptErrors, NameTheFileTheLineAndTheMistake) {
    std::string text = std::string("0 axis Horizontal 1\n\n") + GetParam().text + "\n";
    InputScriptResult r = parseInputScript(text, "run.script");
    EXPECT_FALSE(r.script.has_value());
    // Exactly one error: a mistake must not set off further messages about the rest of its line.
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0], std::string("run.script:3: ") + GetParam().error);
}

// The rows stand behind a line at time 0 that puts no touch down. So a time of 1 is in order, and
// touch 4 is unknown to the parser when it is moved or lifted.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptErrors,
    ::testing::Values(
        BadLine{"soon axis X 1", "expected a time in seconds, found \"soon\""},
        BadLine{"-1 axis X 1", "the time must not be negative"},
        BadLine{"1", "expected an action after \"1\""},
        BadLine{"1 jump", "unknown action \"jump\" (axis, button, key, mouse, touch, tap, "
                          "drag, click)"},
        BadLine{"1 axis Horizontal", "expected an axis value from -1 to 1 after \"Horizontal\""},
        BadLine{"1 axis Horizontal 1.5", "the axis value 1.5 is outside -1 to 1"},
        BadLine{"1 axis Horizontal nan", "expected an axis value from -1 to 1, found \"nan\""},
        BadLine{"1 axis \"\" 1", "expected an axis name, found an empty word"},
        BadLine{"1 button Fire1 hold", "expected down, up or tap, found \"hold\""},
        BadLine{"1 button Fire1 down now", "unexpected \"now\" at the end of the line"},
        BadLine{"1 key escape tap",
                "unknown key \"escape\" (names are as \"T\", \"Escape\", \"Space\")"},
        BadLine{"1 mouse 3 down", "mouse button 3 is not 0, 1 or 2"},
        BadLine{"1 mouse move 10", "expected a y position in pixels after \"10\""},
        BadLine{"1 touch 1000 down 1 1", "touch id 1000 is not 0 to 999"},
        BadLine{"1 touch 4 move 1 1", "touch 4 is not down"},
        BadLine{"1 touch 4 up", "touch 4 is not down"},
        BadLine{"1 touch 4 press 1 1", "expected down, move or up, found \"press\""},
        BadLine{"1 drag 0 0 10 10 0", "the length of a drag must be above 0 seconds"},
        BadLine{"1 click \"Canvas/Play", "a quoted word is not closed"},
        BadLine{"1 click", "expected the path of a UI element after \"click\""}));

TEST(InputScript, ReportsEveryBadLineAndKeepsNothing) {
    InputScriptResult r = parseInputScript("1 axis X 2\n2 touch 1 down 0 0\n3 touch 1 down 0 0\n",
                                           "a.txt");
    EXPECT_FALSE(r.script);
    EXPECT_EQ(r.errors, (std::vector<std::string>{"a.txt:1: the axis value 2 is outside -1 to 1",
                                                  "a.txt:3: touch 1 is already down"}));
}

TEST(InputScript, TimesMustNotGoBack) {
    // Equal times are allowed, as the first two lines show; only the step from 1 back to 0.5 is
    // refused.
    InputScriptResult r = parseInputScript("1 tap 1 1\n1 tap 2 2\n0.5 tap 1 1\n", "b.txt");
    EXPECT_EQ(r.errors, std::vector<std::string>{"b.txt:3: the time 0.5 goes back before 1"});
}

TEST(InputScript, ReadsQuotedWordsCommentsAndEveryAction) {
    // A raw string, so the quotes and backslashes reach the parser just as they would stand in a
    // file.
    const char* text = R"(# a comment line
0    axis "Mouse X" -0.5   # trailing comment
0    button Fire1 tap
1.5  key T down
2    mouse move 10 20
2    mouse 0 tap
3    touch 7 down 1 2
3.5  touch 7 move 3 4
4    touch 7 up
5    tap 960 540
6    drag 0 0 100 0 0.5
7    click "Canvas/Say \"hi\"/OK"
)";
    InputScriptResult r = parseInputScript(text, "all.txt");
    ASSERT_TRUE(r.script) << r.errors.front();
    const auto& e = r.script->events;
    ASSERT_EQ(e.size(), 11u);
    EXPECT_EQ(e[0].name, "Mouse X");
    EXPECT_EQ(e[0].value, -0.5f);
    EXPECT_EQ(e[0].line, 2);
    EXPECT_EQ(e[1].press, ScriptPress::Tap);
    EXPECT_EQ(e[2].at, 1.5);
    EXPECT_EQ(e[3].action, ScriptAction::MouseMove);
    EXPECT_EQ(e[4].action, ScriptAction::MouseButton);
    EXPECT_EQ(e[6].action, ScriptAction::TouchMove);
    // An action with a single position keeps it in from; a drag also fills to and seconds.
    EXPECT_EQ(e[6].from, Vec2(3, 4));
    EXPECT_EQ(e[9].to, Vec2(100, 0));
    EXPECT_EQ(e[9].seconds, 0.5);
    // Inside a quoted word, a backslash before a quote makes the quote part of the name instead of
    // its end.
    EXPECT_EQ(e[10].name, "Canvas/Say \"hi\"/OK");
}

TEST(InputScript, AByteOrderMarkAndWindowsLineEndsAreFine) {
    // The literal is split after the mark because a hex escape takes in every hex digit that
    // follows: joined, the 0 of the time would become part of the last escape.
    InputScriptResult r = parseInputScript("\xEF\xBB\xBF" "0 key T tap\r\n1 tap 5 5\r\n", "w.txt");
    ASSERT_TRUE(r.script) << r.errors.front();
    EXPECT_EQ(r.script->events.size(), 2u);
}

TEST(InputScript, AMissingFileIsAnError) {
    InputScriptResult r = loadInputScript("/nonexistent/run.script");
    EXPECT_FALSE(r.script);
    EXPECT_EQ(r.errors, std::vector<std::string>{
                            "/nonexistent/run.script: cannot read the input script"});
}

// A folder opens as a stream on Linux but holds no text: it must not pass as an empty script.
// A device reads as nothing (/dev/null) or for ever (/dev/zero); a file past the size limit
// is refused before it is read.
TEST(InputScript, OnlyARegularFileOfASaneSizeIsRead) {
    auto large = test::uniqueTempPath("iw_large_script", ".script");
    std::ofstream(large) << "0 axis Horizontal -1\n";
    // One byte over the limit. The text at the start is a valid script, so size is the only ground
    // for refusing it.
    std::filesystem::resize_file(large, maxInputScriptBytes + 1);  // sparse: costs no disk
    struct Case {
        std::filesystem::path path;
        const char* error;
    };
    for (const Case& c : {Case{"/dev/null", "the input script is not a regular file"},
                          Case{"/dev/zero", "the input script is not a regular file"},
                          Case{large, "the input script is larger than 16 MiB"}}) {
        InputScriptResult r = loadInputScript(c.path);
        EXPECT_FALSE(r.script) << c.path;
        EXPECT_EQ(r.errors, std::vector<std::string>{c.path.string() + ": " + c.error});
    }
    std::filesystem::remove(large);
}

TEST(InputScript, AFolderIsAnError) {
    std::filesystem::path folder = ::testing::TempDir();
    // The folder exists, so the message differs from the one for a path that cannot be read.
    InputScriptResult r = loadInputScript(folder);
    EXPECT_FALSE(r.script);
    EXPECT_EQ(r.errors,
              std::vector<std::string>{folder.string() + ": the input script is not a regular file"});
}

class ScriptPlayback : public test::TestWorld {
protected:
    ScriptPlayback() { input = &world.addService(std::make_unique<Input>()); }
    // The text must be a valid script, since it is taken out of the result right after the check.
    // The returned source belongs to input and lives as long as input keeps it.
    ScriptedInput& play(const std::string& text) {
        InputScriptResult r = parseInputScript(text, "test.script");
        EXPECT_TRUE(r.script) << (r.errors.empty() ? "" : r.errors.front());
        return static_cast<ScriptedInput&>(
            input->addSource(std::make_unique<ScriptedInput>(std::move(*r.script))));
    }
    Input* input = nullptr;
};

TEST_F(ScriptPlayback, AnEventRunsInTheFirstFrameThatReachesItsTime) {
    play("0.5 button Fire1 down\n");
    // A frame here lasts 1/60 s, so 0.5 s is reached in frame 30: after 29 frames the button is
    // still up.
    step(29);
    EXPECT_FALSE(input->button("Fire1"));
    step();
    EXPECT_TRUE(input->buttonDown("Fire1"));
}

TEST_F(ScriptPlayback, ATapHoldsForOneFrame) {
    auto& script = play("0 button Jump tap\n0 key T tap\n");
    step();
    EXPECT_TRUE(input->buttonDown("Jump"));
    EXPECT_TRUE(input->keyDown("T"));
    // The release is still to come, so the script is not finished although its last line has been
    // run.
    EXPECT_FALSE(script.finished());
    step();
    EXPECT_TRUE(input->buttonUp("Jump"));
    EXPECT_TRUE(input->keyUp("T"));
    EXPECT_FALSE(input->button("Jump"));
    EXPECT_TRUE(script.finished());
}

TEST_F(ScriptPlayback, APausedGameDoesNotHoldTheScriptUp) {
    // Scripts run on unscaled time: 60 frames make one second for the script while the game's own
    // time stands still.
    world.setTimeScale(0);
    play("1 axis Vertical 0.75\n");
    step(60);
    EXPECT_EQ(input->axis("Vertical"), 0.75f);
}

TEST_F(ScriptPlayback, TouchesFollowTheScript) {
    play("0 touch 2 down 10 10\n0.1 touch 2 move 40 10\n0.2 touch 2 up\n");
    step();
    EXPECT_EQ(input->touch(2)->phase, TouchPhase::Began);
    // Frame 6 is at 6 / 60 = 0.1 s, the time of the move. Six more frames reach 0.2 s and the
    // lift.
    step(5);
    EXPECT_EQ(input->touch(2)->phase, TouchPhase::Moved);
    EXPECT_EQ(input->touch(2)->delta, Vec2(30, 0));
    step(6);
    EXPECT_EQ(input->touch(2)->phase, TouchPhase::Ended);
}

TEST_F(ScriptPlayback, ADragMovesEvenlyAndLiftsAfterArriving) {
    play("0 drag 0 0 120 60 0.5\n");
    step();
    // The script names no id for a drag, so the player picks one from firstOwnTouchId upwards and
    // the test has to look it up.
    int id = input->touches().at(0).id;
    EXPECT_GE(id, ScriptedInput::firstOwnTouchId);
    step(14);  // frame 15: a quarter of a second after the drag's time
    // At 15 / 60 = 0.25 s, half of the 0.5 s has passed, so the touch is halfway: (60, 30).
    EXPECT_NEAR(input->touch(id)->position.x, 60, 1e-3);
    EXPECT_NEAR(input->touch(id)->position.y, 30, 1e-3);
    step(15);
    // Frame 30 is the end of the drag, and the end point is met exactly, not just nearly. The
    // touch is still down here, so readers see it arrive before it lifts in the next frame.
    EXPECT_EQ(input->touch(id)->position, Vec2(120, 60));
    EXPECT_EQ(input->touch(id)->phase, TouchPhase::Moved);
    step();
    EXPECT_EQ(input->touch(id)->phase, TouchPhase::Ended);
}

TEST_F(ScriptPlayback, AClickWithoutAUiServiceIsLoggedWithItsPlace) {
    // This object lets the first click get past the path lookup and fail at the next stage, where
    // a UI service is needed. The second click fails at the lookup itself.
    make("Canvas");
    play("# click below\n0 click Canvas\n0 click Nowhere/Else\n");
    step();
    EXPECT_TRUE(world.log().contains(
        "test.script:2: click \"Canvas\": no UI service places elements on the screen"));
    EXPECT_TRUE(
        world.log().contains("test.script:3: click \"Nowhere/Else\": no object at this path"));
    // A click that cannot be placed must not press anywhere; it leaves a log entry and no touch.
    EXPECT_TRUE(input->touches().empty());
}

TEST_F(ScriptPlayback, LoadsAScriptFromAFile) {
    auto path = test::uniqueTempPath("iw_scripted_input_test", ".script");
    std::ofstream(path) << "0 axis Horizontal -1\n";
    InputScriptResult r = loadInputScript(path);
    // The file can go before playback, since the parsed script holds its events in memory and
    // keeps the path only as a name.
    std::filesystem::remove(path);
    ASSERT_TRUE(r.script);
    EXPECT_EQ(r.script->file, path.string());
    input->addSource(std::make_unique<ScriptedInput>(std::move(*r.script)));
    step();
    EXPECT_EQ(input->axis("Horizontal"), -1);
}

}  // namespace
}  // namespace iw
