// The audio backend of the windowed game on OpenAL Soft: one OpenAL source per voice of the
// engine's pool, started, moved, paused and stopped to follow the voices each frame. Levels
// come from the engine's own distance rule (OpenAL's attenuation is off), so the windowed
// game sounds as the mixer computes; OpenAL places placed voices left or right. The engine's
// axes are left-handed and OpenAL's right-handed: z changes sign on the way in.
#pragma once

#include "engine/audio/audio_backend.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace iw {

class Log;

class OpenAlBackend final : public AudioBackend {
public:
    // The backend on the default sound device; without one, a silent backend, and a line in
    // the log saying the game runs silent.
    static std::unique_ptr<AudioBackend> open(Log& log);
    ~OpenAlBackend() override;

    const char* name() const override { return "openal"; }
    void present(const AudioFrame& frame) override;

private:
    struct Slot {
        unsigned source = 0;
        uint32_t serial = 0;
        uint32_t seeks = 0;
        bool started = false;
    };
    struct Buffer {
        std::shared_ptr<const AudioClip> clip;  // keeps the key's clip alive
        unsigned buffer = 0;
    };

    OpenAlBackend(void* device, void* context) : device(device), context(context) {}
    unsigned bufferFor(const std::shared_ptr<const AudioClip>& clip);
    void follow(const AudioVoice& v, Slot& s, const AudioFrame& frame);
    void place(const AudioVoice& v, Slot& s, const AudioFrame& frame);

    void* device;
    void* context;
    std::vector<Slot> slots;
    std::unordered_map<const AudioClip*, Buffer> buffers;
    std::vector<int16_t> scratch;
};

}  // namespace iw
