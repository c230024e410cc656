/*
 * Each start adds one to a stored count and compares it with a threshold chosen by the last stored
 * answer. Reaching it shows the dialog and sets the count back to zero. A button press stores a
 * new answer, which picks the threshold for the next round. Without the stored settings nothing is
 * counted and the dialog stays hidden.
 */
#include "game/menus/rating_dialog.h"

#include "engine/core/world.h"
#include "engine/services/stored_settings.h"
#include "game/menus/menu_common.h"

namespace {

constexpr const char* kPlayedKey = "NO_OF_TIMES_PLAYED";
constexpr const char* kResponseKey = "RATING_RESPONSE";

}  // namespace

void RatingDialog::describe(iw::TypeBuilder& t) {
    t.field("RateUsDilog", &RatingDialog::RateUsDilog)
        .field("appPageUrl", &RatingDialog::appPageUrl)
        .method("showDilaog", &RatingDialog::showDilaog)
        .method("HideDilaog", &RatingDialog::HideDilaog)
        .method("eventHandler", &RatingDialog::eventHandler)
        .method("SendMail", &RatingDialog::SendMail);
}

int RatingDialog::startsBeforeShowing(int response) {
    switch (response) {
        case RATING_RESPONSE_RATEUS: return 10;
        case RATING_RESPONSE_NO: return 6;
        default: return 3;  // "later", and any stored value that is not an answer
    }
}

void RatingDialog::onStart() {
    // Hidden before the early return below, so a missing settings service cannot leave the dialog
    // open.
    HideDilaog();
    auto* settings = world().service<iw::StoredSettings>();
    if (!settings) return;
    // A count below zero (a damaged store) starts again from nothing.
    int played = menus::saturatingAdd(std::max(0, settings->getInt(kPlayedKey, 0)), 1);
    settings->setInt(kPlayedKey, played);
    int response = settings->getInt(kResponseKey, RATING_RESPONSE_LATER);
    // At or past the threshold, so a count that ran past it (an older build) still prompts.
    if (played >= startsBeforeShowing(response)) {
        showDilaog();
        // The count restarts on showing, not on answering: a dialog left unanswered comes back
        // after the old answer's number of starts, 3 on a fresh store.
        settings->setInt(kPlayedKey, 0);
    }
}

void RatingDialog::showDilaog() { menus::setActive(RateUsDilog, true); }

void RatingDialog::HideDilaog() { menus::setActive(RateUsDilog, false); }

void RatingDialog::eventHandler(const std::string& btnTag) {
    int response = 0;
    // An unknown tag returns early, leaving the stored answer and the open dialog as they were.
    if (btnTag == "no") response = RATING_RESPONSE_NO;
    else if (btnTag == "yes") response = RATING_RESPONSE_RATEUS;
    else if (btnTag == "later") response = RATING_RESPONSE_LATER;
    else return;
    if (auto* settings = world().service<iw::StoredSettings>()) settings->setInt(kResponseKey, response);
    if (response == RATING_RESPONSE_RATEUS)
        menus::openAddress(*this, appPageUrl, "the game's marketplace page");
    HideDilaog();
}
