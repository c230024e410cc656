/*
 * Loads the Gameplay scene and checks which levels and player forms get their contents. A part
 * counts as built when it has children; an unbuilt one stays in the scene as an empty object. The
 * tests put a level and a vehicle into GameManager before loading, because the load decides from
 * them what to build. One test builds every part instead, and others cover a level out of range
 * and a load spread over frames.
 */
#include "engine/scene/scene_file.h"
#include "game/session/game_manager.h"
#include "game/session/level_manager.h"
#include "tests/game/menus/menu_fixture.h"
#include "tests/support/level_number.h"

namespace iw {
namespace {

class GameplayParts : public test::MenuWorld {
protected:
    GameplayParts() : scenes(withScenes()) {}
    // Returns both selections to their start values, so that a choice such as level 99 does not
    // outlive its test.
    ~GameplayParts() override {
        GameManager::Instance().CurrentLevel = 1;
        GameManager::Instance().vehicleSelected = 0;
    }

    // The levels and player forms that the current scene holds built.
    std::vector<std::string> built() {
        // Levels are walked before Players, so expected lists name the level first. The current
        // scene must hold both groups, since the lookup result is used directly.
        std::vector<std::string> out;
        for (const char* group : {"Levels", "Players"})
            for (SceneObject* part : world.scene().findPath(group)->children())
                if (!part->children().empty()) out.push_back(part->path());
        return out;
    }

    SceneManager& scenes;
};

// A broken level or form fails here, whichever the other tests happen to play.
TEST_F(GameplayParts, EveryLevelAndFormOfTheSceneBuildsWithoutError) {
    // The scene is examined through the load result, not through world.scene() as built() does.
    LoadResult r = loadScene(world, "scenes/Gameplay.json", buildEveryPart);
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.scene->unbuiltParts.empty());
    const LevelManager* flow = r.scene->findFirst<LevelManager>(true);
    ASSERT_NE(flow, nullptr);
    for (const Level_Data& level : flow->Levels) {
        // A missing reference ends the test here, before it is dereferenced. The softer checks
        // below carry on, so one run can name several faulty levels by path.
        ASSERT_TRUE(level.LevelObject);
        EXPECT_FALSE(level.LevelObject->children().empty()) << level.LevelObject->path();
        EXPECT_TRUE(level.SpawnPoint) << level.LevelObject->path();
    }
    for (const auto& form : flow->players) {
        ASSERT_TRUE(form);
        EXPECT_FALSE(form->children().empty()) << form->path();
    }
}

struct Played {
    const char* level;
    int vehicle;
    std::vector<std::string> built;
};

// GoogleTest finds this by argument-dependent lookup, so it must share a namespace with Played.
// Without it, failures would print the parameter as raw bytes.
void PrintTo(const Played& p, std::ostream* out) { *out << p.level << " with vehicle " << p.vehicle; }

class PlayedParts : public GameplayParts, public ::testing::WithParamInterface<Played> {};

TEST_P(PlayedParts, AreTheOnlyOnesBuilt) {
    // Looking the number up by name keeps the table valid when levels change places.
    GameManager::Instance().CurrentLevel = test::levelNumber(GetParam().level);
    GameManager::Instance().vehicleSelected = GetParam().vehicle;
    ASSERT_TRUE(scenes.loadSceneNow("Gameplay"));
    EXPECT_EQ(built(), GetParam().built);
}

// Vehicle indexes count from 0 and ship names from 1, so vehicle 2 plays PlayerShip3.
INSTANTIATE_TEST_SUITE_P(
    GameplayParts, PlayedParts,
    ::testing::Values(Played{"Level1", 2, {"Levels/Level1", "Players/PlayerShip3"}},
                      Played{"LevelDuel", 0, {"Levels/LevelDuel", "Players/PlayerShip1"}},
                      // Levels that ask for a form of their own play it, whatever the vehicle.
                      Played{"LevelMinefield", 3, {"Levels/LevelMinefield", "Players/PlayerSub"}},
                      Played{"LevelCourse", 1, {"Levels/LevelCourse", "Players/PlayerRunner"}},
                      Played{"LevelRaid", 0, {"Levels/LevelRaid", "Players/PlayerSoldier"}}));

// A bad level number is not a load error: the load succeeds with both groups empty, and the
// message is looked for once a frame has run.
TEST_F(GameplayParts, ALevelOutOfRangeBuildsNothingAndStillLoads) {
    GameManager::Instance().CurrentLevel = 99;
    ASSERT_TRUE(scenes.loadSceneNow("Gameplay"));
    EXPECT_TRUE(built().empty());
    step();
    EXPECT_TRUE(world.log().contains("level 99 is not among the " +
                                     std::to_string(test::levelList().size()) + " levels"));
}

// The windowed game's load, spread over frames behind a progress bar.
TEST_F(GameplayParts, AStepwiseLoadBuildsThePlayedLevelBeforeItStarts) {
    const int reef = test::levelNumber("LevelReef");
    GameManager::Instance().CurrentLevel = reef;
    // A small share per frame spreads the load over several frames, which gives the progress
    // checks something to compare.
    scenes.objectsPerFrame = 8;
    auto load = scenes.loadSceneAsync("Gameplay");
    float last = 0;
    // The limit of 600 frames ends the test if the load never finishes. Progress may stand still
    // between frames but must not fall.
    for (int i = 0; i < 600 && !load->isDone(); ++i) {
        step();
        EXPECT_GE(load->progress(), last);
        last = load->progress();
    }
    ASSERT_TRUE(load->isDone());
    EXPECT_EQ(load->error(), "");
    EXPECT_EQ(built(), (std::vector<std::string>{"Levels/LevelReef", "Players/PlayerShip1"}));
    // Building ends with the load, while activation needs this further frame.
    step();
    // The level flow and the quest manager found the level's insides at their start.
    EXPECT_TRUE(world.scene().findPath("Levels/LevelReef")->activeSelf());
    EXPECT_TRUE(world.scene().findPath("Levels/LevelReef/Quest")->activeSelf());
}

}  // namespace
}  // namespace iw
