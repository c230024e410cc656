/*
 * Checks that the advert service keeps a record of what the game asks for. Requests go in through
 * the show and hide calls and are read back from three sides: the request list, the log text and
 * the current banner state. Further tests cover the limit on the list, a refused placement and a
 * replacement service that the world hands out instead.
 */
#include "engine/services/adverts.h"

#include "tests/support/test_world.h"

namespace iw {
namespace {

class AdvertsTest : public test::TestWorld {
protected:
    // The world takes ownership of the service; the fixture keeps a reference to it for the tests.
    Adverts& ads = world.addService(std::make_unique<Adverts>());
};

TEST_F(AdvertsTest, RecordsEveryRequestInOrderAndLogsIt) {
    ads.hideLargeBanner();
    ads.showBanner();
    ads.showLargeBanner(BannerSide::Right);
    ads.showInterstitial(3);
    ads.showLargeBanner(BannerSide::Left);
    ads.hideBanner();
    using A = AdvertAction;
    // The side has to be spelled out for the interstitial just to reach the placement, which is
    // the third field.
    EXPECT_EQ(ads.requests(),
              (std::vector<AdvertRequest>{{A::HideLargeBanner},
                                          {A::ShowBanner},
                                          {A::ShowLargeBanner, BannerSide::Right},
                                          {A::ShowInterstitial, BannerSide::Left, 3},
                                          {A::ShowLargeBanner, BannerSide::Left},
                                          {A::HideBanner}}));
    std::vector<std::string> lines;
    for (const auto& l : world.log().lines()) lines.push_back(l.text);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Advert: hide large banner", "Advert: show banner",
                         "Advert: show large banner right", "Advert: interstitial 3",
                         "Advert: show large banner left", "Advert: hide banner"}));
    // The state follows the latest call for each banner: the large one was hidden, shown right,
    // then shown left, so it is up on the left.
    EXPECT_FALSE(ads.bannerShown());
    EXPECT_TRUE(ads.largeBannerShown());
    EXPECT_EQ(ads.largeBannerSide(), BannerSide::Left);
    ads.clearRequests();
    EXPECT_TRUE(ads.requests().empty());
}

TEST_F(AdvertsTest, ALongRunKeepsOnlyTheRecentRequests) {
    // Otherwise the log would keep a line for every one of these requests.
    world.log().setCapture(false);
    // The extra 7 keeps the total from being a multiple of the limit. With a limit of 100 there
    // would be 307 requests, and those numbered 207 to 306 would remain.
    int total = int(Adverts::historyLimit) * 3 + 7;
    for (int i = 0; i < total; ++i) ads.showInterstitial(i);
    ASSERT_EQ(ads.requests().size(), Adverts::historyLimit);
    EXPECT_EQ(ads.requests().front().placement, total - int(Adverts::historyLimit));
    EXPECT_EQ(ads.requests().back().placement, total - 1);
}

TEST_F(AdvertsTest, ANegativePlacementIsRefused) {
    // Placement 0 is the lowest one accepted, as the loop in the test above starts there; -1
    // leaves a log line but no request.
    ads.showInterstitial(-1);
    EXPECT_TRUE(ads.requests().empty());
    EXPECT_TRUE(world.log().contains("Advert: no interstitial placement -1"));
}

// A replacement, as a test or the windowed build puts in: game code reaching the service
// through the world gets it.
struct CountingAdverts : Adverts {
    int interstitials = 0;
    // Does not call the base version, so a request counted here is not added to the list.
    void showInterstitial(int) override { ++interstitials; }
};

TEST_F(AdvertsTest, AReplacementTakesTheGamesRequests) {
    // The explicit type argument registers the object as Adverts, the type under which it is
    // looked up below. The cast back is valid because the object was created as CountingAdverts.
    auto& counting = static_cast<CountingAdverts&>(
        world.addService<Adverts>(std::make_unique<CountingAdverts>()));
    world.service<Adverts>()->showInterstitial(4);
    EXPECT_EQ(counting.interstitials, 1);
}

}  // namespace
}  // namespace iw
