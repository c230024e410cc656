// Where the game is heard from: the position and facing of this object. The first live
// listener counts; without one, sounds are heard from the world's origin. The pause of all
// audio and the overall volume belong to the Audio service.
#pragma once

#include "engine/core/component.h"

namespace iw {

class AudioListener : public Component {
public:
    static constexpr const char* typeName = "AudioListener";
    static void describe(TypeBuilder&) {}

    void onEnable() override;
    void onDisable() override;

private:
    int32_t liveSlot = -1;
};

}  // namespace iw
