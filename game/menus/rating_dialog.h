// A self-contained rating prompt: counts its starts and shows its dialog every few starts,
// how many depending on the player's last answer ("yes", "later" or "no").
#pragma once

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

#include <string>

class RatingDialog : public iw::Component {
public:
    static constexpr const char* typeName = "RatingDialog";
    static void describe(iw::TypeBuilder& t);

    static constexpr int RATING_RESPONSE_RATEUS = 1;
    static constexpr int RATING_RESPONSE_LATER = 2;
    static constexpr int RATING_RESPONSE_NO = 3;

    iw::Ref<iw::SceneObject> RateUsDilog;
    std::string appPageUrl;  // the game's page in the marketplace

    void onStart() override;
    void showDilaog();
    void HideDilaog();
    // Serves the dialog's buttons: "yes", "later" and "no".
    void eventHandler(const std::string& btnTag);
    void SendMail() {}

    // Starts since the last showing after which an answer shows the dialog again.
    static int startsBeforeShowing(int response);
};
