/*
 * Holds a clip's interleaved samples either as floats or as 16-bit integers, checks their shape on
 * construction and reads both kinds as float.
 */
#include "engine/audio/audio_clip.h"

#include "engine/core/assert.h"

namespace iw {

namespace {
// Gives frames per channel: 6 samples in 2 channels make 3 frames. The channel check comes first
// because the remainder and the division need a count above zero.
int framesOf(size_t samples, int channels, int rate) {
    IW_ASSERT(channels == 1 || channels == 2, "a clip has one or two channels");
    IW_ASSERT(rate > 0, "a clip's sample rate is positive");
    IW_ASSERT(samples % size_t(channels) == 0, "a clip holds whole sample frames");
    return int(samples / size_t(channels));
}
}  // namespace

AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::vector<float> samples)
    : clipName(std::move(name)),
      channelCount(channels),
      rate(sampleRate),
      frameCount(framesOf(samples.size(), channels, sampleRate)),
      floats(std::move(samples)) {}

AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::vector<int16_t> samples)
    : clipName(std::move(name)),
      channelCount(channels),
      rate(sampleRate),
      frameCount(framesOf(samples.size(), channels, sampleRate)),
      pcm(std::move(samples)) {}

float AudioClip::sample(int frame, int channel) const {
    // In a stereo clip, frame 3 of channel 1 is sample 3 * 2 + 1 = 7. The caller keeps both
    // arguments in range.
    size_t i = size_t(frame) * size_t(channelCount) + size_t(channel);
    return isInt16() ? float(pcm[i]) * (1.0f / 32768.0f) : floats[i];
}

}  // namespace iw
