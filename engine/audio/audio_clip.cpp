#include "engine/audio/audio_clip.h"

#include "engine/core/assert.h"

#include <algorithm>

namespace iw {

namespace {
int framesOf(size_t samples, int channels, int rate) {
    IW_ASSERT(channels == 1 || channels == 2, "a clip has one or two channels");
    IW_ASSERT(rate > 0, "a clip's sample rate is positive");
    IW_ASSERT(samples % size_t(channels) == 0, "a clip holds whole sample frames");
    return int(samples / size_t(channels));
}

std::unique_ptr<float[]> copyOf(const std::vector<float>& samples) {
    auto out = std::make_unique_for_overwrite<float[]>(samples.size());
    std::copy(samples.begin(), samples.end(), out.get());
    return out;
}
}  // namespace

AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::vector<float> samples)
    : AudioClip(std::move(name), channels, sampleRate, copyOf(samples), samples.size()) {}

AudioClip::AudioClip(std::string name, int channels, int sampleRate,
                     std::unique_ptr<float[]> samples, size_t count)
    : clipName(std::move(name)),
      channelCount(channels),
      rate(sampleRate),
      frameCount(framesOf(count, channels, sampleRate)),
      floats(std::move(samples)),
      floatCount(count) {}

AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::vector<int16_t> samples)
    : clipName(std::move(name)),
      channelCount(channels),
      rate(sampleRate),
      frameCount(framesOf(samples.size(), channels, sampleRate)),
      pcm(std::move(samples)) {}

float AudioClip::sample(int frame, int channel) const {
    size_t i = size_t(frame) * size_t(channelCount) + size_t(channel);
    return isInt16() ? float(pcm[i]) * (1.0f / 32768.0f) : floats[i];
}

}  // namespace iw
