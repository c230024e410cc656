/*
 * Checks when the daily reward is offered, which day it pays and what a collection leaves in
 * storage. A start compares the clock with the stored date of the last collection: before 24 hours
 * nothing is offered, from 24 hours the run goes on, and from 48 hours it begins again at index 0.
 * The stored run counts the days collected, so it is also the index of the next reward. The tests
 * prepare the stored date and the clock before build(), whose single frame makes the decision, and
 * GetReward() then pays and records.
 */
#include "game/menus/daily_reward.h"

#include "engine/ui/button.h"
#include "game/session/preferences.h"
#include "tests/game/menus/menu_fixture.h"

namespace iw {
namespace {

// The amounts all differ, so the balance after one collection tells which day was paid: 40 can
// only be index 3.
const std::vector<int> kRewards = {10, 20, 30, 40, 50, 60, 70};

class Reward : public test::MenuWorld {
protected:
    // Buttons and rewards get the same length. It must not exceed the seven entries of kRewards,
    // or the copy below would run past their end.
    DailyReward& build(size_t days = kRewards.size()) {
        auto& root = make("Menu");
        auto& reward = root.addComponent<DailyReward>();
        auto& dialog = make("Dialog");
        dialog.setActive(false);
        reward.DailyRewardDilog = &dialog;
        for (size_t i = 0; i < days; ++i) {
            auto& b = make<Button>("Day" + std::to_string(i + 1), &dialog);
            // Buttons start unusable, so one that can be pressed after build() was enabled by the
            // reward's own start.
            b.interactable = false;
            reward.DaysButton.emplace_back(&b);
        }
        reward.DayReward = std::vector<int>(kRewards.begin(), kRewards.begin() + long(days));
        step();
        return reward;
    }
    // The last collection, as a previous run left it.
    void collectedAt(int y, int mo, int d, int h, int mi, int s, int run) {
        settings->setInt("isFirstTime", 1);
        settings->setInt("olddateyear", y);
        settings->setInt("olddatemonth", mo);
        settings->setInt("olddateday", d);
        settings->setInt("olddatehour", h);
        settings->setInt("olddateminit", mi);
        settings->setInt("olddatesec", s);
        settings->setInt("continuesDaysPlaying", run);
    }
    void now(int y, int mo, int d, int h, int mi, int s = 0) {
        // The result is dereferenced unchecked, so only dates that exist may be passed.
        clock->set(*DateTime::fromParts(y, mo, d, h, mi, s));
    }
    bool dialogShown() { return world.scene().findPath("Dialog")->activeSelf(); }
};

TEST_F(Reward, TheFirstStartOffersDayOneAndCollectingPaysAndRecordsIt) {
    now(2026, 3, 10, 10, 0, 0);
    auto& reward = build();
    EXPECT_EQ(settings->getInt("isFirstTime", 0), 1);
    EXPECT_TRUE(dialogShown());
    EXPECT_TRUE(logged("0"));
    EXPECT_TRUE(reward.DaysButton[0]->interactable);
    EXPECT_FALSE(reward.DaysButton[1]->interactable);
    // Index 0 pays 10, and the stored run becomes 1, the index of the next reward.
    reward.GetReward();
    EXPECT_FALSE(dialogShown());
    EXPECT_EQ(Preferences::Instance().Coins(), 10);
    StoredSettings reopened(world.log(), folder);
    EXPECT_EQ(reopened.getInt("coins", 0), 10);
    EXPECT_EQ(reopened.getInt("continuesDaysPlaying", 0), 1);
    EXPECT_EQ(DailyReward::lastCollection(reopened), DateTime::fromParts(2026, 3, 10, 10, 0, 0));
}

// Both moments list year, month, day, hour, minute and second. The expected dayCount is compared
// only when the dialog shows, so the 0 in the other rows carries no meaning.
struct Span {
    const char* name;
    int then[6];
    int now[6];
    int run;
    bool shown;
    int dayCount;
    int runAfter;  // stored run after the start
};

class Spans : public Reward, public ::testing::WithParamInterface<Span> {};

TEST_P(Spans, DecideTheDialogAndTheDay) {
    const Span& p = GetParam();
    collectedAt(p.then[0], p.then[1], p.then[2], p.then[3], p.then[4], p.then[5], p.run);
    now(p.now[0], p.now[1], p.now[2], p.now[3], p.now[4], p.now[5]);
    auto& reward = build();
    EXPECT_EQ(dialogShown(), p.shown);
    EXPECT_EQ(reward.rewardPending(), p.shown);
    if (p.shown) EXPECT_EQ(reward.dayCount, p.dayCount);
    // A broken run is reset to 0 by the start itself, before anything is collected.
    EXPECT_EQ(settings->getInt("continuesDaysPlaying", -1), p.runAfter);
}

// Elapsed time decides, not the calendar date. After a collection on 10 March at 10:00 with a run
// of 3, 12 March 9:59 still offers index 3, but 10:00 restarts at 0. From 28 February to 1 March
// at noon is 48 hours in 2028 and 24 in 2027, so only the first restarts. Runs of 6, 40 and -3 all
// fall back to 0.
INSTANTIATE_TEST_SUITE_P(Reward, Spans, ::testing::Values(
    Span{"OneSecondShortOfADay", {2026, 3, 10, 10, 0, 0}, {2026, 3, 11, 9, 59, 59}, 2, false, 0, 2},
    Span{"ExactlyADay", {2026, 3, 10, 10, 0, 0}, {2026, 3, 11, 10, 0, 0}, 2, true, 2, 2},
    Span{"JustUnderTwoDays", {2026, 3, 10, 10, 0, 0}, {2026, 3, 12, 9, 59, 0}, 3, true, 3, 3},
    Span{"TwoDaysRestartTheRun", {2026, 3, 10, 10, 0, 0}, {2026, 3, 12, 10, 0, 0}, 3, true, 0, 0},
    Span{"AcrossAMonthEnd", {2026, 4, 30, 22, 0, 0}, {2026, 5, 1, 23, 0, 0}, 1, true, 1, 1},
    Span{"AMonthEndIsNotTwoDays", {2026, 1, 31, 23, 0, 0}, {2026, 2, 2, 22, 59, 59}, 4, true, 4, 4},
    Span{"AcrossAYearEnd", {2026, 12, 31, 20, 0, 0}, {2027, 1, 1, 21, 0, 0}, 2, true, 2, 2},
    Span{"ThroughALeapDay", {2028, 2, 28, 12, 0, 0}, {2028, 2, 29, 13, 0, 0}, 1, true, 1, 1},
    Span{"OverALeapDayIsTwoDays", {2028, 2, 28, 12, 0, 0}, {2028, 3, 1, 12, 0, 0}, 1, true, 0, 0},
    Span{"NoLeapDayIn2027", {2027, 2, 28, 12, 0, 0}, {2027, 3, 1, 12, 0, 0}, 1, true, 1, 1},
    Span{"TheLastDayStartsTheRunAgain", {2026, 3, 10, 10, 0, 0}, {2026, 3, 11, 12, 0, 0}, 6, true, 0, 0},
    Span{"ARunBeyondTheDaysStartsAgain", {2026, 3, 10, 10, 0, 0}, {2026, 3, 11, 12, 0, 0}, 40, true, 0, 0},
    Span{"ANegativeRunStartsAgain", {2026, 3, 10, 10, 0, 0}, {2026, 3, 11, 12, 0, 0}, -3, true, 0, 0},
    Span{"TheClockSetBackPaysNothing", {2026, 3, 10, 10, 0, 0}, {2026, 3, 7, 10, 0, 0}, 2, false, 0, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Keeping the later date would hold the next offer back until 11 March at 10:00. Moving it to the
// present makes it due on 8 March at 8:30, and nothing is paid for the change.
TEST_F(Reward, TheClockSetBackReanchorsTheDatesAtNow) {
    collectedAt(2026, 3, 10, 10, 0, 0, 2);
    now(2026, 3, 7, 8, 30, 0);
    build();
    EXPECT_EQ(DailyReward::lastCollection(*settings), DateTime::fromParts(2026, 3, 7, 8, 30, 0));
    EXPECT_EQ(Preferences::Instance().Coins(), 0);
}

TEST_F(Reward, ImpossibleOrMissingDatesCountAsAFirstStart) {
    collectedAt(2026, 2, 30, 10, 0, 0, 2);  // no 30 February
    auto& reward = build();
    EXPECT_TRUE(dialogShown());
    // The stored run of 2 is dropped along with the unusable date.
    EXPECT_EQ(reward.dayCount, 0);
}

TEST_F(Reward, DatesNeverWrittenAfterTheFirstOfferShowTheDialogAgain) {
    // Only the flag is stored, as after a first offer that was never collected. Without this case
    // the flag alone could keep the reward from ever being offered.
    settings->setInt("isFirstTime", 1);
    build();
    EXPECT_TRUE(dialogShown());
}

TEST_F(Reward, DailyCollectionRunsThroughAllButTheLastDayThenStartsAgain) {
    now(2026, 3, 10, 10, 0, 0);
    std::vector<int> days;
    for (int d = 0; d < 8; ++d) {
        {
            World run;  // every day is a new start of the game on the same data
            run.log().setEcho(false);
            // Each start gets its own world and settings object, so progress can pass from day to
            // day only through the folder.
            run.addService(std::make_unique<StoredSettings>(run.log(), folder));
            auto& c = run.addService(std::make_unique<Clock>());
            // Each start falls exactly 24 hours after the one before, the earliest moment that
            // continues the run.
            c.set(DateTime::fromParts(2026, 3, 10, 10, 0, 0)->addDays(d));
            // No dialog is wired here, so offering and collecting also have to work without one.
            auto& reward = run.scene().createObject("Menu").addComponent<DailyReward>();
            for (int i = 0; i < 7; ++i)
                reward.DaysButton.emplace_back(&run.scene().createObject("Day").addComponent<Button>());
            reward.DayReward = kRewards;
            run.frames(1);
            ASSERT_TRUE(reward.rewardPending()) << "day " << d;
            days.push_back(reward.dayCount);
            reward.GetReward();
        }
    }
    // Index 6 never comes up, because a stored run of 6 restarts at 0. The 70 is therefore missing
    // from the sum: 210 for the first six days and 30 for the next two make 240.
    EXPECT_EQ(days, (std::vector<int>{0, 1, 2, 3, 4, 5, 0, 1}));
    StoredSettings reopened(world.log(), folder);
    EXPECT_EQ(reopened.getInt("coins", 0), 10 + 20 + 30 + 40 + 50 + 60 + 10 + 20);
}

TEST_F(Reward, TwoTapsInOneFramePayOnce) {
    auto& reward = build();
    reward.GetReward();
    // No frame passes between the calls, so the first one has to end the offer by itself.
    reward.GetReward();
    EXPECT_EQ(Preferences::Instance().Coins(), 10);
    EXPECT_EQ(settings->getInt("continuesDaysPlaying", 0), 1);
}

TEST_F(Reward, CollectingPaysTheDayOfTheRunWhicheverButtonIsPressed) {
    // The clock keeps the fixture's default here, which must lie at least 24 but under 48 hours
    // after this date for the run of 3 to go on.
    collectedAt(2026, 3, 9, 9, 0, 0, 3);
    auto& reward = build();
    EXPECT_TRUE(reward.DaysButton[3]->interactable);
    EXPECT_FALSE(reward.DaysButton[4]->interactable);
    reward.DaysButton[0]->click();
    EXPECT_EQ(Preferences::Instance().Coins(), 0) << "the button is not bound in this test";
    reward.GetReward();
    EXPECT_EQ(Preferences::Instance().Coins(), 40);
    EXPECT_EQ(settings->getInt("continuesDaysPlaying", 0), 4);
}

TEST_F(Reward, CoinsStopAtTheLargestBalanceInsteadOfWrapping) {
    // Adding 10 to this balance would pass the largest int by 5, so the sum has to be capped.
    Preferences::Instance().SetCoins(std::numeric_limits<int>::max() - 5);
    auto& reward = build();
    reward.GetReward();
    EXPECT_EQ(Preferences::Instance().Coins(), std::numeric_limits<int>::max());
}

TEST_F(Reward, ARewardDayWithoutCoinsPaysNothingAndSaysSo) {
    collectedAt(2026, 3, 9, 9, 0, 0, 3);
    auto& reward = build();
    // The list shrinks after the offer for index 3 was made, leaving no amount for it. The run
    // still moves on to 4, so the gap does not hold up later days.
    reward.DayReward.resize(2);
    reward.GetReward();
    EXPECT_EQ(Preferences::Instance().Coins(), 0);
    EXPECT_TRUE(logged("DailyReward: no reward for day 3 among 2"));
    EXPECT_EQ(settings->getInt("continuesDaysPlaying", 0), 4);
}

// The disk refuses the run key: the date, the run and the coins stay as they were together.
TEST_F(Reward, ARefusedCollectionChangesNothingOnDisk) {
    collectedAt(2026, 3, 9, 9, 0, 0, 3);
    auto& reward = build();
    // The refusal starts after build(), so it hits the collection and not the start.
    refuseWritesOf("continuesDaysPlaying");
    reward.GetReward();
    EXPECT_EQ(Preferences::Instance().Coins(), 0);
    EXPECT_TRUE(dialogShown()) << "the reward can be collected again";
    EXPECT_TRUE(reward.rewardPending());
    StoredSettings reopened(world.log(), folder);
    EXPECT_EQ(reopened.getInt("coins", 0), 0);
    // A new date saved without its coins would cost the player a day, so the old day 9 and run 3
    // must both remain.
    EXPECT_EQ(reopened.getInt("olddateday", 0), 9);
    EXPECT_EQ(reopened.getInt("continuesDaysPlaying", 0), 3);
}

}  // namespace
}  // namespace iw
