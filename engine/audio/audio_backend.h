// Where the engine's audio state turns into sound. The engine keeps the playback positions
// itself and tells the backend at two points of each frame; a device backend (OpenAL)
// follows the state, a software backend renders it. The silent backend is the default, so
// every run works without a sound card.
#pragma once

#include "engine/audio/audio_voice.h"

namespace iw {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;
    // Playback is about to move on by `seconds`: a backend that makes the samples itself
    // renders that span, reading each voice from its current time.
    virtual void render(const AudioFrame& frame, float seconds) {}
    // The end of a frame, with the state every hook of the frame left: a device backend
    // starts voices whose serial it has not seen, stops freed ones, and moves the rest.
    virtual void present(const AudioFrame& frame) {}
};

class SilentBackend final : public AudioBackend {
public:
    const char* name() const override { return "silent"; }
};

}  // namespace iw
