// Shows the coin balance in a text, kept up to date as coins are paid or spent.
#pragma once

#include "engine/core/component.h"

#include <string>

namespace iw {
class Text;
}

class CoinBalance : public iw::Component {
public:
    static constexpr const char* typeName = "CoinBalance";
    static void describe(iw::TypeBuilder& t);

    iw::Ref<iw::Text> label;
    std::string prefix;  // written before the number

    void onUpdate() override;

private:
    int shown = -1;
    bool once = false;
};
