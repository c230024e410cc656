// A baked navigation mesh as plain bytes, and its cache file in the data folder. The file holds
// the key (the hash of geometry and settings it was baked from) and a checksum of everything,
// so that a stale or damaged file is recognised and baked again, never trusted.
#pragma once

#include "engine/core/math.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace iw {

struct BakedNavMesh {
    Vec3 origin{0};       // corner of tile (0, 0)
    float tileWidth = 0;  // metres, the same along x and z
    int maxTiles = 0;
    int maxPolysPerTile = 0;
    std::vector<std::vector<uint8_t>> tiles;  // Detour tile data, one blob per baked tile

    bool empty() const { return tiles.empty(); }
};

struct NavCacheRead {
    std::optional<BakedNavMesh> mesh;
    bool stale = false;  // a sound file baked from other geometry or settings
    std::string why;     // why the file was not used ("" when it was, or is simply absent)
};

// FNV-1a, continuing from `hash` (the offset basis by default).
constexpr uint64_t kFnvBasis = 14695981039346656037ull;
uint64_t fnv1a(const void* data, size_t size, uint64_t hash = kFnvBasis);

NavCacheRead readNavCache(const std::filesystem::path& file, uint64_t key);
// Writes through a temporary file and a rename, so a reader never sees half a file.
// Returns "" or why the file could not be written.
std::string writeNavCache(const std::filesystem::path& file, uint64_t key, const BakedNavMesh& mesh);

}  // namespace iw
