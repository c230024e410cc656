// The exit dialog's promotion of another app: each time the dialog opens it shows one of its
// entries at random, and its button opens that entry's web address.
#pragma once

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/render/sprite.h"

#include <string>
#include <vector>

namespace iw {
class Image;
}

struct Ads {
    static void describeRecord(iw::RecordBuilder<Ads>& r);

    iw::AssetRef<iw::Sprite> _image;
    std::string _url;
    std::string BundleId;
};

class ExitDialog : public iw::Component {
public:
    static constexpr const char* typeName = "ExitDialog";
    static void describe(iw::TypeBuilder& t);

    std::vector<Ads> adsArray;
    iw::Ref<iw::Image> _adsImage;
    int random = 0;  // the entry on show

    void onEnable() override;
    void OnAdsButtonClick();
};
