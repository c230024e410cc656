// The sea's surface collider: shells splash on it and aim rays stop at it, while hulls, rafts
// and wading robots pass through it and float by their buoyancy instead.
#pragma once

#include "engine/core/component.h"

#include <vector>

class SeaSurface : public iw::Component {
public:
    static constexpr const char* typeName = "SeaSurface";
    static void describe(iw::TypeBuilder& t);

    std::vector<int> passThroughLayers;  // layer numbers that do not collide with the sea

    void onCreate() override;
};
