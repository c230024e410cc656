/*
 * Drives a vehicle shop through browsing, buying and picking, and judges it by the static vehicle
 * number, the stored settings and the objects shown. The fixture wires a small shop and steps one
 * frame, so the tests put stored ownership and coins in place before calling build(). Vehicle
 * numbers and their settings keys count from 1, while activeObjectIdx and vehicleSelected count
 * from 0. Two of the purchase tests also open the settings folder a second time, to see what would
 * survive a restart.
 */
#include "game/menus/bus_selection.h"

#include "engine/render/camera.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/session/game_manager.h"
#include "game/session/preferences.h"
#include "tests/game/menus/menu_fixture.h"

namespace iw {
namespace {

// The capitals and the double space are part of the text searched for in the log, so tidying them
// here alone would make the purchase tests fail.
constexpr const char* kNoCash = "yOU DON HAVE ENOUGH  CASH";

// A shop of three vehicles priced 0, 100 and 250 coins.
class Shop : public test::MenuWorld {
protected:
    // Prices and vehicle count are separate so that a test can make them disagree, as build({0,
    // 100}) does with three vehicles. Everything is wired before step(), because the tests expect
    // price, buttons and panels to be settled after that one frame.
    BusSelection& build(std::vector<int> prices = {0, 100, 250}, int vehicles = 3) {
        auto& root = make("Shop");
        auto& shop = root.addComponent<BusSelection>();
        for (int i = 0; i < vehicles; ++i) {
            auto& bus = make("Bus" + std::to_string(i + 1));
            // The vehicles stand at x 0, 60 and 120, so the camera's final position tells which
            // one it is showing.
            bus.transform().setPosition({float(i) * 60, 0, 0});
            shop.buses.emplace_back(&bus);
            auto& panel = make("StatsPanel" + std::to_string(i + 1));
            panel.setActive(i == 0);
            shop.specs.emplace_back(&panel);
        }
        shop.prices = prices;
        shop.lockImage = &make("Lock");
        shop.buyButton = &make("Buy");
        shop.PlayBtn = &make("Play");
        shop.price = &make<Text>("Price");
        shop.totalEarning = &make<Text>("Coins");
        step();
        return shop;
    }
    // The lookup result is used unchecked, so the name has to be one that build() gave to an
    // object.
    bool shown(const char* name) { return world.scene().findPath(name)->activeSelf(); }
    void giveCoins(int n) { Preferences::Instance().SetCoins(n); }
};

TEST_F(Shop, OpensOnTheFirstVehicleWhichIsAlwaysOwned) {
    // The number is static and outlives any one shop, so a leftover 3 has to give way to 1 at the
    // start.
    BusSelection::vehcileNumber = 3;  // shown last time
    auto& shop = build();
    EXPECT_EQ(BusSelection::vehcileNumber, 1);
    // The test never stores this key, so the default 0 would come back if opening the shop did not
    // write the ownership itself.
    EXPECT_EQ(settings->getInt("Vehicle1", 0), 1);
    EXPECT_EQ(shop.price->text, "Owned");
    EXPECT_TRUE(shown("Play"));
    EXPECT_FALSE(shown("Buy"));
    EXPECT_FALSE(shown("Lock"));
}

TEST_F(Shop, BrowsingWrapsAroundBothEndsAndShowsTheRightPanel) {
    auto& shop = build();
    // One step left of number 1 lands on number 3, which is index 2 and costs 250.
    shop.LeftFun();
    EXPECT_EQ(BusSelection::vehcileNumber, 3);
    EXPECT_EQ(shop.activeObjectIdx, 2);
    EXPECT_TRUE(shown("StatsPanel3"));
    EXPECT_FALSE(shown("StatsPanel1"));
    EXPECT_EQ(shop.price->text, "250");
    EXPECT_TRUE(shown("Lock"));
    EXPECT_TRUE(shown("Buy"));
    EXPECT_FALSE(shown("Play"));
    shop.RightFun();
    EXPECT_EQ(BusSelection::vehcileNumber, 1);
    EXPECT_TRUE(shown("StatsPanel1"));
    EXPECT_FALSE(shown("StatsPanel3"));
}

struct Purchase {
    const char* name;
    int coins;
    int storedBefore;  // Vehicle2 before the purchase; -1 for absent
    // True only when this tap makes the sale. A vehicle owned beforehand has false here, which is
    // why the test also looks at storedBefore.
    bool bought;
    int coinsAfter;
};

class Purchases : public Shop, public ::testing::WithParamInterface<Purchase> {};

TEST_P(Purchases, BuyTheSecondVehicle) {
    const Purchase& p = GetParam();
    if (p.storedBefore >= 0) settings->setInt("Vehicle2", p.storedBefore);
    giveCoins(p.coins);
    auto& shop = build();
    shop.RightFun();
    shop.BuyButton();
    // Only a stored 1 means owned. The row that starts with 7 must end with exactly 1 after its
    // sale.
    EXPECT_EQ(settings->getInt("Vehicle2", 0) == 1, p.bought || p.storedBefore == 1);
    EXPECT_EQ(Preferences::Instance().Coins(), p.coinsAfter);
    // The balance in memory and the stored one are checked separately, because a sale has to
    // change both.
    EXPECT_EQ(settings->getInt("coins", -1), p.coinsAfter);
    // The message is expected whenever no sale happens, whatever the reason: the owned vehicle
    // logs it too, with 500 coins against a price of 100.
    EXPECT_EQ(logged(kNoCash), !p.bought);
    if (p.bought || p.storedBefore == 1) {
        EXPECT_EQ(shop.price->text, "Owned");
        EXPECT_TRUE(shown("Play"));
        EXPECT_FALSE(shown("Buy"));
    } else {
        EXPECT_EQ(shop.price->text, "100");
        EXPECT_FALSE(shown("Play"));
    }
    EXPECT_EQ(shop.totalEarning->text, std::to_string(p.coinsAfter));
}

// The price is 100, so 100 coins buy and leave 0, while 99 are one short and stay untouched.
INSTANTIATE_TEST_SUITE_P(Shop, Purchases, ::testing::Values(
    Purchase{"WithMoreThanThePrice", 130, -1, true, 30},
    Purchase{"WithExactlyThePrice", 100, -1, true, 0},
    Purchase{"WithTooFewCoins", 99, -1, false, 99},
    Purchase{"AlreadyOwned", 500, 1, false, 500},
    Purchase{"StoredAsNotOwned", 100, 0, true, 0},
    // A damaged value is not ownership, so the vehicle can still be bought.
    Purchase{"StoredAsAnotherValue", 100, 7, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Shop, TwoTapsOnBuyPayOnce) {
    giveCoins(300);
    auto& shop = build();
    shop.RightFun();
    shop.BuyButton();
    // The second tap finds the vehicle owned. It logs the message and takes nothing, although the
    // remaining 200 coins would cover the price again.
    shop.BuyButton();
    EXPECT_EQ(Preferences::Instance().Coins(), 200);
    EXPECT_EQ(countLogged(kNoCash), 1);
}

TEST_F(Shop, APurchaseIsOnDiskWholeWhenItReturns) {
    giveCoins(260);
    auto& shop = build();
    shop.LeftFun();
    shop.BuyButton();
    // A second settings object on the same folder reads what reached the disk, not what the first
    // one holds. The third vehicle costs 250, so 260 coins leave 10.
    StoredSettings reopened(world.log(), folder);
    EXPECT_EQ(reopened.getInt("Vehicle3", 0), 1);
    EXPECT_EQ(reopened.getInt("coins", -1), 10);
}

// The disk refuses the owned key: neither the vehicle nor the charge lands.
TEST_F(Shop, ARefusedPurchaseChargesNothing) {
    giveCoins(150);
    auto& shop = build();
    shop.RightFun();
    // The refusal begins only after the shop has opened and moved on, so the purchase is the step
    // that meets it.
    refuseWritesOf("Vehicle2");
    shop.BuyButton();
    EXPECT_EQ(Preferences::Instance().Coins(), 150);
    EXPECT_FALSE(shop.owned(2));
    EXPECT_EQ(shop.price->text, "100");
    StoredSettings reopened(world.log(), folder);
    EXPECT_EQ(reopened.getInt("Vehicle2", 0), 0);
    EXPECT_EQ(reopened.getInt("coins", -1), 150);
}

TEST_F(Shop, PricesShorterThanTheVehiclesNeverSellTheRest) {
    giveCoins(1000);
    auto& shop = build({0, 100});
    shop.LeftFun();  // the third vehicle has no price
    EXPECT_EQ(shop.price->text, "");
    EXPECT_FALSE(shown("Buy"));
    // Buy is hidden, but the method is called directly: the check for a missing price has to sit
    // in the purchase itself, not just in the button's visibility.
    shop.BuyButton();
    EXPECT_EQ(settings->getInt("Vehicle3", 0), 0);
    EXPECT_EQ(Preferences::Instance().Coins(), 1000);
}

TEST_F(Shop, AnEmptyShopDoesNothing) {
    auto& shop = build({}, 0);
    // With no vehicles there is no index to wrap to, so both directions have to leave the number
    // at 1.
    shop.LeftFun();
    shop.RightFun();
    shop.BuyButton();
    step(3);
    EXPECT_EQ(BusSelection::vehcileNumber, 1);
}

TEST_F(Shop, PickingALockedVehicleOnlyLogs) {
    auto& shop = build();
    // Picking the second vehicle would record index 1, so the 0 set here reveals a pick that was
    // recorded despite the lock.
    GameManager::Instance().vehicleSelected = 0;
    shop.RightFun();
    shop.SelectVehicle();
    EXPECT_TRUE(logged("Please puy the Bus first"));
    EXPECT_EQ(GameManager::Instance().vehicleSelected, 0);
    EXPECT_FALSE(shop.async);
}

TEST_F(Shop, PickingTheThirdVehicleRecordsIndexTwoAndLoadsLevelSelect) {
    auto& scenes = withScenes();
    settings->setInt("Vehicle3", 1);
    auto& shop = build();
    scenes.objectsPerFrame = 1;
    shop.LeftFun();
    shop.SelectVehicle();
    EXPECT_EQ(GameManager::Instance().vehicleSelected, 2);
    ASSERT_TRUE(shop.async);
    EXPECT_TRUE(shop.loading());
}

TEST_F(Shop, WhileLoadingASecondPickOrBackDoesNothing) {
    auto& scenes = withScenes();
    // Vehicle 2 is owned, so only the pending load can be what stops the second pick; a lock would
    // hide that.
    settings->setInt("Vehicle2", 1);
    auto& shop = build();
    scenes.objectsPerFrame = 1;
    shop.SelectVehicle();
    auto first = shop.async;
    shop.RightFun();
    shop.SelectVehicle();
    shop.BackButton();
    // The same handle means no second load was started, and index 0 is still the first pick.
    EXPECT_EQ(shop.async, first);
    EXPECT_EQ(GameManager::Instance().vehicleSelected, 0);
    step();
    EXPECT_EQ(world.scene().roots()[0]->name, "Shop") << "the back button loaded a scene";
}

TEST_F(Shop, TheCameraGlidesBehindTheVehicleOnDisplay) {
    auto& cam = make("Camera");
    cam.tag = "MainCamera";
    cam.addComponent<Camera>();
    auto& shop = build();
    shop.cameraOffset = {0, 2, 0};
    shop.RightFun();
    // The camera moves over many frames, and 240 of them let it settle to within 0.01 of its goal.
    step(240);
    // The second vehicle stands at x 60 facing +z: the camera ends 15 behind it, 2 above.
    EXPECT_NEAR(cam.transform().position().x, 60, 0.01);
    EXPECT_NEAR(cam.transform().position().y, 2, 0.01);
    EXPECT_NEAR(cam.transform().position().z, -15, 0.01);
}

}  // namespace
}  // namespace iw
