#include "engine/scene/asset_path.h"

#include "engine/core/log.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace iw {

namespace fs = std::filesystem;

namespace {

std::string checkText(std::string_view path) {
    if (path.empty()) return "the asset path is empty";
    for (char c : path) {
        if (static_cast<unsigned char>(c) < 0x20) return "the asset path holds a control character";
        if (c == '\\') return "the asset path holds a backslash; use '/'";
    }
    if (path.front() == '/') return "the asset path is absolute; give it relative to assets/";
    return "";
}

// Text that normalising gives back unchanged: no empty, "." or ".." parts, no '/' at the end.
// Data mostly writes paths so, and they skip the parsing of a filesystem path.
bool isNormal(std::string_view path) {
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        std::string_view part = path.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

bool insideRoot(const fs::path& root, const fs::path& target) {
    auto [r, t] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
    return r == root.end();
}

}  // namespace

AssetPath normalAssetPath(std::string_view path) {
    AssetPath out;
    out.error = checkText(path);
    if (!out.error.empty()) return out;
    if (isNormal(path)) {
        out.relative = path;
        return out;
    }
    // Any ".." is refused, even one that comes back in: data paths have no need of them.
    for (const auto& part : fs::path(path)) {
        if (part == "..") {
            out.error = "the asset path leaves assets/ through \"..\"";
            return out;
        }
    }
    out.relative = fs::path(path).lexically_normal().generic_string();
    if (out.relative.empty() || out.relative == "." || out.relative.back() == '/')
        out.error = "the asset path names a folder, not a file";
    return out;
}

AssetPath resolveAssetPath(const fs::path& root, std::string_view path) {
    AssetPath out = normalAssetPath(path);
    if (!out.error.empty()) return out;
    fs::path normal = out.relative;
    std::error_code ec;
    fs::path realRoot = fs::weakly_canonical(root, ec);
    fs::path real = ec ? fs::path() : fs::weakly_canonical(root / normal, ec);
    if (ec) {
        out.error = "the asset path cannot be resolved: " + ec.message();
        return out;
    }
    if (!insideRoot(realRoot, real)) {
        out.error = "the asset path leads out of assets/ through a symbolic link";
        return out;
    }
    out.file = real;
    return out;
}

AssetPath AssetPathResolver::resolve(std::string_view path) {
    AssetPath out = normalAssetPath(path);
    if (!out.error.empty()) return out;
    size_t slash = out.relative.rfind('/');
    const fs::path* folder =
        realFolder(slash == std::string::npos ? "" : out.relative.substr(0, slash));
    if (!folder) return resolveAssetPath(root, path);
    fs::path file = *folder / std::string_view(out.relative).substr(slash + 1);
    // The file itself may be a link, which only the full walk follows and checks.
    std::error_code ec;
    fs::file_status status = fs::symlink_status(file, ec);
    if (fs::is_symlink(status) || (ec && status.type() != fs::file_type::not_found))
        return resolveAssetPath(root, path);
    out.file = std::move(file);
    return out;
}

// The canonical form of a folder that exists inside the root; null for any other.
const fs::path* AssetPathResolver::realFolder(const std::string& folder) {
    if (auto kept = folders.find(folder); kept != folders.end()) return &kept->second;
    std::error_code ec;
    if (realRoot.empty()) realRoot = fs::canonical(root, ec);
    if (ec) return nullptr;
    fs::path real = folder.empty() ? realRoot : fs::canonical(root / folder, ec);
    if (ec || !insideRoot(realRoot, real)) return nullptr;
    return &folders.emplace(folder, std::move(real)).first->second;
}

bool readTextFile(const fs::path& file, std::string& text, std::string& error) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        error = fs::exists(file, ec) ? "it is not a regular file" : "the file does not exist";
        return false;
    }
    uintmax_t size = fs::file_size(file, ec);
    if (size > maxTextFileBytes || ec) {
        error = ec ? "the file cannot be read"
                   : str("the file is larger than ", maxTextFileBytes / (1024 * 1024), " MiB");
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "the file cannot be opened";
        return false;
    }
    // Read at the size first, then on to the end: a file that grew meanwhile is read whole.
    std::string read(size, '\0');
    in.read(read.data(), std::streamsize(size));
    read.resize(size_t(in.gcount()));
    if (in && in.peek() != std::char_traits<char>::eof()) {
        std::ostringstream rest;
        rest << in.rdbuf();
        read += rest.str();
    }
    if (in.bad()) {
        error = "the file cannot be read";
        return false;
    }
    text = std::move(read);
    return true;
}

}  // namespace iw
