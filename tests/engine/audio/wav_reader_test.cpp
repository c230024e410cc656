/*
 * Checks the reading of WAV data, from fixture files through loadWav and from bytes in memory
 * through decodeWav. WavBytes builds a small valid file out of its fields; a test changes what it
 * needs, calls bytes() and decodes the result, so a refusal can be traced to that change. Both
 * functions return a clip or an error text. loadWav puts the path in front of the text, and
 * decodeWav gives the text alone.
 */
#include "engine/audio/wav_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace iw {
namespace {

const std::filesystem::path kFixtures = std::filesystem::path(IW_FIXTURES) / "audio";

// Writes WAV bytes the way a tool would, so each test can spoil one part of a good file.
struct WavBytes {
    // The defaults describe mono 16-bit PCM, so the 8 bytes of data are 4 frames. blockAlign is
    // not worked out from channels and bits: a test that changes those has to set it too, unless
    // the mismatch is what it wants.
    uint16_t code = 1, channels = 1, bits = 16, blockAlign = 2;
    uint32_t rate = 8000;
    std::vector<uint8_t> data = std::vector<uint8_t>(8, 0);
    std::vector<uint8_t> extra;  // after the 16 bytes of the format
    // fmtFirst only matters while withFmt is set.
    bool fmtFirst = true, withFmt = true, withData = true;

    // WAV numbers are stored low byte first: 0x4000 becomes 00 40. Bits above the lowest 16 are
    // dropped.
    static void put16(std::vector<uint8_t>& b, uint32_t v) {
        b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)});
    }
    static void put32(std::vector<uint8_t>& b, uint32_t v) {
        put16(b, v & 0xFFFF);
        put16(b, v >> 16);
    }
    // The size field counts the body without its padding. A body of 3 bytes is stored with size 3
    // and one zero after it, so the next chunk begins at an even offset.
    static void chunk(std::vector<uint8_t>& b, const char* tag, const std::vector<uint8_t>& body) {
        b.insert(b.end(), tag, tag + 4);
        put32(b, uint32_t(body.size()));
        b.insert(b.end(), body.begin(), body.end());
        if (body.size() % 2) b.push_back(0);
    }
    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> fmt;
        put16(fmt, code);
        put16(fmt, channels);
        put32(fmt, rate);
        // Bytes per second: 8000 * 2 = 16000 with the defaults.
        put32(fmt, rate * blockAlign);
        put16(fmt, blockAlign);
        put16(fmt, bits);
        fmt.insert(fmt.end(), extra.begin(), extra.end());
        std::vector<uint8_t> body = {'W', 'A', 'V', 'E'};
        if (withFmt && fmtFirst) chunk(body, "fmt ", fmt);
        if (withData) chunk(body, "data", data);
        if (withFmt && !fmtFirst) chunk(body, "fmt ", fmt);
        std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
        // The RIFF size counts what follows the field itself, from "WAVE" on. The defaults give 4
        // + 24 + 16 = 44.
        put32(out, uint32_t(body.size()));
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }
};

// Builds what an extensible format adds after its first 16 bytes. The size of 22 leaves out its
// own two bytes, so 24 are returned. The real format code is in the first two bytes of the
// identifier; the other 14 are zeros here, so the reader has to go by the code alone.
std::vector<uint8_t> extensible(uint16_t subFormat) {
    std::vector<uint8_t> e;
    WavBytes::put16(e, 22);  // size of the extension
    WavBytes::put16(e, 16);  // valid bits
    WavBytes::put32(e, 4);   // channel mask
    WavBytes::put16(e, subFormat);
    e.resize(e.size() + 14, 0);  // the rest of the identifier
    return e;
}

TEST(WavReader, ReadsAMono16BitFile) {
    ClipLoad l = loadWav(kFixtures / "tone16.wav");
    ASSERT_TRUE(l.clip) << l.error;
    const AudioClip& c = *l.clip;
    EXPECT_EQ(c.name(), "tone16");
    EXPECT_EQ(c.channels(), 1);
    EXPECT_EQ(c.sampleRate(), 8000);
    EXPECT_EQ(c.frames(), 800);
    EXPECT_DOUBLE_EQ(c.length(), 0.1);
    EXPECT_TRUE(c.isInt16());
    // The fixture is a 440 Hz sine at half of full level, and the tolerance is one step of a
    // 16-bit sample.
    for (int i : {0, 3, 100, 799})
        EXPECT_NEAR(c.sample(i, 0), 0.5 * std::sin(2 * M_PI * 440 * i / 8000), 1.0 / 32768) << i;
}

TEST(WavReader, ReadsAStereoFloatFile) {
    ClipLoad l = loadWav(kFixtures / "stereo_float.wav");
    ASSERT_TRUE(l.clip) << l.error;
    EXPECT_EQ(l.clip->channels(), 2);
    EXPECT_EQ(l.clip->sampleRate(), 16000);
    EXPECT_FALSE(l.clip->isInt16());
    EXPECT_FLOAT_EQ(l.clip->sample(0, 0), 0.25f);
    EXPECT_FLOAT_EQ(l.clip->sample(799, 1), -0.25f);
}

TEST(WavReader, RefusesBrokenFilesByName) {
    ClipLoad truncated = loadWav(kFixtures / "truncated.wav");
    EXPECT_FALSE(truncated.clip);
    EXPECT_EQ(truncated.error, (kFixtures / "truncated.wav").string() +
                                   ": its \"data\" chunk claims 1600 bytes, but only 100 follow");
    ClipLoad text = loadWav(kFixtures / "not_a_wav.wav");
    EXPECT_EQ(text.error, (kFixtures / "not_a_wav.wav").string() + ": it is not a RIFF file");
    ClipLoad missing = loadWav(kFixtures / "absent.wav");
    EXPECT_EQ(missing.error, (kFixtures / "absent.wav").string() + ": the file cannot be opened");
    // A folder opens as a stream on Linux and reads as nothing.
    ClipLoad folder = loadWav(kFixtures);
    EXPECT_FALSE(folder.clip);
    // Empty bytes given to decodeWav are called "not a RIFF file", so loadWav has to notice the
    // failed read before it decodes.
    EXPECT_EQ(folder.error, kFixtures.string() + ": the file cannot be opened");
}

TEST(WavReader, ReadsEverySampleFormatItNames) {
    // The bytes stand low byte first. 8-bit samples are unsigned around 128: (0xC0 - 128) / 128 =
    // 0.5. The wider PCM samples are signed: 0xC000 is -16384, and -16384 / 32768 = -0.5. The
    // floats 0x3F000000 and 0xBFE0000000000000 are 0.5 and -0.5.
    struct Case {
        const char* name;
        uint16_t code, bits;
        std::vector<uint8_t> sample;  // one mono sample
        float value;
        std::vector<uint8_t> extra;
    } cases[] = {
        {"8-bit", 1, 8, {0xC0}, 0.5f, {}},
        {"16-bit", 1, 16, {0x00, 0xC0}, -0.5f, {}},
        {"24-bit", 1, 24, {0x00, 0x00, 0x40}, 0.5f, {}},
        {"32-bit", 1, 32, {0x00, 0x00, 0x00, 0xC0}, -0.5f, {}},
        {"float", 3, 32, {0x00, 0x00, 0x00, 0x3F}, 0.5f, {}},
        {"double", 3, 64, {0, 0, 0, 0, 0, 0, 0xE0, 0xBF}, -0.5f, {}},
        {"extensible 16-bit", 0xFFFE, 16, {0x00, 0x40}, 0.5f, extensible(1)},
    };
    for (const Case& c : cases) {
        WavBytes w;
        w.code = c.code;
        w.bits = c.bits;
        w.blockAlign = uint16_t(c.bits / 8);
        w.data = c.sample;
        // The sample is stored twice and the second one is checked below, so a wrong step from
        // frame to frame would show.
        w.data.insert(w.data.end(), c.sample.begin(), c.sample.end());
        w.extra = c.extra;
        ClipLoad l = decodeWav(w.bytes(), c.name);
        ASSERT_TRUE(l.clip) << c.name << ": " << l.error;
        EXPECT_EQ(l.clip->frames(), 2) << c.name;
        EXPECT_FLOAT_EQ(l.clip->sample(1, 0), c.value) << c.name;
    }
}

TEST(WavReader, TakesTheFormatAfterTheDataToo) {
    WavBytes w;
    w.fmtFirst = false;
    ClipLoad l = decodeWav(w.bytes(), "late format");
    ASSERT_TRUE(l.clip) << l.error;
    EXPECT_EQ(l.clip->frames(), 4);
}

TEST(WavReader, SkipsOtherChunksAndTheirPadding) {
    WavBytes w;
    std::vector<uint8_t> bytes = w.bytes();
    // A "LIST" chunk of odd size between the format and the data.
    std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    // The header takes 12 bytes and the fmt chunk 8 + 16 = 24, so the list lands right before the
    // data. Its padding byte has to be skipped too, or the reader would look for the next tag one
    // byte early. The RIFF size stays at 44 although 56 bytes now follow it, and the clip must
    // still be read.
    bytes.insert(bytes.begin() + 12 + 24, list.begin(), list.end());
    ClipLoad l = decodeWav(bytes, "listed");
    ASSERT_TRUE(l.clip) << l.error;
    EXPECT_EQ(l.clip->frames(), 4);
}

TEST(WavReader, RefusesWhatItCannotRead) {
    struct Case {
        const char* expected;
        std::function<void(WavBytes&)> spoil;
    } cases[] = {
        {"it has no fmt chunk", [](WavBytes& w) { w.withFmt = false; }},
        {"it has no data chunk", [](WavBytes& w) { w.withData = false; }},
        {"its samples are in format code 85; only PCM (1) and float (3) samples are read",
         [](WavBytes& w) { w.code = 0x55; }},
        {"its samples are in format code 2; only PCM (1) and float (3) samples are read",
         [](WavBytes& w) {
             w.code = 0xFFFE;
             // The message has to name the code inside the extension, 2, and not the outer 0xFFFE.
             w.extra = extensible(2);
         }},
        {"its extensible fmt chunk is too short to name its sample format",
         [](WavBytes& w) { w.code = 0xFFFE; }},
        {"it has 3 channels; only mono and stereo are read",
         [](WavBytes& w) {
             w.channels = 3;
             // Keeps the rest of the file consistent, 3 channels * 2 bytes = 6 and two whole
             // frames, so the number of channels is the only thing to refuse.
             w.blockAlign = 6;
             w.data.resize(12);
         }},
        {"it has 0 channels; only mono and stereo are read", [](WavBytes& w) { w.channels = 0; }},
        {"its sample rate is 0 Hz", [](WavBytes& w) { w.rate = 0; }},
        {"it has 12-bit PCM samples; PCM of 8, 16, 24 or 32 bits and float of 32 or 64 bits are "
         "read",
         [](WavBytes& w) { w.bits = 12; }},
        {"it has 16-bit float samples; PCM of 8, 16, 24 or 32 bits and float of 32 or 64 bits are "
         "read",
         [](WavBytes& w) { w.code = 3; }},
        {"its block align is 4 bytes, but 1 channels of 16 bits make 2",
         [](WavBytes& w) { w.blockAlign = 4; }},
        {"its data chunk of 7 bytes ends inside a frame of 2 bytes",
         [](WavBytes& w) { w.data.resize(7); }},
        {"its data chunk holds no samples", [](WavBytes& w) { w.data.clear(); }},
        {"its fmt chunk is 14 bytes, shorter than the 16 a format needs",
         [](WavBytes& w) {
             w.extra = {};
             // The bits are the last two of the 16 format bytes, the ones cut off in the loop
             // below.
             w.bits = 0;
         }},
    };
    for (const Case& c : cases) {
        WavBytes w;
        c.spoil(w);
        std::vector<uint8_t> bytes = w.bytes();
        // WavBytes always writes at least 16 format bytes, so this case is cut by hand. The size
        // field starts at byte 16 and the format at byte 20; bytes 34 and 35 go, and the data
        // chunk moves up behind the shortened format.
        if (std::string(c.expected).find("14 bytes") != std::string::npos) {
            bytes[16] = 14;  // the fmt chunk's size field, then drop its last two bytes
            bytes.erase(bytes.begin() + 20 + 14, bytes.begin() + 20 + 16);
        }
        ClipLoad l = decodeWav(bytes, "spoilt");
        EXPECT_FALSE(l.clip) << c.expected;
        // The whole text is compared, so a change of wording in the reader has to be made in this
        // table too.
        EXPECT_EQ(l.error, c.expected);
    }
    const uint8_t riffOnly[] = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '};
    EXPECT_EQ(decodeWav(riffOnly, "avi").error, "it is a RIFF file but not a WAVE file");
    EXPECT_EQ(decodeWav({}, "empty").error, "it is not a RIFF file");
}

}  // namespace
}  // namespace iw
