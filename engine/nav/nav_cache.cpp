/*
 * Stores a baked mesh as one flat run of bytes and reads it back only if it is intact and matches
 * the wanted key. Writer and Reader copy values in native byte order without padding between them,
 * so readNavCache must fetch the fields in exactly the order and types writeNavCache puts them. A
 * checksum over all earlier bytes closes the file. Any change to this layout needs a new kVersion,
 * or old files would be misread.
 */
#include "engine/nav/nav_cache.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace iw {

namespace {

constexpr char kMagic[8] = {'I', 'W', 'N', 'A', 'V', 'M', 'S', 'H'};
constexpr uint32_t kVersion = 1;
constexpr size_t kMaxTileBytes = 64u << 20;

// Reading and writing both go through here, so the two sides cannot drift apart.
uint64_t checksum(const uint8_t* data, size_t size) { return fnv1a(data, size); }

class Writer {
public:
    template <class T>
    void put(const T& v) {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        bytes.insert(bytes.end(), p, p + sizeof(T));
    }
    // A blob is preceded by its length in 32 bits; overload resolution prefers this to the
    // template, which would copy the vector object itself.
    void put(const std::vector<uint8_t>& blob) {
        put(uint32_t(blob.size()));
        bytes.insert(bytes.end(), blob.begin(), blob.end());
    }
    std::vector<uint8_t> bytes;
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data(data), size(size) {}
    template <class T>
    bool get(T& v) {
        // at never passes size, so the subtraction cannot wrap, whereas at plus a length read from
        // the file might.
        if (size - at < sizeof(T)) return false;
        std::memcpy(&v, data + at, sizeof(T));
        at += sizeof(T);
        return true;
    }
    bool get(std::vector<uint8_t>& blob) {
        uint32_t n = 0;
        if (!get(n) || n > kMaxTileBytes || size - at < n) return false;
        blob.assign(data + at, data + at + n);
        at += n;
        return true;
    }
    bool done() const { return at == size; }

private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

}  // namespace

// Mixes in no length or separator, so hashing A and continuing with B equals hashing A and B
// joined.
uint64_t fnv1a(const void* data, size_t size, uint64_t hash) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= p[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

NavCacheRead readNavCache(const std::filesystem::path& file, uint64_t key) {
    NavCacheRead out;
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened leaves why empty, so an absent cache is not reported as a
    // problem.
    if (!in) return out;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < sizeof kMagic + sizeof(uint64_t) ||
        std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        out.why = "not a navigation mesh file";
        return out;
    }
    // The last 8 bytes are the checksum: of 100 bytes, 92 are hashed and the Reader gets the 84
    // after the magic. The checksum is tested before version and key, so stale is set only for an
    // intact file.
    const size_t body = bytes.size() - sizeof(uint64_t);
    uint64_t stored = 0;
    std::memcpy(&stored, bytes.data() + body, sizeof stored);
    if (stored != checksum(bytes.data(), body)) {
        out.why = "its checksum does not match";
        return out;
    }
    Reader r(bytes.data() + sizeof kMagic, body - sizeof kMagic);
    uint32_t version = 0, tileCount = 0;
    uint64_t fileKey = 0;
    BakedNavMesh mesh;
    if (!r.get(version) || version != kVersion) {
        out.why = "it was written by another version of the game";
        out.stale = true;
        return out;
    }
    if (!r.get(fileKey) || fileKey != key) {
        out.why = "it was baked from other geometry or settings";
        out.stale = true;
        return out;
    }
    bool ok = r.get(mesh.origin) && r.get(mesh.tileWidth) && r.get(mesh.maxTiles) &&
              r.get(mesh.maxPolysPerTile) && r.get(tileCount) && tileCount <= uint32_t(mesh.maxTiles);
    // Tiles are added one at a time, so a count larger than the data stops at the first tile that
    // is missing.
    for (uint32_t i = 0; ok && i < tileCount; ++i) ok = r.get(mesh.tiles.emplace_back());
    // Bytes left over after the last tile also count as malformed.
    if (!ok || !r.done()) {
        out.why = "its contents are cut short or malformed";
        return out;
    }
    out.mesh = std::move(mesh);
    return out;
}

std::string writeNavCache(const std::filesystem::path& file, uint64_t key, const BakedNavMesh& mesh) {
    Writer w;
    for (char c : kMagic) w.put(c);
    w.put(kVersion);
    w.put(key);
    w.put(mesh.origin);
    w.put(mesh.tileWidth);
    w.put(mesh.maxTiles);
    w.put(mesh.maxPolysPerTile);
    w.put(uint32_t(mesh.tiles.size()));
    for (const auto& t : mesh.tiles) w.put(t);
    // The argument is evaluated before put appends, so the checksum covers everything but itself.
    w.put(checksum(w.bytes.data(), w.bytes.size()));

    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return "cannot make the folder " + file.parent_path().string() + ": " + ec.message();
    // Placed beside the target, so the rename stays within one file system.
    std::filesystem::path temp = file;
    temp += ".tmp";
    {
        // The block closes the stream before the rename, which some platforms refuse for an open
        // file. The flush comes before the test because a buffered write can fail as late as that.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(w.bytes.data()), std::streamsize(w.bytes.size()));
        out.flush();
        if (!out) return "cannot write " + temp.string();
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return "cannot replace " + file.string();
    }
    return "";
}

}  // namespace iw
