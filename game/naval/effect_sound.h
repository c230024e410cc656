// Plays its audio source each time the particle effect on the same object starts anew, so a
// shared effect (a splash, an explosion) is heard wherever it is played.
#pragma once

#include "engine/core/component.h"

class EffectSound : public iw::Component {
public:
    static constexpr const char* typeName = "EffectSound";
    static void describe(iw::TypeBuilder&) {}

    void onLateUpdate() override;

private:
    bool wasPlaying = false;
    float lastTime = 0;
};
