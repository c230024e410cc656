// Paths of assets as data writes them ("prefabs/boat.json"): checked to stay inside the
// assets folder, and files read whole.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace iw {

struct AssetPath {
    std::string relative;        // normal form, the key of caches ("data/speeds.json")
    std::filesystem::path file;  // where it is on disk
    std::string error;           // why the path is refused; empty when it is fine
};

// Refuses empty, absolute and "../" paths, and paths that symlinks lead out of the root.
AssetPath resolveAssetPath(const std::filesystem::path& root, std::string_view path);
// The checks and the normal form without the file system: no `file`, no symlink check.
AssetPath normalAssetPath(std::string_view path);

// Reads a whole regular file of at most maxTextFileBytes; returns false with a reason when it
// cannot (a device, a pipe or a folder is refused before it is opened).
constexpr uintmax_t maxTextFileBytes = 64 * 1024 * 1024;
bool readTextFile(const std::filesystem::path& file, std::string& text, std::string& error);

}  // namespace iw
