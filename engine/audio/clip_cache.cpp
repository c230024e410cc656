/*
 * Keeps generated sounds on disk so that later runs can read them instead of making them again.
 * clip() checks the name, tries read() and, when that gives nothing, generates the clip and passes
 * it to write(). A file is a header followed by raw float samples, with the version in both its
 * name and its header, and read() takes it only when size, format and checksum all agree. Failing
 * to store a sound is logged, and the caller still gets the clip.
 */
#include "engine/audio/clip_cache.h"

#include "engine/audio/clip_synth.h"
#include "engine/core/log.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace iw {

namespace {

constexpr char kMagic[8] = {'I', 'W', 'C', 'L', 'I', 'P', '\0', '\1'};
// 64 MiB; a larger file is refused before memory is set aside for its samples.
constexpr uintmax_t kMaxBytes = 64u << 20;

// The file's header: what it holds and a checksum of the samples.
struct Header {
    // The struct goes to disk as raw bytes, so changing a field's size, order or meaning changes
    // the format and needs a new kVersion.
    char magic[8];
    int32_t version, rate, channels, frames;
    uint64_t checksum;
};

// A multiply-xor hash over the samples' bits, two samples to a 64-bit word in four
// independent lanes, so that reading a second of sound costs little more than the read.
uint64_t checksumOf(const float* samples, size_t count) {
    // The sample count seeds the last lane, so the length enters the hash along with the samples.
    uint64_t lane[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull, count};
    auto mix = [](uint64_t& h, uint64_t bits) {
        h = (h ^ bits) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    };
    const char* bytes = reinterpret_cast<const char*>(samples);
    size_t words = count / 2, i = 0;
    // Ten samples make five words: four words go through this loop, then samples 8 and 9 go
    // through the next one into lanes 0 and 1.
    for (; i + 4 <= words; i += 4) {
        for (size_t l = 0; l < 4; ++l) {
            uint64_t bits;
            // memcpy reads the bits without breaking alignment or aliasing rules.
            std::memcpy(&bits, bytes + (i + l) * sizeof bits, sizeof bits);
            mix(lane[l], bits);
        }
    }
    for (size_t at = i * 2; at < count; ++at) {
        uint32_t bits;
        std::memcpy(&bits, &samples[at], sizeof bits);
        mix(lane[at % 4], bits);
    }
    return lane[0] ^ (lane[1] * 3) ^ (lane[2] * 5) ^ (lane[3] * 7);
}

}  // namespace

ClipCache::ClipCache(std::filesystem::path f, Log* l) : folder(std::move(f)), log(l) {}

std::filesystem::path ClipCache::fileOf(std::string_view name) const {
    return fileOf(name, kVersion);
}

std::filesystem::path ClipCache::fileOf(std::string_view name, int version) const {
    return folder / (std::string(name) + ".v" + std::to_string(version) + ".clip");
}

void ClipCache::say(const std::string& text) const {
    if (log) log->error(text);
}

std::shared_ptr<AudioClip> ClipCache::clip(std::string_view name) const {
    // The name is checked before it becomes part of a path, so an unlisted one touches no file.
    bool known = false;
    for (const char* n : generatedClipNames()) known = known || name == n;
    if (!known) return nullptr;
    if (folder.empty()) return generateClip(name);
    if (auto cached = read(name)) return cached;
    auto made = generateClip(name);
    write(*made);
    return made;
}

// Null when the file is missing or not exactly what write() makes (said in the log).
std::shared_ptr<AudioClip> ClipCache::read(std::string_view name) const {
    std::filesystem::path file = fileOf(name);
    std::error_code ec;
    // symlink_status does not follow links, so a link counts as no regular file, gets size 0 and
    // is refused below.
    auto status = std::filesystem::symlink_status(file, ec);
    // A missing file is the usual case for a sound not yet stored, so it returns without a word in
    // the log.
    if (ec || !std::filesystem::exists(status)) return nullptr;
    uintmax_t size = std::filesystem::is_regular_file(status) ? std::filesystem::file_size(file, ec) : 0;
    Header h{};
    std::vector<float> samples;
    bool sound = !ec && size >= sizeof h && size <= kMaxBytes;
    std::ifstream in(file, std::ios::binary);
    if (sound) sound = bool(in.read(reinterpret_cast<char*>(&h), sizeof h));
    // The size has to match exactly: with a 32-byte header, 1000 frames need 32 + 4000 = 4032
    // bytes. This also bounds the resize below by what the file really holds.
    sound = sound && std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 && h.version == kVersion &&
            h.rate == kSynthRate && h.channels == 1 && h.frames > 0 &&
            size == sizeof h + uintmax_t(h.frames) * sizeof(float);
    if (sound) {
        samples.resize(size_t(h.frames));
        sound = bool(in.read(reinterpret_cast<char*>(samples.data()), std::streamsize(samples.size() * sizeof(float)))) &&
                checksumOf(samples.data(), samples.size()) == h.checksum;
    }
    if (!sound) {
        say(str("The stored sound ", file.string(), " is damaged: it is made again"));
        return nullptr;
    }
    return std::make_shared<AudioClip>(std::string(name), 1, kSynthRate, std::move(samples));
}

// Into a new file first, renamed over the old one: a reader never sees half a file.
void ClipCache::write(const AudioClip& clip) const {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::filesystem::path file = fileOf(clip.name()), part = file;
    part += ".part";
    auto samples = clip.floatSamples();
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.version = kVersion;
    h.rate = clip.sampleRate();
    h.channels = clip.channels();
    h.frames = int32_t(samples.size());
    h.checksum = checksumOf(samples.data(), samples.size());
    {
        // The enclosing block closes the file before the rename, which Windows may refuse for an
        // open file.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * sizeof(float)));
        // Stream errors stick, so this one check covers a failed open, either write and the flush
        // itself.
        if (!out.flush()) ec = std::make_error_code(std::errc::io_error);
    }
    if (!ec) std::filesystem::rename(part, file, ec);
    // The files of earlier versions are never read again.
    for (int version = 1; !ec && version < kVersion; ++version) {
        // An old file that cannot be removed does not count as a failure, as the new one is
        // already in place.
        std::error_code ignored;
        std::filesystem::remove(fileOf(clip.name(), version), ignored);
    }
    if (ec) {
        std::filesystem::remove(part, ec);
        say(str("The sound \"", clip.name(), "\" cannot be kept in ", folder.string(),
                ": it is made again at the next start"));
    }
}

}  // namespace iw
