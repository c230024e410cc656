/*
 * Turns the bytes of a WAV file into an audio clip, or into a sentence saying why it cannot. The
 * chunks are walked first, noting the format and the sample data; only then is the format checked,
 * so the two may come in either order. Decoding relies on those checks for its sizes and
 * divisions. Loading from disk wraps the same decoder and puts the file's path before its errors.
 */
#include "engine/audio/wav_reader.h"

#include "engine/core/log.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace iw {

namespace {

constexpr uint16_t kPcm = 1;
constexpr uint16_t kFloat = 3;
constexpr uint16_t kExtensible = 0xFFFE;
constexpr uint32_t kHighestRate = 768000;

// WAV numbers are little-endian. Building them byte by byte works at any alignment and on any host
// byte order.
uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
bool tagIs(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

struct Format {
    uint16_t code = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 0;
};

// Returns the reason for a refusal, or an empty text when the fields were read. Whether their
// values are supported is left to checkFormat.
std::string readFormat(std::span<const uint8_t> chunk, Format& f) {
    if (chunk.size() < 16)
        return str("its fmt chunk is ", chunk.size(), " bytes, shorter than the 16 a format needs");
    const uint8_t* p = chunk.data();
    // Bytes 8 to 11, the average byte rate, are skipped, as nothing here uses them.
    f = {u16(p), u16(p + 2), u32(p + 4), u16(p + 12), u16(p + 14)};
    if (f.code == kExtensible) {
        // The real format is the first two bytes of the sub-format's identifier.
        if (chunk.size() < 40 || u16(p + 16) < 22)
            return "its extensible fmt chunk is too short to name its sample format";
        // Replacing the code lets the later steps treat an extensible file like a plain PCM or
        // float one. The 40 bytes required above are 16 of basic format, 2 of extension size and
        // 22 of extension.
        f.code = u16(p + 24);
    }
    return "";
}

std::string checkFormat(const Format& f) {
    if (f.code != kPcm && f.code != kFloat)
        return str("its samples are in format code ", f.code,
                   "; only PCM (1) and float (3) samples are read");
    if (f.channels != 1 && f.channels != 2)
        return str("it has ", f.channels, " channels; only mono and stereo are read");
    if (f.rate == 0 || f.rate > kHighestRate) return str("its sample rate is ", f.rate, " Hz");
    bool pcmBits = f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32;
    bool floatBits = f.bits == 32 || f.bits == 64;
    if (f.code == kPcm ? !pcmBits : !floatBits)
        return str("it has ", f.bits, "-bit ", f.code == kPcm ? "PCM" : "float",
                   " samples; PCM of 8, 16, 24 or 32 bits and float of 32 or 64 bits are read");
    // Stereo at 24 bits must give 2 * 3 = 6, so samples padded to 4 bytes are refused. Passing
    // this test also means blockAlign is not zero, which the later divisions by it need.
    uint32_t want = uint32_t(f.channels) * (f.bits / 8u);
    if (f.blockAlign != want)
        return str("its block align is ", f.blockAlign, " bytes, but ", f.channels, " channels of ",
                   f.bits, " bits make ", want);
    return "";
}

// Expects a format that passed checkFormat and a pointer to a whole sample. Integers are scaled to
// -1 up to just below 1; float samples pass through unclamped.
float decodeSample(const uint8_t* p, const Format& f) {
    if (f.code == kFloat) {
        if (f.bits == 32) {
            float v;
            // Copied rather than cast, because a sample may start at an address not aligned for a
            // float.
            std::memcpy(&v, p, 4);
            return v;
        }
        double d;
        std::memcpy(&d, p, 8);
        return float(d);
    }
    switch (f.bits) {
        case 8:
            return (float(p[0]) - 128.0f) / 128.0f;  // 8-bit WAV samples are unsigned
        case 24: {
            // The three bytes go into the top of the word so that bit 23 lands on the sign bit,
            // and the shift back extends it: FF FF FF becomes -1, not 16777215.
            int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24);
            return float(v >> 8) / 8388608.0f;
        }
        default:
            // Reached by 32-bit PCM alone, since makeClip handles 16-bit samples itself.
            return float(int32_t(u32(p))) / 2147483648.0f;
    }
}

ClipLoad fail(std::string why) { return {nullptr, std::move(why)}; }

ClipLoad makeClip(std::span<const uint8_t> data, const Format& f, std::string name) {
    size_t frames = data.size() / f.blockAlign;
    size_t count = frames * f.channels;
    size_t bytes = f.bits / 8u;
    // 16-bit samples stay integers instead of being widened to float, which halves their memory
    // and lets the OpenAL backend upload them unconverted.
    if (f.code == kPcm && f.bits == 16) {
        std::vector<int16_t> samples(count);
        for (size_t i = 0; i < count; ++i) samples[i] = int16_t(u16(&data[i * 2]));
        return {std::make_shared<AudioClip>(std::move(name), f.channels, int(f.rate),
                                            std::move(samples)),
                ""};
    }
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i) samples[i] = decodeSample(&data[i * bytes], f);
    return {
        std::make_shared<AudioClip>(std::move(name), f.channels, int(f.rate), std::move(samples)),
        ""};
}

}  // namespace

ClipLoad decodeWav(std::span<const uint8_t> bytes, std::string name) {
    if (bytes.size() < 12 || !tagIs(bytes.data(), "RIFF")) return fail("it is not a RIFF file");
    if (!tagIs(bytes.data() + 8, "WAVE")) return fail("it is a RIFF file but not a WAVE file");
    Format format;
    bool haveFormat = false;
    std::span<const uint8_t> data;
    bool haveData = false;
    // Starts after the 12-byte RIFF header, whose own size field is not consulted. Fewer than 8
    // bytes left at the end cannot hold a chunk header and are ignored.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint8_t* head = bytes.data() + at;
        std::string tag(reinterpret_cast<const char*>(head), 4);
        uint32_t size = u32(head + 4);
        at += 8;
        // The loop condition keeps at within the file, so this subtraction cannot wrap, and a huge
        // claimed size is caught before the subspan is taken.
        if (size > bytes.size() - at)
            return fail(str("its \"", tag, "\" chunk claims ", size, " bytes, but only ",
                            bytes.size() - at, " follow"));
        std::span<const uint8_t> chunk = bytes.subspan(at, size);
        // Chunks with other tags are stepped over. If a tag is repeated, the last chunk counts.
        if (tag == "fmt ") {
            if (std::string why = readFormat(chunk, format); !why.empty()) return fail(why);
            haveFormat = true;
        } else if (tag == "data") {
            data = chunk;
            haveData = true;
        }
        // A chunk of 5 bytes moves on by 6. Padding missing at the very end only carries the
        // position past the file, which ends the loop.
        at += size + (size & 1u);  // chunks are padded to an even length
    }
    if (!haveFormat) return fail("it has no fmt chunk");
    if (!haveData) return fail("it has no data chunk");
    if (std::string why = checkFormat(format); !why.empty()) return fail(why);
    if (data.empty()) return fail("its data chunk holds no samples");
    // Must follow checkFormat, since a block align of zero would divide by zero here.
    if (data.size() % format.blockAlign != 0)
        return fail(str("its data chunk of ", data.size(), " bytes ends inside a frame of ",
                        format.blockAlign, " bytes"));
    return makeClip(data, format, std::move(name));
}

ClipLoad loadWav(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A folder opens as a stream on Linux; reading it throws.
    std::error_code ec;
    if (!in || std::filesystem::is_directory(file, ec))
        return fail(str(file.string(), ": the file cannot be opened"));
    std::vector<uint8_t> bytes;
    try {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        return fail(str(file.string(), ": the file cannot be read"));
    }
    if (in.bad()) return fail(str(file.string(), ": the file cannot be read"));
    // The clip is named after the file without folder or extension: sounds/horn.wav gives "horn".
    ClipLoad out = decodeWav(bytes, file.stem().string());
    if (!out.error.empty()) out.error = str(file.string(), ": ", out.error);
    return out;
}

}  // namespace iw
