// The main menu: brings back normal speed and sound after a gameplay scene, requests the
// menu's adverts, counts the rating prompt, and serves the menu's buttons (play, quit through
// the exit dialog that the back key opens, rate, rate later, more games, privacy page).
#pragma once

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

#include <string>

class MainMenu : public iw::Component {
public:
    static constexpr const char* typeName = "MainMenu";
    static void describe(iw::TypeBuilder& t);

    iw::Ref<iw::SceneObject> RateUs;      // the rating panel
    iw::Ref<iw::SceneObject> ExitDialog;  // the exit confirmation dialog
    // The web addresses of the game's marketplace page, the maker's page and the privacy page.
    std::string appPageUrl;
    std::string moreGamesUrl;
    std::string privacyUrl;

    void onStart() override;
    // The back key (Escape) opens the exit dialog.
    void onUpdate() override;

    void PlayBtn();
    void Exit();
    void RateUsBtn();
    void RateLater();
    void MoreFunBtn();
    void OpenPrivacyPolicy();
    void SendMail() {}

private:
    bool rateTimeInFuture() const;
};
