/*
 * Keeps the banner state and a bounded history of advert requests, and displays nothing. The show
 * and hide methods set their flags and then pass a request to record, which stores it and logs its
 * text.
 */
#include "engine/services/adverts.h"

#include "engine/core/world.h"

namespace iw {

std::string AdvertRequest::text() const {
    switch (action) {
    case AdvertAction::ShowBanner: return "Advert: show banner";
    case AdvertAction::HideBanner: return "Advert: hide banner";
    case AdvertAction::ShowLargeBanner:
        return side == BannerSide::Left ? "Advert: show large banner left"
                                        : "Advert: show large banner right";
    case AdvertAction::HideLargeBanner: return "Advert: hide large banner";
    case AdvertAction::ShowInterstitial: return str("Advert: interstitial ", placement);
    }
    // Reached only by a value outside the enumerators, as each of them returns above.
    return "Advert: ?";
}

void Adverts::record(const AdvertRequest& request) {
    // At 256 entries the oldest is dropped first, so the history never grows past the limit.
    if (log.size() == historyLimit) log.erase(log.begin());
    log.push_back(request);
    world().log().info(request.text());
}

void Adverts::showBanner() {
    banner = true;
    record({AdvertAction::ShowBanner});
}

void Adverts::hideBanner() {
    banner = false;
    record({AdvertAction::HideBanner});
}

void Adverts::showLargeBanner(BannerSide side) {
    largeBanner = true;
    largeSide = side;
    record({AdvertAction::ShowLargeBanner, side});
}

void Adverts::hideLargeBanner() {
    largeBanner = false;
    record({AdvertAction::HideLargeBanner});
}

void Adverts::showInterstitial(int placement) {
    // Refused before record, so the history holds no negative placement from here.
    if (placement < 0) {
        world().log().error(str("Advert: no interstitial placement ", placement));
        return;
    }
    record({AdvertAction::ShowInterstitial, BannerSide::Left, placement});
}

}  // namespace iw
