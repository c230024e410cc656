/*
 * Reads an MP4 file through FFmpeg and hands out RGBA pictures one at a time, and the sound track
 * as one block of float samples. open() must succeed before next() has a decoder to work with;
 * next() then moves packets from the file to the decoder until a picture comes out, which
 * convert() scales and times. sound() opens the file a second time with its own decoder, so it
 * leaves the picture position alone. Both readings share the interrupted flag, which nothing here
 * clears, so an interrupted decoder stays that way.
 */
#include "engine/services/ffmpeg/ffmpeg_video_decoder.h"

#include "engine/core/log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <mutex>

namespace iw {

namespace {

std::string errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// The names FFmpeg's MP4 reader goes by.
constexpr const char* kFormats = "mov,mp4,m4a,3gp,3g2,mj2";

// FFmpeg calls this during blocking work; a nonzero result makes it give up, so interrupt() also
// takes effect in the middle of a read.
int onInterrupt(void* flag) { return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0; }

// FFmpeg's free functions take the address of a pointer and null it. These deleters pass their own
// parameter's address, since unique_ptr has already let go of its copy.
struct FormatCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScaleFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct ResampleFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};

using Format = std::unique_ptr<AVFormatContext, FormatCloser>;
using Codec = std::unique_ptr<AVCodecContext, CodecCloser>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;

// The file with the interrupt flag wired in, its stream information read; null and a reason
// when it is not a file FFmpeg reads.
Format openFormat(const std::filesystem::path& file, std::atomic<bool>& interrupted, std::string& why) {
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) {
        why = "out of memory";
        return nullptr;
    }
    // Set before the file is opened, so the opening itself can be interrupted. The flag is held by
    // address and must outlive the context.
    raw->interrupt_callback = {onInterrupt, &interrupted};
    // A file's content must not make FFmpeg open other things: the one local file, read as
    // MP4 only (no playlists or concatenations that name further files or addresses).
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kFormats, 0);
    // FFmpeg takes text before a colon as a protocol name; the explicit prefix keeps a colon in
    // the path from being read that way.
    std::string url = "file:" + file.string();
    int e = avformat_open_input(&raw, url.c_str(), av_find_input_format("mp4"), &options);
    av_dict_free(&options);
    if (e < 0) {
        why = "it is not an MP4 video FFmpeg reads: " + errorText(e);
        return nullptr;  // avformat_open_input frees the context on failure
    }
    // From here the unique_ptr owns the context, so the return below closes it.
    Format format(raw);
    if (int e = avformat_find_stream_info(format.get(), nullptr); e < 0) {
        why = "its streams cannot be read: " + errorText(e);
        return nullptr;
    }
    return format;
}

// The decoder of the file's best stream of that kind; the others are skipped unread.
Codec openStream(AVFormatContext& format, AVMediaType kind, int& index, std::string& why) {
    const AVCodec* codec = nullptr;
    index = av_find_best_stream(&format, kind, -1, -1, &codec, 0);
    if (index < 0) {
        // open() compares against this exact "no such stream" text to word its own reason; change
        // both together.
        why = index == AVERROR_DECODER_NOT_FOUND ? "FFmpeg has no decoder for its codec" : "it holds no such stream";
        return nullptr;
    }
    // The choice is written into the context for each stream, so one opened file serves one kind
    // of stream. Sound and pictures therefore each open their own.
    for (unsigned i = 0; i < format.nb_streams; ++i)
        format.streams[i]->discard = int(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    // The context is made for the codec found above, then filled with the size, format and extra
    // data that the file records for the stream.
    Codec context(avcodec_alloc_context3(codec));
    if (!context || avcodec_parameters_to_context(context.get(), format.streams[index]->codecpar) < 0) {
        why = "its codec parameters are unusable";
        return nullptr;
    }
    context->thread_count = 1;  // already on a worker thread; leave the cores to the game
    if (int e = avcodec_open2(context.get(), codec, nullptr); e < 0) {
        why = "its decoder does not open: " + errorText(e);
        return nullptr;
    }
    return context;
}

}  // namespace

// What the picture side keeps between calls of next(). The frame and packet are allocated here
// once and reused; open() checks that both allocations worked.
struct FfmpegVideoDecoder::State {
    Format format;
    Codec codec;
    Frame frame{av_frame_alloc()};
    Packet packet{av_packet_alloc()};
    std::unique_ptr<SwsContext, ScaleFree> scale;
    int stream = -1;
    // Set once the decoder has been sent the null packet that ends its input; no further packet
    // may follow.
    bool draining = false;
    int pictures = 0;
    // Time of the last picture handed out; negative until there is one.
    double lastTime = -1;
};

// FFmpeg's own lines go to standard error from the worker thread; the video service says
// what went wrong in the game's log instead.
FfmpegVideoDecoder::FfmpegVideoDecoder() : state(std::make_unique<State>()) {
    // The log level belongs to the whole process, so it is set once and not for each decoder.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
}
FfmpegVideoDecoder::~FfmpegVideoDecoder() = default;

VideoDecoderFactory FfmpegVideoDecoder::factory() {
    return [] { return std::make_unique<FfmpegVideoDecoder>(); };
}

// Returns an empty string on success, otherwise the reason. meta is filled only after the checks
// have passed.
std::string FfmpegVideoDecoder::open(const std::filesystem::path& file) {
    path = file;
    std::string why;
    State& s = *state;
    s.format = openFormat(file, interrupted, why);
    if (!s.format) return why;
    s.codec = openStream(*s.format, AVMEDIA_TYPE_VIDEO, s.stream, why);
    if (!s.codec) return why == "it holds no such stream" ? "it holds no video stream" : why;
    if (!s.frame || !s.packet) return "out of memory";
    int w = s.codec->width, h = s.codec->height;
    // These are the sizes the file declares; convert() checks each decoded frame again, since the
    // size can change within a stream.
    if (w <= 0 || h <= 0 || w > maxSide || h > maxSide)
        return str(w, " x ", h, " pictures are outside 1 to ", maxSide, " pixels a side");
    AVStream* stream = s.format->streams[s.stream];
    AVRational rate = av_guess_frame_rate(s.format.get(), stream, nullptr);
    meta.width = w;
    meta.height = h;
    // A rate with a zero part means unknown and is stored as 0, which makes convert() fall back to
    // 30 pictures a second.
    meta.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
    // FFmpeg counts the duration in units of AV_TIME_BASE, a million to the second: 2500000 gives
    // 2.5. An unknown duration is negative and leaves meta.duration as it was.
    if (s.format->duration > 0) meta.duration = double(s.format->duration) / AV_TIME_BASE;
    return "";
}

// Decodes the whole sound track through a second reading of the file, so that the pictures
// need not wait for it; damaged packets are skipped.
VideoSound FfmpegVideoDecoder::sound() {
    // A missing track or a failure to open it gives an empty result, and why is dropped: a video
    // without sound still plays.
    VideoSound out;
    std::string why;
    Format format = openFormat(path, interrupted, why);
    int index = -1;
    Codec codec = format ? openStream(*format, AVMEDIA_TYPE_AUDIO, index, why) : nullptr;
    if (!codec || codec->sample_rate <= 0 || codec->ch_layout.nb_channels <= 0) return out;
    out.channels = std::min(codec->ch_layout.nb_channels, 2);
    out.sampleRate = codec->sample_rate;
    AVChannelLayout layout;
    av_channel_layout_default(&layout, out.channels);
    SwrContext* raw = nullptr;
    // Converts the decoder's sample format to interleaved floats and mixes more than two channels
    // down to two. The rate stays the same, so a frame never yields more samples than it holds.
    if (swr_alloc_set_opts2(&raw, &layout, AV_SAMPLE_FMT_FLT, out.sampleRate, &codec->ch_layout,
                            codec->sample_fmt, codec->sample_rate, 0, nullptr) < 0 ||
        swr_init(raw) < 0) {
        swr_free(&raw);
        return {};
    }
    std::unique_ptr<SwrContext, ResampleFree> resample(raw);
    Frame frame(av_frame_alloc());
    Packet packet(av_packet_alloc());
    // Counted in floats, not in moments of sound: at 48000 Hz in stereo, each second takes 96000.
    const size_t limit = size_t(VideoSound::maxSeconds * out.sampleRate) * size_t(out.channels);
    // Empties the decoder after each packet, so it has room for the next one.
    auto drain = [&] {
        while (avcodec_receive_frame(codec.get(), frame.get()) == 0) {
            size_t at = out.samples.size();
            // Makes room for the whole frame, lets swr_convert write into it, then trims to what
            // was really written. A negative result is an error and adds nothing.
            out.samples.resize(at + size_t(frame->nb_samples) * size_t(out.channels));
            auto* dst = reinterpret_cast<uint8_t*>(out.samples.data() + at);
            int got = swr_convert(resample.get(), &dst, frame->nb_samples,
                                  const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
            out.samples.resize(at + size_t(std::max(got, 0)) * size_t(out.channels));
        }
    };
    while (out.samples.size() < limit && !interrupted && av_read_frame(format.get(), packet.get()) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(codec.get(), packet.get()) >= 0) drain();
        av_packet_unref(packet.get());
    }
    // The null packet makes the decoder give up the frames it still holds, which the last drain()
    // collects.
    avcodec_send_packet(codec.get(), nullptr);
    drain();
    // A whole frame is appended at a time, so the loop can overshoot the limit; the excess goes,
    // and cut says so.
    if (out.samples.size() > limit) {
        out.samples.resize(limit);
        out.cut = true;
    }
    return out;
}

// False means no more pictures; failure tells an error from a normal end, and an interruption sets
// no failure.
bool FfmpegVideoDecoder::next(VideoPicture& out) {
    State& s = *state;
    if (!s.codec) return false;
    for (;;) {
        // Asking for a picture comes before feeding: one packet may release several pictures or
        // none, and the decoder accepts a new packet once it answers EAGAIN.
        int got = avcodec_receive_frame(s.codec.get(), s.frame.get());
        if (got == 0) return convert(out);
        if (got == AVERROR_EOF) {
            if (s.pictures == 0) failure = "no picture of it could be decoded";
            return false;
        }
        if (got != AVERROR(EAGAIN)) {
            failure = "its pictures do not decode: " + errorText(got);
            return false;
        }
        if (interrupted || s.draining) return false;
        int read = av_read_frame(s.format.get(), s.packet.get());
        // At the end of the file the decoder may still hold pictures it was reordering. The null
        // packet releases them, and the loop goes on receiving until AVERROR_EOF.
        if (read == AVERROR_EOF) {
            avcodec_send_packet(s.codec.get(), nullptr);
            s.draining = true;
            continue;
        }
        if (read < 0) {
            if (!interrupted) failure = "it cannot be read to its end: " + errorText(read);
            return false;
        }
        // A damaged packet costs its own picture (and those that lean on it), not the video.
        if (s.packet->stream_index == s.stream) avcodec_send_packet(s.codec.get(), s.packet.get());
        // The packet is reused, so its data is released here even when it belonged to another
        // stream.
        av_packet_unref(s.packet.get());
    }
}

bool FfmpegVideoDecoder::convert(VideoPicture& out) {
    State& s = *state;
    AVFrame& f = *s.frame;
    if (f.width <= 0 || f.height <= 0 || f.width > maxSide || f.height > maxSide) {
        failure = str("a picture of ", f.width, " x ", f.height, " pixels is outside the limits");
        return false;
    }
    // sws_getCachedContext returns the same context while size and format are unchanged, and
    // otherwise frees it and makes another. It therefore takes over the old pointer, and release()
    // prevents a second free.
    s.scale.reset(sws_getCachedContext(s.scale.release(), f.width, f.height, AVPixelFormat(f.format), f.width,
                                       f.height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!s.scale) {
        failure = "its pictures cannot be turned into RGBA";
        return false;
    }
    out.width = f.width;
    out.height = f.height;
    out.rgba.resize(size_t(f.width) * size_t(f.height) * 4);
    uint8_t* rows[4] = {out.rgba.data(), nullptr, nullptr, nullptr};
    // Rows are packed without padding, four bytes a pixel: a picture 640 wide has a stride of
    // 2560.
    int strides[4] = {f.width * 4, 0, 0, 0};
    sws_scale(s.scale.get(), f.data, f.linesize, 0, f.height, rows, strides);

    AVStream* stream = s.format->streams[s.stream];
    double step = meta.frameRate > 0 ? 1.0 / meta.frameRate : 1.0 / 30.0;
    // A frame without a timestamp is placed one step after the last. With lastTime 2.0 at 25
    // pictures a second that gives 2.04; a first frame without one gets 0.04.
    double time = f.best_effort_timestamp == AV_NOPTS_VALUE
                      ? std::max(s.lastTime, 0.0) + step
                      : double(f.best_effort_timestamp) * av_q2d(stream->time_base);
    // Times never run backwards: a stamp of 1.9 after 2.0 is handed out as 2.0.
    out.time = s.lastTime >= 0 ? std::max(time, s.lastTime) : time;
    s.lastTime = out.time;
    ++s.pictures;
    av_frame_unref(s.frame.get());
    return true;
}

}  // namespace iw
