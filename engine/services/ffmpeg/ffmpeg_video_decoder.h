// The video decoder of the windowed game: Debian's FFmpeg libraries (libavformat reads the
// file, libavcodec decodes, libswscale turns pictures into RGBA, libswresample the sound into
// floats). Only this file pair includes FFmpeg.
#pragma once

#include "engine/services/video_decoder.h"

#include <atomic>
#include <memory>

namespace iw {

class FfmpegVideoDecoder : public VideoDecoder {
public:
    FfmpegVideoDecoder();
    ~FfmpegVideoDecoder() override;

    std::string open(const std::filesystem::path& file) override;
    VideoInfo info() const override { return meta; }
    VideoSound sound() override;
    bool next(VideoPicture& out) override;
    const std::string& error() const override { return failure; }
    void interrupt() override { interrupted = true; }

    static VideoDecoderFactory factory();

private:
    struct State;
    bool convert(VideoPicture& out);

    std::unique_ptr<State> state;
    std::filesystem::path path;
    VideoInfo meta;
    std::string failure;
    std::atomic<bool> interrupted{false};
};

}  // namespace iw
