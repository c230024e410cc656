/*
 * Picks one entry of adsArray each time the component is enabled and keeps its index in random, so
 * that a click opens the address of the entry last picked.
 */
#include "game/menus/exit_dialog.h"

#include "engine/core/world.h"
#include "engine/services/random.h"
#include "engine/ui/image.h"
#include "game/menus/menu_common.h"

void Ads::describeRecord(iw::RecordBuilder<Ads>& r) {
    r.field("_image", &Ads::_image).field("_url", &Ads::_url).field("BundleId", &Ads::BundleId);
}

void ExitDialog::describe(iw::TypeBuilder& t) {
    t.field("adsArray", &ExitDialog::adsArray)
        .field("_adsImage", &ExitDialog::_adsImage)
        .method("OnAdsButtonClick", &ExitDialog::OnAdsButtonClick);
}

void ExitDialog::onEnable() {
    if (adsArray.empty()) return;
    auto* rng = world().service<iw::Random>();
    // Without a random service the first entry is used.
    random = rng ? rng->range(0, int(adsArray.size())) : 0;
    if (_adsImage) _adsImage->sprite = adsArray[random]._image;
}

void ExitDialog::OnAdsButtonClick() {
    // With an empty list random still holds 0, so this check keeps a click from reading past the
    // end.
    if (random < 0 || random >= int(adsArray.size())) {
        log().error("ExitDialog: no promoted app to open");
        return;
    }
    menus::openAddress(*this, adsArray[random]._url, "the promoted app");
}
