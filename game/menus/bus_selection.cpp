/*
 * Shows one vehicle at a time and lets the player browse, buy and select it. activeObjectIdx
 * counts from 0 and vehcileNumber from 1, and show() keeps the two in step. Ownership lives in the
 * stored settings and the balance in Preferences, and SetLock() redraws the buttons and texts from
 * both. Selecting an owned vehicle records it in GameManager and starts loading the level
 * selection scene, while onUpdate feeds the progress bar and glides the camera.
 */
#include "game/menus/bus_selection.h"

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/services/adverts.h"
#include "engine/services/stored_settings.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/menus/menu_common.h"
#include "game/session/game_manager.h"
#include "game/session/preferences.h"

namespace {

constexpr float kCameraDistance = 15;  // units behind the vehicle on display
constexpr float kGlideRate = 5;        // share of the way covered per second

}  // namespace

void BusSelection::describe(iw::TypeBuilder& t) {
    t.field("buses", &BusSelection::buses)
        .field("specs", &BusSelection::specs)
        .field("prices", &BusSelection::prices)
        .field("lockImage", &BusSelection::lockImage)
        .field("buyButton", &BusSelection::buyButton)
        .field("totalEarning", &BusSelection::totalEarning)
        .field("price", &BusSelection::price)
        .field("cameraOffset", &BusSelection::cameraOffset)
        .field("PlayBtn", &BusSelection::PlayBtn)
        .field("FillBar", &BusSelection::FillBar)
        .method("LeftFun", &BusSelection::LeftFun)
        .method("RightFun", &BusSelection::RightFun)
        .method("BuyButton", &BusSelection::BuyButton)
        .method("SelectVehicle", &BusSelection::SelectVehicle)
        .method("BackButton", &BusSelection::BackButton);
}

// The number counts from 1, so the first vehicle is stored under "Vehicle1". Changing this format
// would lose track of vehicles already bought.
std::string BusSelection::vehicleKey(int n) { return "Vehicle" + std::to_string(n); }

// Without a settings service no vehicle counts as owned, not even the first.
bool BusSelection::owned(int n) const {
    auto* settings = world().service<iw::StoredSettings>();
    return settings && settings->getInt(vehicleKey(n), 0) == 1;
}

// Returns -1 for a vehicle with no price entry, which callers treat as not for sale. A price of 0
// is valid and means free.
int BusSelection::priceOf(int n) const {
    if (n < 1 || n > int(prices.size())) return -1;
    return prices[n - 1];
}

// Checked by both ways out of this screen, so that going back or selecting again cannot start a
// second load during the first.
bool BusSelection::loading() const { return menus::loadPending(async); }

void BusSelection::onStart() {
    vehcileNumber = 1;
    activeObjectIdx = 0;
    // The first vehicle is granted on every start, and before SetLock(), which would otherwise
    // draw it as locked.
    if (auto* settings = world().service<iw::StoredSettings>()) settings->setInt(vehicleKey(1), 1);
    SetLock();
    if (FillBar) FillBar->setValue(0);
    if (auto* ads = world().service<iw::Adverts>()) {
        ads->showInterstitial(1);
        ads->showBanner();
        ads->showLargeBanner(iw::BannerSide::Left);
    }
}

void BusSelection::SetLock() {
    int n = vehcileNumber;
    if (owned(n)) {
        menus::setActive(lockImage, false);
        menus::setActive(buyButton, false);
        menus::setActive(PlayBtn, true);
        if (price) price->text = "Owned";
    } else {
        int cost = priceOf(n);
        if (price) price->text = cost >= 0 ? std::to_string(cost) : "";
        menus::setActive(lockImage, true);
        // An unpriced vehicle shows the lock but no buy button and an empty price text.
        menus::setActive(buyButton, cost >= 0);
        menus::setActive(PlayBtn, false);
    }
    if (totalEarning) totalEarning->text = std::to_string(Preferences::Instance().Coins());
}

// The number must be updated before the two calls below, because both read vehcileNumber and not
// the index.
void BusSelection::show(int index) {
    activeObjectIdx = index;
    vehcileNumber = activeObjectIdx + 1;
    SetLock();
    SetSpecsAndGUn();
}

void BusSelection::RightFun() {
    if (buses.empty()) return;
    int next = activeObjectIdx + 1;
    // Wraps past the end: with 4 vehicles, index 3 is followed by 0, and LeftFun goes from 0 back
    // to 3.
    show(next >= int(buses.size()) ? 0 : next);
}

void BusSelection::LeftFun() {
    if (buses.empty()) return;
    show(activeObjectIdx <= 0 ? int(buses.size()) - 1 : activeObjectIdx - 1);
}

void BusSelection::SetSpecsAndGUn() {
    // Hides all the panels that have a vehicle first, so it doesn't matter which one was showing.
    // The lists may differ in length; a vehicle without a panel shows none.
    for (size_t i = 0; i < buses.size() && i < specs.size(); ++i) menus::setActive(specs[i], false);
    int shown = vehcileNumber - 1;
    if (shown >= 0 && shown < int(specs.size())) menus::setActive(specs[shown], true);
}

void BusSelection::BuyButton() {
    int n = vehcileNumber;
    int cost = priceOf(n);
    Preferences& prefs = Preferences::Instance();
    // Refuses a vehicle that is unpriced, already owned or too expensive. A balance equal to the
    // price is enough: 500 coins buy a vehicle costing 500 and leave 0.
    if (cost < 0 || owned(n) || prefs.Coins() < cost) {
        log().info("yOU DON HAVE ENOUGH  CASH");
        return;
    }
    menus::setActive(buyButton, false);
    // The vehicle and the lowered balance land together, so a run killed in between loses
    // neither the coins nor the vehicle.
    prefs.SetCoinsWith(prefs.Coins() - cost, iw::SettingsBatch().setInt(vehicleKey(n), 1));
    // Redraws from the stored values, so the play button and the new balance appear together.
    SetLock();
}

void BusSelection::SelectVehicle() {
    if (loading()) return;
    int n = vehcileNumber;
    if (!owned(n)) {
        log().info("Please puy the Bus first");
        return;
    }
    // GameManager gets the index counted from 0, so vehicle 1 is stored as 0.
    GameManager::Instance().vehicleSelected = n - 1;
    startSequence(LevelStart());
}

iw::Sequence BusSelection::LevelStart() {
    // Kept in the member so that loading() and the progress bar can see it; the local copy below
    // keeps the loop on this load.
    async = menus::loadSceneAsync(*this, menus::kLevelSelectionScene);
    auto load = async;
    // A plain loop: a capturing lambda inside a co_await expression is freed twice by g++ 12.
    while (load && !load->isDone()) co_await iw::NextFrame{};
}

void BusSelection::BackButton() {
    if (loading()) return;
    auto* scenes = world().service<iw::SceneManager>();
    // Goes to the scene just before this one in build order, so reordering the scenes changes
    // where the button leads.
    if (scenes) scenes->loadScene(scenes->buildIndex() - 1);
}

void BusSelection::onUpdate() {
    // After a failed load the bar keeps its last value.
    if (async && !async->failed()) menus::showLoadProgress(FillBar.get(), *async);
    glideCamera();
}

void BusSelection::glideCamera() {
    if (activeObjectIdx < 0 || activeObjectIdx >= int(buses.size())) return;
    const iw::Ref<iw::SceneObject>& shown = buses[activeObjectIdx];
    iw::Camera* camera = iw::Camera::main(world());
    if (!shown || !camera) return;
    iw::Transform& cam = camera->transform();
    const iw::Transform& bus = shown->transform();
    // The target lies 15 units back from the vehicle along the camera's current view direction,
    // shifted by cameraOffset.
    iw::Vec3 target = bus.position() - cam.forward() * kCameraDistance + cameraOffset;
    // Covers a share of the remaining way each frame, about 5 / 60 = 0.083 at 60 frames per
    // second, so the camera slows as it arrives. The rotation below is taken over at once.
    cam.setPosition(iw::lerp(cam.position(), target, kGlideRate * time().delta));
    cam.setRotation(bus.rotation());
}
