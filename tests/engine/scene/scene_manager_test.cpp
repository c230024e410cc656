/*
 * Drives scene changes through the three load calls of the scene manager: at once, at the end of
 * the frame, and spread over several frames. The constructor loads scene 0 and puts a Recorder
 * labelled "old" on its root, which writes the hooks it gets into the journal. Tests ask for a
 * load, call step() to run frames, and compare lastFrame() with the hooks expected of a scene that
 * stays or goes. Loads that fail must leave the old scene and its recorder in place.
 */
#include "tests/engine/scene/scene_fixture.h"

namespace iw {
namespace {

using test::Recorder;
using test::Sample;

class SceneManagerTest : public test::SceneTest {
protected:
    SceneManagerTest() {
        world.types().add<Recorder>();
        EXPECT_TRUE(manager().loadSceneNow(0));
        // A recorder on the first scene's root shows when its objects go.
        SceneObject& root = *world.scene().roots().at(0);
        // The root is inactive while the recorder is filled in, so hooks that wait for an active
        // object find the label and journal already set.
        root.setActive(false);
        auto& r = root.addComponent<Recorder>();
        r.label = "old";
        r.journal = &journal;
        root.setActive(true);
        // This frame takes up the recorder's first hooks, and clearing the journal afterwards lets
        // each test start from an empty one.
        step();
        journal.clear();
    }

    // The hooks the old scene's recorder got in the last frame, but its physics steps.
    std::vector<std::string> lastFrame() {
        // Copying and then clearing means a call returns just the hooks since the previous call.
        // If a test steps twice without calling this, both frames come back in one list.
        auto out = journal;
        std::erase(out, "old:physics");
        journal.clear();
        return out;
    }
    const std::vector<std::string> updateAndLate{"old:update", "old:late"};
    const std::vector<std::string> updateLateGone{"old:update", "old:late", "old:disable",
                                                  "old:destroy"};
};

TEST_F(SceneManagerTest, LoadsByIndexAndByName) {
    EXPECT_EQ(manager().buildIndex(), 0);
    EXPECT_EQ(manager().sceneName(), "First");
    // No step() follows before the checks, so loadSceneNow must have swapped the scenes by the
    // time it returns.
    EXPECT_TRUE(manager().loadSceneNow(std::string("Second")));
    EXPECT_EQ(manager().buildIndex(), 1);
    EXPECT_EQ(manager().sceneName(), "Second");
    EXPECT_EQ(world.scene().roots().at(0)->name, "Second");
    EXPECT_TRUE(manager().loadSceneNow(0));
    EXPECT_EQ(manager().sceneName(), "First");
}

TEST_F(SceneManagerTest, AnImmediateLoadReplacesTheSceneAtTheEndOfTheFrame) {
    ASSERT_TRUE(manager().loadScene(1));
    EXPECT_EQ(manager().sceneName(), "First");  // not yet
    step();
    // The old scene ran its whole frame, then went with disable and destroy hooks.
    EXPECT_EQ(lastFrame(), updateLateGone);
    EXPECT_EQ(manager().sceneName(), "Second");
    EXPECT_EQ(manager().buildIndex(), 1);
    EXPECT_EQ(world.scene().objectCount(), 12u);
}

TEST_F(SceneManagerTest, ALaterLoadInTheSameFrameWins) {
    ASSERT_TRUE(manager().loadScene(1));
    // Both requests are accepted, but the first one is dropped without ever becoming the current
    // scene.
    ASSERT_TRUE(manager().loadScene(std::string("First")));
    step();
    EXPECT_EQ(manager().sceneName(), "First");
    // One object is the size of "First"; "Second" would have left 12.
    EXPECT_EQ(world.scene().objectCount(), 1u);
}

TEST_F(SceneManagerTest, AnAsynchronousLoadSpreadsOverFramesWithRisingProgress) {
    manager().objectsPerFrame = 3;
    auto load = manager().loadSceneAsync(std::string("Second"));
    ASSERT_TRUE(load);
    EXPECT_FALSE(load->isDone());
    EXPECT_EQ(load->progress(), 0);
    std::vector<float> seen;
    int frames = 0;
    // The limit of 100 keeps a load that never finishes from hanging the test.
    while (!load->isDone() && frames < 100) {
        EXPECT_EQ(manager().sceneName(), "First");
        step();
        ++frames;
        seen.push_back(load->progress());
        // Every frame before the swap is a whole frame of the old scene.
        EXPECT_EQ(lastFrame(), load->isDone() ? updateLateGone : updateAndLate)
            << "frame " << frames;
    }
    ASSERT_TRUE(load->isDone());
    EXPECT_FALSE(load->failed());
    // Read, 12 objects in slices of 3, resolve, swap.
    EXPECT_EQ(frames, 1 + 4 + 1 + 1);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // The second last reading is from the frame before the swap, so progress may reach 1 only
    // together with the swap.
    EXPECT_LT(seen[seen.size() - 2], 1.0f);
    EXPECT_EQ(seen.back(), 1.0f);
    // A sorted list may still hold equal values, so this checks that progress really moves between
    // the first two frames.
    EXPECT_GT(seen[1], seen[0]);
    EXPECT_EQ(manager().sceneName(), "Second");
    EXPECT_EQ(world.scene().objectCount(), 12u);
    // References resolved in the spread load point into the new scene.
    for (Sample* s : world.scene().findAll<Sample>(true)) {
        if (s->object().name == "Crate") {
            EXPECT_EQ(s->other.get(), world.scene().roots()[0]);
        }
    }
}

TEST_F(SceneManagerTest, ProcessWideRecordsSurviveALoad) {
    world.record<test::HookCounts>().created = 1000;
    manager().loadScene(1);
    step();
    // The load may add to the count, so the test asks for at least 1000; a record made anew would
    // start far below that.
    EXPECT_GE(world.record<test::HookCounts>().created, 1000);
}

// A scene that cannot be loaded, with the beginning of the error line each attempt must log.
struct Unknown {
    SceneManager::SceneId id;
    const char* log;
};

class SceneManagerUnknown : public SceneManagerTest,
                            public ::testing::WithParamInterface<Unknown> {};

// Tries the same id with all three calls. Two of them report failure by returning false, while the
// asynchronous one hands back a load that ends as done and failed within ten frames.
TEST_P(SceneManagerUnknown, LogsAnErrorAndKeepsTheCurrentScene) {
    const Unknown& u = GetParam();
    EXPECT_FALSE(manager().loadScene(u.id));
    step();
    auto load = manager().loadSceneAsync(u.id);
    for (int i = 0; i < 10 && !load->isDone(); ++i) step();
    EXPECT_TRUE(load->isDone());
    EXPECT_TRUE(load->failed());
    EXPECT_FALSE(manager().loadSceneNow(u.id));
    step();
    EXPECT_EQ(manager().sceneName(), "First");
    // The scene name alone would also fit a reloaded "First"; the recorder added by the
    // constructor shows that the very same objects are still there.
    EXPECT_EQ(world.scene().roots().at(0)->getComponent<Recorder>()->label, "old");
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "old:destroy"), 0);
    // Three attempts give exactly one line each, so no failure is silent or logged twice.
    ASSERT_EQ(world.log().lines().size(), 3u);
    for (const auto& line : world.log().lines()) {
        EXPECT_EQ(line.level, LogLevel::Error);
        // Finding the text at position 0 makes this a check of the beginning, so a line may go on
        // after the expected words.
        EXPECT_EQ(line.text.rfind(u.log, 0), 0u) << line.text;
    }
}

// The first three ids are not in the build list. The last two are listed, but their files cannot
// be turned into a scene.
INSTANTIATE_TEST_SUITE_P(
    Table, SceneManagerUnknown,
    ::testing::Values(
        Unknown{7, "Scene with build index 7 is not in the build list"},
        Unknown{-1, "Scene with build index -1 is not in the build list"},
        Unknown{std::string("Nope"), "Scene \"Nope\" is not in the build list"},
        Unknown{2, "Loading scene \"Broken\" failed: errors/dangling_ref.json: object A"},
        Unknown{std::string("Missing"),
                "Loading scene \"Missing\" failed: scenes/missing.json: the file does not exist"}));

TEST_F(SceneManagerTest, AnImmediateLoadReplacesAPendingAsynchronousOne) {
    auto load = manager().loadSceneAsync(1);
    step();
    EXPECT_EQ(lastFrame(), updateAndLate);
    ASSERT_TRUE(manager().loadScene(0));
    step();
    // The replaced load counts as done and failed, so code that waits for isDone() does not wait
    // forever.
    EXPECT_TRUE(load->isDone());
    EXPECT_TRUE(load->failed());
    EXPECT_EQ(world.scene().objectCount(), 1u);
    EXPECT_EQ(manager().sceneName(), "First");
    EXPECT_EQ(lastFrame(), updateLateGone);  // the first scene was loaded afresh
}

TEST_F(SceneManagerTest, QuitIsAFlagForTheLoop) {
    EXPECT_FALSE(manager().quitRequested());
    manager().quit();
    EXPECT_TRUE(manager().quitRequested());
}

}  // namespace
}  // namespace iw
