// Paths of assets as data writes them ("prefabs/boat.json"): checked to stay inside the
// assets folder, and files read whole.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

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

// resolveAssetPath for the many files of one root, which asks the file system about every
// component of every path: here the root and each folder are made canonical once and kept,
// so a file costs one look at its own name. Anything unusual (a link, a missing folder, an
// error) takes the full walk, so every answer and message is the one resolveAssetPath gives.
// The kept folders assume that no folder of the assets is made, removed or swapped for a
// link while the game runs.
class AssetPathResolver {
public:
    explicit AssetPathResolver(std::filesystem::path root) : root(std::move(root)) {}
    AssetPath resolve(std::string_view path);

private:
    const std::filesystem::path* realFolder(const std::string& folder);

    std::filesystem::path root;
    std::filesystem::path realRoot;  // empty until made
    std::unordered_map<std::string, std::filesystem::path> folders;  // by their relative path
};

// Reads a whole regular file of at most maxTextFileBytes; returns false with a reason when it
// cannot (a device, a pipe or a folder is refused before it is opened).
constexpr uintmax_t maxTextFileBytes = 64 * 1024 * 1024;
// Bytes of room readTextFile leaves after a text, so the JSON parser can read it in place.
constexpr size_t textReadSlack = 64;
bool readTextFile(const std::filesystem::path& file, std::string& text, std::string& error);

}  // namespace iw
