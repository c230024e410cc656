/*
 * Keeps the listener on the Audio service's list while it is enabled.
 */
#include "engine/audio/audio_listener.h"

#include "engine/audio/audio.h"

namespace iw {

void AudioListener::onEnable() { audioOf(*this).join(*this, liveSlot); }
void AudioListener::onDisable() { audioOf(*this).leave(*this, liveSlot); }

}  // namespace iw
