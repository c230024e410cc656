/*
 * Checks the ways from the title screen to the main menu: a tap, the two keys that stand for one,
 * and a direct call by script. Each test asks for the load and then steps the world, after which
 * the scene manager reports the new scene.
 */
#include "game/tutorials/tap_to_play.h"

#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "tests/support/game_scenes.h"
#include "tests/support/game_world.h"

namespace iw {
namespace {

class Title : public test::GameWorld {
protected:
    Title() {
        scenes = &test::addGameScenes(world);
        input = &world.addService(std::make_unique<Input>());
    }
    Input* input = nullptr;
    SceneManager* scenes = nullptr;
};

TEST_F(Title, ATapLoadsTheMainMenu) {
    make<taptoplay>("Title").tap();
    step();
    EXPECT_EQ(scenes->sceneName(), "MainMenu");
    EXPECT_EQ(scenes->buildIndex(), 1);
}

class TitleKeys : public Title, public ::testing::WithParamInterface<const char*> {};

TEST_P(TitleKeys, DoWhatATapDoes) {
    auto script = parseInputScript(std::string("0.05 key ") + GetParam() + " tap\n", "keys");
    ASSERT_TRUE(script.script);
    input->addSource(std::make_unique<ScriptedInput>(*script.script));
    make<taptoplay>("Title");
    // The key is due at 0.05 s, three frames at 60 a second. One step is too early, and the scene
    // name is still empty because nothing has been loaded; six steps are enough.
    step();
    EXPECT_EQ(scenes->sceneName(), "") << "no key yet";
    step(5);
    EXPECT_EQ(scenes->sceneName(), "MainMenu");
}

INSTANTIATE_TEST_SUITE_P(Title, TitleKeys, ::testing::Values("Space", "Return"));

TEST_F(Title, TheScriptLoadsTheMenuByName) {
    make<TaptoPlayScript>("Title").LoadMenuScene();
    step();
    EXPECT_EQ(scenes->sceneName(), "MainMenu");
}

}  // namespace
}  // namespace iw
