/*
 * Resets time scale and audio when the menu starts, decides whether the rating panel must be
 * hidden, and hands button presses to the shared menu helpers. The prompt depends on two kept
 * values: a counter raised at each start, and a time written when the player chooses to rate. The
 * counter is tested before it is raised, so that order matters.
 */
#include "game/menus/main_menu.h"

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/services/adverts.h"
#include "engine/services/clock.h"
#include "engine/services/stored_settings.h"
#include "game/menus/menu_common.h"
#include "game/session/preferences.h"

namespace {

constexpr const char* kRateTimeKey = "Ratetime";

}  // namespace

void MainMenu::describe(iw::TypeBuilder& t) {
    t.field("RateUs", &MainMenu::RateUs)
        .field("ExitDialog", &MainMenu::ExitDialog)
        .field("appPageUrl", &MainMenu::appPageUrl)
        .field("moreGamesUrl", &MainMenu::moreGamesUrl)
        .field("privacyUrl", &MainMenu::privacyUrl)
        .method("PlayBtn", &MainMenu::PlayBtn)
        .method("Exit", &MainMenu::Exit)
        .method("RateUsBtn", &MainMenu::RateUsBtn)
        .method("RateLater", &MainMenu::RateLater)
        .method("MoreFunBtn", &MainMenu::MoreFunBtn)
        .method("OpenPrivacyPolicy", &MainMenu::OpenPrivacyPolicy)
        .method("SendMail", &MainMenu::SendMail);
}

void MainMenu::onStart() {
    // A gameplay scene may have been left paused.
    world().setTimeScale(1);
    if (auto* audio = world().service<iw::Audio>()) audio->setPaused(false);

    Preferences& prefs = Preferences::Instance();
    // A player who chose to rate is not asked again until the time they were given has passed.
    if (prefs.RateUs() == 0 || rateTimeInFuture()) menus::setActive(RateUs, false);

    if (auto* ads = world().service<iw::Adverts>()) {
        ads->hideLargeBanner();
        ads->showBanner();
        ads->showInterstitial(0);
    }
    // A count of 0 hides the panel on this start and becomes 1, so the next start may leave the
    // panel as the scene has it. Saturating keeps the count from wrapping round.
    prefs.SetRateUs(menus::saturatingAdd(prefs.RateUs(), 1));
}

bool MainMenu::rateTimeInFuture() const {
    auto* settings = world().service<iw::StoredSettings>();
    auto* clock = world().service<iw::Clock>();
    if (!settings || !clock) return false;
    // Text that does not parse as a date gives no time, and the prompt is then not held back.
    auto rateTime = iw::DateTime::parse(settings->getString(kRateTimeKey, ""));
    return rateTime && clock->now() < *rateTime;
}

void MainMenu::onUpdate() {
    auto* input = world().service<iw::Input>();
    if (input && input->back()) menus::setActive(ExitDialog, true);
}

void MainMenu::PlayBtn() { menus::loadScene(*this, menus::kVehicleSelectionScene); }

void MainMenu::Exit() { menus::quitGame(*this); }

void MainMenu::RateUsBtn() {
    auto* settings = world().service<iw::StoredSettings>();
    auto* clock = world().service<iw::Clock>();
    // The time is stored as text for rateTimeInFuture to parse. A press on Monday at noon holds
    // the prompt back until Thursday at noon.
    if (settings && clock) settings->setString(kRateTimeKey, clock->now().addDays(3).text());
    Preferences::Instance().SetisRate(1);
    menus::openAddress(*this, appPageUrl, "the game's marketplace page");
}

void MainMenu::RateLater() { Preferences::Instance().SetisRate(0); }

void MainMenu::MoreFunBtn() { menus::openAddress(*this, moreGamesUrl, "the maker's games"); }

void MainMenu::OpenPrivacyPolicy() { menus::openAddress(*this, privacyUrl, "the privacy page"); }
