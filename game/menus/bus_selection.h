// The vehicle shop: browses the vehicles left and right with the camera gliding to each, shows
// its panel of speed, armour and guns and its price or "Owned", buys vehicles with coins, and
// picks an owned one, loading the level-selection screen asynchronously with a fill bar.
#pragma once

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/scene/scene_manager.h"

#include <memory>
#include <string>
#include <vector>

namespace iw {
class Slider;
class Text;
}  // namespace iw

class BusSelection : public iw::Component {
public:
    static constexpr const char* typeName = "BusSelection";
    static void describe(iw::TypeBuilder& t);

    std::vector<iw::Ref<iw::SceneObject>> buses;  // vehicle n is entry n - 1
    std::vector<iw::Ref<iw::SceneObject>> specs;
    std::vector<int> prices;  // coins
    iw::Ref<iw::SceneObject> lockImage;
    iw::Ref<iw::SceneObject> buyButton;
    iw::Ref<iw::Text> totalEarning;
    iw::Ref<iw::Text> price;
    static inline int vehcileNumber = 1;  // the vehicle on display, from 1; shared by all
    int activeObjectIdx = 0;              // always vehcileNumber - 1
    iw::Vec3 cameraOffset{0, 0, 0};
    iw::Ref<iw::SceneObject> PlayBtn;
    std::shared_ptr<const iw::SceneLoad> async;
    iw::Ref<iw::Slider> FillBar;

    // The stored key of vehicle n: "Vehicle1", "Vehicle2", ...
    static std::string vehicleKey(int n);
    // Only a stored 1 means owned; anything else (absent, 0, a damaged value) does not.
    bool owned(int n) const;

    void onStart() override;
    void onUpdate() override;

    void LeftFun();
    void RightFun();
    void BuyButton();
    // While the level-selection screen is loading, picking and going back do nothing.
    void SelectVehicle();
    void BackButton();
    void SetLock();
    void SetSpecsAndGUn();

    bool loading() const;

private:
    // The price of vehicle n, or a negative number when it has none (not for sale).
    int priceOf(int n) const;
    void show(int index);
    void glideCamera();
    iw::Sequence LevelStart();
};
