// The soldier's steps: the walk and run clips call FootStep on each foot fall, and this plays
// the object's audio source for it while the soldier walks on the ground (not in the water).
#pragma once

#include "engine/core/component.h"

#include <string>

namespace MTP {

class FootstepSound : public iw::Component {
public:
    static constexpr const char* typeName = "MTP.FootstepSound";
    static void describe(iw::TypeBuilder& t);

    float minMove = 0.1f;  // stick deflection below which a foot fall is silent

    void FootStep(std::string foot);
};

}  // namespace MTP
