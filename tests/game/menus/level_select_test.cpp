/*
 * Checks which level buttons the stored progress leaves usable, which adverts the start requests,
 * and how a chosen level leads to its scene. The tests choose with PlayLevel() and then start the
 * load with StartGame(), which leaves its handle in async. The fixture steps one frame, so the
 * stored level has to be set before build(). Tests that load install the scenes first, and some
 * lower objectsPerFrame to spread the load over several frames.
 */
#include "game/menus/level_select.h"

#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "game/session/game_manager.h"
#include "game/session/preferences.h"
#include "tests/game/menus/menu_fixture.h"

namespace iw {
namespace {

class Levels : public test::MenuWorld {
protected:
    LevelSelect& build(int buttons = 10, bool locked = true) {
        auto& select = make<LevelSelect>("LevelSelection");
        select.Locked = locked;
        for (int i = 0; i < buttons; ++i)
            select.LevelButtons.emplace_back(&make<Button>("Level" + std::to_string(i + 1)));
        auto& screen = make("Loading");
        screen.setActive(false);
        select.Load_Screen = &screen;
        select.FillBar = &make<Slider>("Bar");
        // The bar starts half full so that a later reading of 0 proves the menu emptied it.
        select.FillBar->setValue(0.5f);
        step();
        return select;
    }
    std::vector<bool> usable(const LevelSelect& s) {
        std::vector<bool> out;
        for (auto& b : s.LevelButtons) out.push_back(b->interactable);
        return out;
    }
};

struct Locking {
    const char* name;
    int stored;  // "level"
    bool locked;
    int playable;  // buttons from the first that stay usable
};

class Locks : public Levels, public ::testing::WithParamInterface<Locking> {};

TEST_P(Locks, LeaveTheUnlockedLevelsPlayable) {
    settings->setInt("level", GetParam().stored);
    auto& select = build(10, GetParam().locked);
    std::vector<bool> expected(10, false);
    // The count indexes the ten flags directly, so a row may not ask for more than 10.
    for (int i = 0; i < GetParam().playable; ++i) expected[size_t(i)] = true;
    EXPECT_EQ(usable(select), expected);
}

// A stored 3 leaves the first three buttons usable. 25 is limited to the ten that exist, and 0 and
// -7 still leave one, so a player always has a level to start.
INSTANTIATE_TEST_SUITE_P(Levels, Locks, ::testing::Values(
    Locking{"ThreeUnlocked", 3, true, 3},
    Locking{"BeyondTheButtons", 25, true, 10},
    Locking{"NothingLockedWhileLockingIsOff", 1, false, 10},
    Locking{"ALevelBelowOneStillPlaysTheFirst", 0, true, 1},
    Locking{"ANegativeLevelStillPlaysTheFirst", -7, true, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Levels, StartsWithAnEmptyBarAndItsAdverts) {
    auto& select = build();
    EXPECT_EQ(select.FillBar->value(), 0);
    std::vector<AdvertRequest> expected = {{AdvertAction::HideLargeBanner},
                                           {AdvertAction::ShowBanner},
                                           {AdvertAction::ShowInterstitial, BannerSide::Left, 1}};
    // Comparing whole lists also fixes the order and catches an extra request.
    EXPECT_EQ(adverts->requests(), expected);
}

TEST_F(Levels, ALevelButtonRecordsTheLevelAndLoadsTheGameplaySceneBehindTheLoadingScreen) {
    withScenes();
    auto& select = build();
    select.PlayLevel(2);
    select.StartGame();
    EXPECT_EQ(GameManager::Instance().CurrentLevel, 2);
    EXPECT_EQ(GameManager::Instance().SessionStatus, 1);
    EXPECT_TRUE(select.Load_Screen->activeSelf());
    ASSERT_TRUE(select.loading());
    auto& scenes = *world.service<SceneManager>();
    // The number of frames is left open, but 600 bounds the wait so that a stuck load fails
    // instead of hanging the test.
    for (int i = 0; i < 600 && scenes.sceneName() != "Gameplay"; ++i) step();
    EXPECT_EQ(scenes.sceneName(), "Gameplay");
}

TEST_F(Levels, WhileTheLoadIsPendingTapsAndTheBackKeyDoNothing) {
    auto& scenes = withScenes();
    // One object per frame keeps the load unfinished over the four frames stepped below.
    scenes.objectsPerFrame = 1;
    auto& select = build();
    select.PlayLevel(2);
    select.StartGame();
    auto pending = select.async;
    step();
    select.PlayLevel(5);
    select.StartGame();
    select.BackBtn();
    // On an idle menu this key leads to the title, so the menu still standing afterwards shows
    // that it was ignored.
    input->setKey("Escape", true);
    step(3);
    EXPECT_EQ(GameManager::Instance().CurrentLevel, 2);
    EXPECT_EQ(select.async, pending);
    ASSERT_FALSE(world.scene().roots().empty());
    EXPECT_EQ(world.scene().roots()[0]->name, "LevelSelection") << "something else loaded meanwhile";
}

TEST_F(Levels, TheBarFollowsTheLoadAndShowsFullFromNinetyPercent) {
    auto& scenes = withScenes();
    scenes.objectsPerFrame = 4;
    auto& select = build();
    select.PlayLevel(1);
    select.StartGame();
    // The screen goes with its scene once the load is done, so the test keeps its own handles.
    auto load = select.async;
    Ref<Slider> bar = select.FillBar;
    ASSERT_TRUE(load);
    float last = 0;
    bool rose = false;
    for (int i = 0; i < 600 && !load->isDone(); ++i) {
        // The screen reads the progress during the frame; the load moves on at its end.
        float real = load->progress();
        step();
        // Checked again after the frame, because the bar may have gone with its scene by now.
        if (load->isDone()) break;
        float shown = bar->value();
        // A progress of 0.5 shows as 0.5, while 0.9 already shows as 1.
        EXPECT_FLOAT_EQ(shown, real >= 0.9f ? 1.0f : real);
        EXPECT_GE(shown, last);
        // Without this, a bar that jumped straight from empty to full would pass the comparisons
        // above.
        rose |= shown > 0 && shown < 1;
        last = shown;
    }
    EXPECT_TRUE(rose) << "the bar never showed a part of the load";
}

TEST_F(Levels, TheBackKeyGoesToTheTitleAndTheBackButtonToTheMenu) {
    auto& scenes = withScenes();
    build();
    input->setKey("Escape", true);
    step();
    EXPECT_EQ(scenes.sceneName(), "Title");
    // Released before the second menu is built, so that only the back button can cause the next
    // load.
    input->setKey("Escape", false);
    auto& select = build();
    select.BackBtn();
    step();
    EXPECT_EQ(scenes.sceneName(), "MainMenu");
}

}  // namespace
}  // namespace iw
