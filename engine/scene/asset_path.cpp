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

bool insideRoot(const fs::path& root, const fs::path& target) {
    auto [r, t] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
    return r == root.end();
}

}  // namespace

AssetPath normalAssetPath(std::string_view path) {
    AssetPath out;
    out.error = checkText(path);
    if (!out.error.empty()) return out;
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
