// The base of the player's forms that care whether they are under the sea's surface.
#pragma once

#include "engine/core/component.h"

namespace iw {
class MeshRenderer;
}

class Underwater : public iw::Component {
public:
    static constexpr const char* typeName = "Underwater";
    static void describe(iw::TypeBuilder& t);

    bool underwater = false;
    float waterHeight = 0;  // world y of the water surface
    iw::Ref<iw::MeshRenderer> underwaterSphereRenderer;

    virtual void Tick() = 0;
};
