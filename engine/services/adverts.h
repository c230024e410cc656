// The advertising service the game asks for banners and interstitial adverts; it promises
// nothing back. This default shows nothing: it keeps the banners' state, records the recent
// requests in order and logs each, so tests and headless runs can read what the game asked for.
#pragma once

#include "engine/core/service.h"

#include <string>
#include <vector>

namespace iw {

enum class BannerSide { Left, Right };
enum class AdvertAction { ShowBanner, HideBanner, ShowLargeBanner, HideLargeBanner,
                          ShowInterstitial };

struct AdvertRequest {
    AdvertAction action = AdvertAction::ShowBanner;
    BannerSide side = BannerSide::Left;  // for ShowLargeBanner
    int placement = 0;                   // for ShowInterstitial
    bool operator==(const AdvertRequest&) const = default;
    // The log line: "Advert: show large banner right", "Advert: interstitial 3".
    std::string text() const;
};

class Adverts : public Service {
public:
    virtual void showBanner();
    virtual void hideBanner();
    virtual void showLargeBanner(BannerSide side);
    virtual void hideLargeBanner();
    // Placements are numbered from 0; a negative one is refused with an error line.
    virtual void showInterstitial(int placement);

    bool bannerShown() const { return banner; }
    bool largeBannerShown() const { return largeBanner; }
    BannerSide largeBannerSide() const { return largeSide; }

    // The most recent requests, oldest first; a long run of play keeps only the last ones.
    static constexpr size_t historyLimit = 256;
    const std::vector<AdvertRequest>& requests() const { return log; }
    void clearRequests() { log.clear(); }

protected:
    void record(const AdvertRequest& request);

private:
    bool banner = false;
    bool largeBanner = false;
    BannerSide largeSide = BannerSide::Left;
    std::vector<AdvertRequest> log;
};

}  // namespace iw
