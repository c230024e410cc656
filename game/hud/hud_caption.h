// Gives a shared HUD text the words of the form that shows it: the gameplay scene has one
// health bar, which a ship calls its hull and a soldier on foot its health.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

#include <string>

namespace iw {
class Text;
}  // namespace iw

class HudCaption : public iw::Component {
public:
    static constexpr const char* typeName = "HudCaption";
    static void describe(iw::TypeBuilder& t);

    iw::Ref<iw::Text> label;
    std::string text;

    void onEnable() override;
};
