/*
 * Checks how takeWindowOptions moves window settings from an argument list into WindowOptions, and
 * how frameStep picks the time step from them. The parser removes what it recognises, leaves other
 * arguments for a later reader and returns an empty string or a message about the bad argument. A
 * parameterised suite covers the messages, one bad list per case.
 */
#include "engine/platform/window_options.h"

#include <gtest/gtest.h>

namespace iw {
namespace {

TEST(WindowOptions, TakesItsOwnOptionsAndLeavesTheRestInOrder) {
    // The foreign options stand before and between the window options, with their values, to show
    // that neither is swallowed. \"--frames\" is close to several window options but is not one of
    // them.
    std::vector<std::string> args = {"--level", "3", "--size", "800x600", "--fullscreen",
                                     "--screenshot", "shot.png", "--screenshot-frame", "90",
                                     "--frames", "10", "--fps", "0", "--gles", "--timings",
                                     "--fixed-step", "0.02", "--graphics", "low", "--nav-debug"};
    WindowOptions o;
    EXPECT_EQ(takeWindowOptions(args, o), "");
    EXPECT_EQ(args, (std::vector<std::string>{"--level", "3", "--frames", "10"}));
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 600);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_TRUE(o.gles);
    EXPECT_TRUE(o.timings);
    EXPECT_EQ(o.screenshotFile, "shot.png");
    EXPECT_EQ(o.screenshotFrame, 90);
    EXPECT_EQ(o.targetFps, 0);
    EXPECT_FLOAT_EQ(o.fixedFrameTime, 0.02f);
    // The quality is stored as an index, and low is 0.
    EXPECT_EQ(o.graphicsQuality, 0);
    EXPECT_TRUE(o.navDebug);
}

TEST(WindowOptions, DefaultsAreAPacedWindowOfRealTime) {
    std::vector<std::string> args;
    WindowOptions o;
    EXPECT_EQ(takeWindowOptions(args, o), "");
    EXPECT_EQ(o.width, 1280);
    EXPECT_EQ(o.height, 720);
    EXPECT_EQ(o.targetFps, 60);
    EXPECT_FALSE(o.fullscreen);
    // A step of 0 stands for real time: no fixed step is imposed on the frames.
    EXPECT_EQ(o.frameStep(), 0.0f);
}

TEST(WindowOptions, AScreenshotRunStepsAFixedSixtiethUnlessToldOtherwise) {
    WindowOptions o;
    o.screenshotFile = "a.png";
    EXPECT_FLOAT_EQ(o.frameStep(), 1.0f / 60.0f);
    // An explicit step wins over the sixtieth of a second that a screenshot file brings with it.
    o.fixedFrameTime = 0.05f;
    EXPECT_FLOAT_EQ(o.frameStep(), 0.05f);
}

TEST(WindowOptions, ACaptureOfFramesStepsAFixedSixtiethToo) {
    std::vector<std::string> args = {"--capture", "frames", "--capture-every", "4", "--screenshot-frame", "60",
                                     "--hide-ui"};
    WindowOptions o;
    EXPECT_EQ(takeWindowOptions(args, o), "");
    EXPECT_TRUE(args.empty());
    EXPECT_EQ(o.captureFolder, "frames");
    EXPECT_EQ(o.captureEvery, 4);
    EXPECT_EQ(o.screenshotFrame, 60);
    EXPECT_TRUE(o.hideUi);
    // The capture folder alone brings the fixed step here, since no screenshot file is set.
    EXPECT_FLOAT_EQ(o.frameStep(), 1.0f / 60.0f);
}

// One argument list and the exact message expected for it.
struct BadCase {
    std::vector<std::string> args;
    std::string error;
};

class WindowOptionErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(WindowOptionErrors, NameTheBadArgument) {
    // A copy is needed because the parser edits the list it is given, while the test parameter is
    // const.
    std::vector<std::string> args = GetParam().args;
    WindowOptions o;
    EXPECT_EQ(takeWindowOptions(args, o), GetParam().error);
}

// The cases cover a missing value, a value of the wrong form and a number just outside its range.
// For the fixed step, 0 is refused because the range is open at that end, and 2 lies beyond its
// closed end at 1. An empty screenshot name counts as a missing one.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowOptionErrors,
    ::testing::Values(
        BadCase{{"--size"}, "--size needs a value"},
        BadCase{{"--size", "800"}, "--size needs a size like 1280x720, got 800"},
        BadCase{{"--size", "0x600"}, "--size needs a size like 1280x720, got 0x600"},
        BadCase{{"--size", "axb"}, "--size needs a size like 1280x720, got axb"},
        BadCase{{"--fps", "-1"}, "--fps needs a whole number from 0 to 1000, got -1"},
        BadCase{{"--fps", "sixty"}, "--fps needs a whole number from 0 to 1000, got sixty"},
        BadCase{{"--fixed-step", "0"}, "--fixed-step needs a number of seconds in (0, 1], got 0"},
        BadCase{{"--fixed-step", "2"}, "--fixed-step needs a number of seconds in (0, 1], got 2"},
        BadCase{{"--screenshot"}, "--screenshot needs a file name"},
        BadCase{{"--screenshot", ""}, "--screenshot needs a file name"},
        BadCase{{"--screenshot-frame", "0"}, "--screenshot-frame needs a whole number from 1, got 0"},
        BadCase{{"--screenshot-frame"}, "--screenshot-frame needs a value"},
        BadCase{{"--graphics", "ultra"}, "--graphics needs low, medium or high, got ultra"},
        BadCase{{"--graphics"}, "--graphics needs a value"},
        BadCase{{"--capture"}, "--capture needs a folder"},
        BadCase{{"--capture-every", "0"}, "--capture-every needs a whole number from 1, got 0"}));

}  // namespace
}  // namespace iw
