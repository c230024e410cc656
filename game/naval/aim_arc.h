// Shows the path a volley would take while the ship aims: the first cannon's ballistic arc
// from its muzzle to the aim point, drawn with the line renderer on the same object.
#pragma once

#include "engine/core/component.h"

class BattleShip;

class AimArc : public iw::Component {
public:
    static constexpr const char* typeName = "AimArc";
    static void describe(iw::TypeBuilder& t);

    iw::Ref<BattleShip> ship;
    int points = 24;  // samples along the arc

    void onLateUpdate() override;
};
