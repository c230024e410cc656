/*
 * Plays input scripts that click objects by scene path, and checks the resulting calls and log
 * lines. The fixture builds a menu; run writes the script to a file, loads it, adds it to Input as
 * a source and steps the world. A click becomes a touch at the element's centre and is routed like
 * a finger's, so whatever lies on top there gets it. Clicks that reach another element or cannot
 * be made are logged with the script's path and line.
 */
#include "engine/input/scripted_input.h"
#include "engine/ui/text.h"

#include "tests/engine/ui/ui_fixture.h"

#include <filesystem>
#include <fstream>

namespace iw {
namespace {

// A menu as a scene file would hold it: a canvas with a panel of buttons, played by a script
// file on disk.
class ScriptClicks : public test::UiTest {
protected:
    ScriptClicks() {
        // The names given here form the paths used in the scripts and expected in the log, so they
        // must change together.
        SceneObject& c = canvas("Canvas");
        menu = &element("Main Menu", c, {960, 540}, {1920, 1080});
        play = &button("Play", *menu, {960, 600});
        make<UIRect>("Label", &play->object()).object().addComponent<Text>().text = "PLAY";
        quit = &button("Quit", *menu, {960, 400});
    }
    ~ScriptClicks() override { std::filesystem::remove(path); }

    // The frames must be enough for the last click in the script to be pressed and released.
    void run(const std::string& text, int frames) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the script is loaded.
        std::ofstream(path) << text;
        InputScriptResult r = loadInputScript(path);
        // A failed assertion leaves only this function, not the calling test; it also keeps the
        // empty script from being dereferenced below.
        ASSERT_TRUE(r.script) << r.errors.front();
        input->addSource(std::make_unique<ScriptedInput>(std::move(*r.script)));
        step(frames);
    }
    void expectNoErrors() {
        for (const auto& line : world.log().lines())
            EXPECT_NE(line.level, LogLevel::Error) << line.text;
    }
    std::string place(int line) const { return path.string() + ":" + std::to_string(line); }

    std::filesystem::path path = test::uniqueTempPath("iw_script_click_test", ".script");
    SceneObject* menu = nullptr;
    Button* play = nullptr;
    Button* quit = nullptr;
};

TEST_F(ScriptClicks, AClickByPathPressesTheRealButton) {
    run("0.1 click \"Canvas/Main Menu/Play\"\n0.2 click \"Canvas/Main Menu/Quit\"\n", 20);
    EXPECT_EQ(calls->calls, (std::vector<std::string>{"TakeString:Play", "TakeString:Quit"}));
    expectNoErrors();
}

TEST_F(ScriptClicks, AClickOnALabelReachesItsButton) {
    run("0 click \"Canvas/Main Menu/Play/Label\"\n", 3);
    EXPECT_EQ(calls->calls, std::vector<std::string>{"TakeString:Play"});
    expectNoErrors();
}

TEST_F(ScriptClicks, AClickOnACoveredButtonTapsWhatLiesOnTopAndSaysSo) {
    // The grandparent of the button is the canvas, which makes the dialog a later sibling of the
    // whole menu. It spans y 40 to 1040 and so covers the button's centre at (960, 600).
    SceneObject& dialog = element("Dialog", *play->object().parent()->parent(), {960, 540},
                                  {1000, 1000});
    dialog.addComponent<Image>();
    run("\n0 click \"Canvas/Main Menu/Play\"\n", 3);
    EXPECT_TRUE(calls->calls.empty());
    EXPECT_TRUE(world.log().contains(
        place(2) +
        ": click \"Canvas/Main Menu/Play\": its centre (960, 600) reaches Canvas/Dialog"));
}

TEST_F(ScriptClicks, AClickOnAButtonUnderAPassThroughGroupReachesTheButtonBelow) {
    menu->addComponent<CanvasGroup>().blocksTouches = false;
    SceneObject& below = canvas("Below", -1);
    button("Under", below, {960, 600});
    run("0 click \"Canvas/Main Menu/Play\"\n", 3);
    EXPECT_EQ(calls->calls, std::vector<std::string>{"TakeString:Under"});
    EXPECT_TRUE(world.log().contains(place(1) +
                                     ": click \"Canvas/Main Menu/Play\": its centre (960, 600) "
                                     "reaches Below/Under"));
}

TEST_F(ScriptClicks, ClicksOnMissingOrHiddenElementsAreLoggedAndSkipped) {
    quit->object().setActive(false);
    make("Loose");
    // Only the path with a space needs quotes in the script; the log quotes each path.
    run("0 click \"Canvas/Main Menu/Quit\"\n"
        "0 click Canvas/Nothing\n"
        "0 click Loose\n"
        "0 click Receiver\n",
        3);
    EXPECT_TRUE(calls->calls.empty());
    EXPECT_TRUE(world.log().contains(
        place(1) + ": click \"Canvas/Main Menu/Quit\": the object is not active"));
    EXPECT_TRUE(
        world.log().contains(place(2) + ": click \"Canvas/Nothing\": no object at this path"));
    EXPECT_TRUE(world.log().contains(place(3) + ": click \"Loose\": it is not under a canvas"));
    // A skipped click must not leave a finger down.
    EXPECT_TRUE(input->touches().empty());
}

TEST_F(ScriptClicks, AClickOnADisabledCanvasIsLogged) {
    // Only the canvas component is disabled; its object stays active, so the log gives a different
    // reason than for a hidden element.
    world.scene().findPath("Canvas")->getComponent<Canvas>()->setEnabled(false);
    run("0 click \"Canvas/Main Menu/Play\"\n", 3);
    EXPECT_TRUE(world.log().contains(place(1) +
                                     ": click \"Canvas/Main Menu/Play\": its canvas Canvas is "
                                     "disabled"));
}

}  // namespace
}  // namespace iw
