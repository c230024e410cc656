/*
 * Covers the main menu, the rating dialog and the exit dialog, with one fixture for each. The main
 * menu counts its starts and holds its rating panel back until a stored time. The rating dialog
 * counts starts as well, against a threshold set by the last answer, while the exit dialog picks a
 * promoted app each time it is activated. Counters and times live in the settings and so outlast
 * the objects, and pages are checked through the list of opened addresses.
 */
#include "game/menus/main_menu.h"

#include "engine/audio/audio.h"
#include "game/menus/exit_dialog.h"
#include "game/menus/rating_dialog.h"
#include "game/session/preferences.h"
#include "tests/game/menus/menu_fixture.h"

#include <limits>
#include <set>

namespace iw {
namespace {

class Menu : public test::MenuWorld {
protected:
    MainMenu& build() {
        auto& menu = make<MainMenu>("MainMenu");
        menu.RateUs = &make("RateUs");
        auto& exit = make("ExitDialog");
        // The exit dialog starts hidden and the rating panel shown, so a change in either is the
        // menu's doing.
        exit.setActive(false);
        menu.ExitDialog = &exit;
        menu.appPageUrl = "https://play.example.com/app";
        menu.moreGamesUrl = "https://play.example.com/maker";
        menu.privacyUrl = "";
        step();
        return menu;
    }
};

TEST_F(Menu, BringsBackNormalSpeedAndSoundAfterAPausedLevel) {
    auto& audio = world.addService(std::make_unique<Audio>());
    // Time and sound are stopped before build(), because the menu restores them when it starts.
    world.setTimeScale(0);
    audio.setPaused(true);
    build();
    EXPECT_EQ(world.time().scale, 1);
    EXPECT_FALSE(audio.paused());
}

TEST_F(Menu, CountsItsStartsAndRequestsItsAdverts) {
    build();
    // A missing counter counts as 1 and this start adds one, which gives 2.
    EXPECT_EQ(Preferences::Instance().RateUs(), 2);
    EXPECT_EQ(settings->getInt("rateUs", 0), 2);
    EXPECT_TRUE(world.scene().findPath("RateUs")->activeSelf()) << "a counter above 0 keeps the panel";
    std::vector<AdvertRequest> expected = {{AdvertAction::HideLargeBanner},
                                           {AdvertAction::ShowBanner},
                                           {AdvertAction::ShowInterstitial, BannerSide::Left, 0}};
    EXPECT_EQ(adverts->requests(), expected);
}

// The panel follows the value found at the start, before the increment: 0 hides it, although the
// counter is 1 afterwards.
TEST_F(Menu, ACounterOfZeroHidesTheRatingPanel) {
    settings->setInt("rateUs", 0);
    build();
    EXPECT_FALSE(world.scene().findPath("RateUs")->activeSelf());
    EXPECT_EQ(Preferences::Instance().RateUs(), 1);
}

TEST_F(Menu, TheCounterStopsAtItsLargestValue) {
    // One more would overflow the int, so the counter has to stay where it is.
    settings->setInt("rateUs", std::numeric_limits<int>::max());
    build();
    EXPECT_EQ(Preferences::Instance().RateUs(), std::numeric_limits<int>::max());
}

TEST_F(Menu, TheBackKeyOpensTheExitDialogAndItStaysOpen) {
    build();
    input->setKey("Escape", true);
    step();
    input->setKey("Escape", false);
    // The extra frames with the key released would expose a dialog that closes again by itself.
    step(3);
    EXPECT_TRUE(world.scene().findPath("ExitDialog")->activeSelf());
}

TEST_F(Menu, RatingWritesTheTimeThreeDaysOnAndReadsItBack) {
    // Three days on crosses the year end, and 21:05:09 becomes 9:05:09 PM. The text puts the month
    // first and pads only minutes and seconds, so 1/2/2027 is 2 January.
    clock->set(*DateTime::fromParts(2026, 12, 30, 21, 5, 9));
    auto& menu = build();
    menu.RateUsBtn();
    EXPECT_EQ(Preferences::Instance().isRate(), 1);
    std::string stored = settings->getString("Ratetime", "");
    EXPECT_EQ(stored, "1/2/2027 9:05:09 PM");
    EXPECT_EQ(DateTime::parse(stored), DateTime::fromParts(2027, 1, 2, 21, 5, 9));
    EXPECT_EQ(web->opened(), std::vector<std::string>{"https://play.example.com/app"});
    menu.RateLater();
    EXPECT_EQ(Preferences::Instance().isRate(), 0);
    // Choosing later clears the flag but keeps the stored time, so the wait is neither shortened
    // nor extended.
    EXPECT_EQ(settings->getString("Ratetime", ""), stored);
}

TEST_F(Menu, ThePanelWaitsUntilTheRatingTimeHasPassed) {
    // This is 12 March, 24 hours after the clock set below. The missing counter would keep the
    // panel visible, so the time alone hides it.
    settings->setString("Ratetime", "3/12/2026 10:00:00 AM");
    clock->set(*DateTime::fromParts(2026, 3, 11, 10, 0, 0));
    build();
    EXPECT_FALSE(world.scene().findPath("RateUs")->activeSelf());
}

TEST_F(Menu, AnUnreadableRatingTimeChangesNothing) {
    settings->setString("Ratetime", "next tuesday");
    build();
    // A time that cannot be parsed is ignored, and the counter decides as usual.
    EXPECT_TRUE(world.scene().findPath("RateUs")->activeSelf());
}

TEST_F(Menu, AddressesOpenOnlyWhenSet) {
    auto& menu = build();
    menu.MoreFunBtn();
    menu.OpenPrivacyPolicy();
    EXPECT_EQ(web->opened(), std::vector<std::string>{"https://play.example.com/maker"});
    EXPECT_TRUE(logged("MainMenu: no web address set for the privacy page"));
    // This address is set but is not a web page. The list must still hold just the one opened
    // earlier.
    menu.moreGamesUrl = "file:///etc/passwd";
    menu.MoreFunBtn();
    EXPECT_EQ(web->opened().size(), 1u);
}

class Rating : public test::MenuWorld {
protected:
    // One start of the dialog's scene; true when the dialog showed.
    bool start() {
        auto& dialog = make("Dialog");
        auto& rating = make<RatingDialog>("Rating");
        rating.RateUsDilog = &dialog;
        step();
        bool shown = dialog.activeSelf();
        // The result is read before the dialog goes. Destroying both objects and stepping once
        // more lets the next start begin afresh, with the count carried over only by the settings.
        world.destroy(rating.object());
        world.destroy(dialog);
        step();
        return shown;
    }
    // The starts (from 1) at which the dialog shows, over `starts` starts.
    std::vector<int> showings(int starts) {
        std::vector<int> at;
        for (int i = 1; i <= starts; ++i)
            if (start()) at.push_back(i);
        return at;
    }
};

TEST_F(Rating, AFreshInstallAsksAtEveryThirdStart) {
    EXPECT_EQ(showings(9), (std::vector<int>{3, 6, 9}));
}

// The answer sets how many starts pass between showings: 6 after no, 10 after yes and 3 after
// later. The last row ends at 18 because the next showing, at 21, lies beyond the 20 starts.
struct Answer {
    const char* tag;
    int stored;
    std::vector<int> next;  // showings over the next 20 starts
};

class Answers : public Rating, public ::testing::WithParamInterface<Answer> {};

TEST_P(Answers, SetWhenTheDialogShowsAgain) {
    auto& rating = make<RatingDialog>("Answering");
    rating.RateUsDilog = &make("Shown");
    step();
    rating.showDilaog();
    rating.eventHandler(GetParam().tag);
    EXPECT_FALSE(rating.RateUsDilog->activeSelf());
    EXPECT_EQ(settings->getInt("RATING_RESPONSE", 0), GetParam().stored);
    world.destroy(rating.object());
    // The dialog that took the answer had a start of its own, so the count goes back to 0 to make
    // the 20 starts begin evenly.
    settings->setInt("NO_OF_TIMES_PLAYED", 0);
    EXPECT_EQ(showings(20), GetParam().next);
}

INSTANTIATE_TEST_SUITE_P(Rating, Answers, ::testing::Values(
    Answer{"no", 3, {6, 12, 18}}, Answer{"yes", 1, {10, 20}}, Answer{"later", 2, {3, 6, 9, 12, 15, 18}}),
    [](const auto& info) { return std::string(info.param.tag); });

TEST_F(Rating, AnotherTagChangesNothingAndLeavesTheDialogShown) {
    auto& rating = make<RatingDialog>("Answering");
    rating.RateUsDilog = &make("Shown");
    step();
    rating.showDilaog();
    rating.eventHandler("maybe");
    EXPECT_TRUE(rating.RateUsDilog->activeSelf());
    // Asking for the key itself would catch even a stored 0, which reading with a default of 0
    // would miss.
    EXPECT_FALSE(settings->hasKey("RATING_RESPONSE"));
}

TEST_F(Rating, ACountPastItsThresholdStillAsks) {
    // 25 is already past the threshold of 3 for a fresh install. A test for equality would never
    // match again, so the dialog has to show at or above it, and showing resets the count.
    settings->setInt("NO_OF_TIMES_PLAYED", 25);
    EXPECT_TRUE(start());
    EXPECT_EQ(settings->getInt("NO_OF_TIMES_PLAYED", -1), 0);
}

TEST_F(Rating, YesOpensTheStorePage) {
    auto& rating = make<RatingDialog>("Answering");
    // No dialog is wired here, so both the start and the answer have to cope without one.
    rating.appPageUrl = "https://play.example.com/app";
    step();
    rating.eventHandler("yes");
    EXPECT_EQ(web->opened(), std::vector<std::string>{"https://play.example.com/app"});
}

class Exit : public test::MenuWorld {};

TEST_F(Exit, EachOpeningShowsOnePromotedAppAndItsButtonOpensThatOne) {
    auto& dialog = make("ExitDialog");
    dialog.setActive(false);
    auto& exit = dialog.addComponent<ExitDialog>();
    for (int i = 0; i < 3; ++i) exit.adsArray.push_back({{}, "https://apps.example.com/" + std::to_string(i), ""});
    step();
    std::set<int> seen;
    // If the picks are even and independent, thirty openings miss a given app with a chance of
    // (2/3)^30, about 5 in a million, so seeing all three is a fair demand.
    for (int i = 0; i < 30; ++i) {
        // The pick is made on activation, with no frame in between, and the button has to open
        // that same entry.
        dialog.setActive(true);
        ASSERT_GE(exit.random, 0);
        ASSERT_LT(exit.random, 3);
        seen.insert(exit.random);
        exit.OnAdsButtonClick();
        EXPECT_EQ(web->opened().back(), "https://apps.example.com/" + std::to_string(exit.random));
        dialog.setActive(false);
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(Exit, ADialogWithoutEntriesOpensNothing) {
    auto& exit = make<ExitDialog>("ExitDialog");
    step();
    // An empty list has no valid index, so the button must do nothing instead of reading an entry.
    exit.OnAdsButtonClick();
    EXPECT_TRUE(web->opened().empty());
}

}  // namespace
}  // namespace iw
