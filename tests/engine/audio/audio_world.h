// The test world of the audio module: a fresh world with the Audio service, and clips made
// in a line.
#pragma once

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "tests/support/test_world.h"

#include <memory>

namespace iw::test {

// A clip of one constant value, so a mixer's output is easy to read.
inline std::shared_ptr<AudioClip> constantClip(double seconds, float value = 0.5f, int rate = 1000,
                                               int channels = 1) {
    std::vector<float> samples(size_t(seconds * rate) * size_t(channels), value);
    return std::make_shared<AudioClip>("constant", channels, rate, std::move(samples));
}

class AudioWorld : public TestWorld {
protected:
    explicit AudioWorld(std::unique_ptr<AudioBackend> backend = nullptr,
                        int voices = Audio::kDefaultVoices)
        : audio(world.addService(std::make_unique<Audio>(std::move(backend), voices))) {}

    // A source built inactive, so its settings are in place before it is enabled.
    AudioSource& source(const std::string& name, std::shared_ptr<AudioClip> clip,
                        bool playOnAwake = false, SceneObject* parent = nullptr) {
        SceneObject& o = make(name, parent);
        o.setActive(false);
        auto& s = o.addComponent<AudioSource>();
        s.clip.asset = std::move(clip);
        s.playOnAwake = playOnAwake;
        o.setActive(true);
        return s;
    }

    Audio& audio;
};

}  // namespace iw::test
