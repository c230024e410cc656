// What the video service asks of a decoder backend (FFmpeg in the windowed game): open one
// file, tell its size and rate, hand its sound over whole, then its pictures one by one. A
// decoder is used from one worker thread; only interrupt() may be called from another.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace iw {

// One decoded picture: RGBA rows, the top row first, and when it is due in seconds from the
// video's first picture.
struct VideoPicture {
    int width = 0, height = 0;
    double time = 0;
    std::vector<uint8_t> rgba;
};

struct VideoInfo {
    int width = 0, height = 0;
    double frameRate = 0;  // pictures per second
    double duration = 0;   // seconds; 0 when the file does not say
};

// The whole sound track as interleaved floats in -1..1; no samples when the file has none.
struct VideoSound {
    int channels = 0;  // 1 or 2
    int sampleRate = 0;
    std::vector<float> samples;
    bool cut = false;  // longer than maxSeconds: the rest is not heard
    static constexpr double maxSeconds = 600;
};

class VideoDecoder {
public:
    // Pictures larger than this on either side are refused: a damaged header must not make
    // the game allocate gigabytes.
    static constexpr int maxSide = 4096;

    virtual ~VideoDecoder() = default;
    // "" when the file opened as a playable video, else why not, in words for the log.
    virtual std::string open(const std::filesystem::path& file) = 0;
    virtual VideoInfo info() const = 0;
    virtual VideoSound sound() = 0;
    // The next picture into `out`, reusing its memory. False at the end: error() is "" when the
    // video simply ended, else what broke.
    virtual bool next(VideoPicture& out) = 0;
    virtual const std::string& error() const = 0;
    // From any thread: a slow open or read gives up soon after.
    virtual void interrupt() = 0;
};

using VideoDecoderFactory = std::function<std::unique_ptr<VideoDecoder>()>;

}  // namespace iw
