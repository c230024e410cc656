// The clip tests/fixtures/video/red_blue.mp4: 64 x 48 H.264 at 10 pictures a second, five red
// then five blue, with one second of a 440 Hz tone (AAC, mono, 16 kHz). Made with
//   ffmpeg -f lavfi -i color=c=red:s=64x48:r=10:d=0.5 -f lavfi -i color=c=blue:s=64x48:r=10:d=0.5
//     -f lavfi -i sine=frequency=440:sample_rate=16000:duration=1
//     -filter_complex "[0:v][1:v]concat=n=2:v=1[v]" -map "[v]" -map 2:a -c:v libx264
//     -pix_fmt yuv420p -g 5 -bf 2 -c:a aac -b:a 24k -ac 1 -shortest red_blue.mp4
#include "engine/services/ffmpeg/ffmpeg_video_decoder.h"

#include "tests/support/test_world.h"

#include <cmath>
#include <fstream>

namespace iw {
namespace {

const std::filesystem::path kClip = std::filesystem::path(IW_FIXTURES) / "video/red_blue.mp4";

std::string bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::filesystem::path writeTemp(const std::string& bytes) {
    auto file = test::uniqueTempPath("video", ".mp4");
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
}

bool isRed(const VideoPicture& p) {
    const uint8_t* c = &p.rgba[(size_t(p.height / 2) * size_t(p.width) + size_t(p.width / 2)) * 4];
    return c[0] > 200 && c[1] < 60 && c[2] < 60 && c[3] == 255;
}

bool isBlue(const VideoPicture& p) {
    const uint8_t* c = &p.rgba[(size_t(p.height / 2) * size_t(p.width) + size_t(p.width / 2)) * 4];
    return c[0] < 60 && c[1] < 60 && c[2] > 200;
}

TEST(FfmpegVideoDecoder, DecodesEveryPictureInOrderWithItsTime) {
    FfmpegVideoDecoder decoder;
    ASSERT_EQ(decoder.open(kClip), "");
    VideoInfo info = decoder.info();
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 48);
    EXPECT_NEAR(info.frameRate, 10, 1e-9);
    EXPECT_NEAR(info.duration, 1, 0.05);

    std::vector<VideoPicture> pictures;
    VideoPicture p;
    while (decoder.next(p)) pictures.push_back(p);
    EXPECT_EQ(decoder.error(), "");
    ASSERT_EQ(pictures.size(), 10u);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const VideoPicture& q = pictures[i];
        EXPECT_EQ(q.width, 64);
        EXPECT_EQ(q.height, 48);
        ASSERT_EQ(q.rgba.size(), 64u * 48u * 4u);
        EXPECT_NEAR(q.time - pictures[0].time, 0.1 * double(i), 1e-6) << i;
        EXPECT_TRUE(i < 5 ? isRed(q) : isBlue(q)) << "picture " << i;
    }
    EXPECT_FALSE(decoder.next(p));  // stays at the end
}

TEST(FfmpegVideoDecoder, HandsOverTheWholeSoundTrack) {
    FfmpegVideoDecoder decoder;
    ASSERT_EQ(decoder.open(kClip), "");
    VideoSound sound = decoder.sound();
    EXPECT_EQ(sound.channels, 1);
    EXPECT_EQ(sound.sampleRate, 16000);
    EXPECT_FALSE(sound.cut);
    // AAC pads a little at both ends.
    EXPECT_NEAR(double(sound.samples.size()), 16000, 1200);
    double sum = 0;
    for (float s : sound.samples) sum += double(s) * s;
    double rms = std::sqrt(sum / double(sound.samples.size()));
    EXPECT_NEAR(rms, 0.125 / std::sqrt(2.0), 0.01);  // FFmpeg's sine source has an amplitude of 1/8
    VideoPicture p;
    EXPECT_TRUE(decoder.next(p));  // the pictures are still all there
}

TEST(FfmpegVideoDecoder, RefusesFilesThatAreNoVideo) {
    std::string clip = bytesOf(kClip);
    ASSERT_GT(clip.size(), 1000u);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"text", "This is not a film at all, only words in a file named .mp4\n"},
        {"noise", std::string(4096, '\x5a')},
        {"cut in half (the index comes last)", clip.substr(0, clip.size() / 2)},
        // Formats that make FFmpeg open the files or addresses they name.
        {"a playlist", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nfile:" + kClip.string() + "\n#EXT-X-ENDLIST\n"},
        {"a concatenation", "ffconcat version 1.0\nfile '" + kClip.string() + "'\n"},
    };
    for (const Case& c : cases) {
        auto file = writeTemp(c.bytes);
        FfmpegVideoDecoder decoder;
        std::string why = decoder.open(file);
        EXPECT_EQ(why.rfind("it is not an MP4 video FFmpeg reads: ", 0), 0u) << c.name << ": " << why;
        VideoPicture p;
        EXPECT_FALSE(decoder.next(p)) << c.name;
        std::filesystem::remove(file);
    }
}

TEST(FfmpegVideoDecoder, ScrambledPicturesEndWithAReasonNotACrash) {
    // Header and index intact, the picture data overwritten: opening works, decoding cannot.
    std::string clip = bytesOf(kClip);
    size_t data = clip.find("mdat");
    ASSERT_NE(data, std::string::npos);
    for (size_t i = data + 4; i < clip.size() && i < data + 4 + 4000; ++i) clip[i] = char(i * 131 + 7);
    auto file = writeTemp(clip);
    FfmpegVideoDecoder decoder;
    ASSERT_EQ(decoder.open(file), "");
    VideoPicture p;
    int pictures = 0;
    while (decoder.next(p) && pictures < 100) ++pictures;
    EXPECT_EQ(pictures, 0);
    EXPECT_EQ(decoder.error(), "no picture of it could be decoded");
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace iw
