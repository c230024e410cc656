// The project table (assets/project.json): the build list of scenes, the tags and the named
// layers. Scene files name tags and layers from it; code asks it for layer numbers and masks.
#pragma once

#include "engine/core/layers.h"
#include "engine/core/service.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace iw {

struct SceneEntry {
    int buildIndex = 0;
    std::string name;
    std::string file;  // under assets/
};

class Project : public Service {
public:
    static constexpr int kLayerCount = iw::kLayerCount;
    static constexpr const char* kFileName = "project.json";

    // The table used when none is loaded: the tag "Untagged" and the layers every project has
    // ("Default" 0, "TransparentFX" 1, "Ignore Raycast" 2, "Water" 4, "UI" 5).
    Project();

    // Null, with an error naming the file and the place, when the table is not valid.
    static std::unique_ptr<Project> load(const std::filesystem::path& file, std::string& error);
    static std::unique_ptr<Project> parse(std::string_view text, std::string_view fileName,
                                          std::string& error);

    std::optional<int> layer(std::string_view name) const;
    const std::string& layerName(int number) const;   // empty when the number has no name
    uint32_t layerMask(std::string_view name) const;  // 0 for a name the table lacks

    bool hasTag(std::string_view tag) const;
    const std::vector<std::string>& tags() const { return tagList; }

    const std::vector<SceneEntry>& scenes() const { return buildList; }
    const SceneEntry* scene(int buildIndex) const;
    const SceneEntry* scene(std::string_view name) const;

private:
    std::array<std::string, kLayerCount> layerNames;
    std::vector<std::string> tagList;
    std::vector<SceneEntry> buildList;
};

}  // namespace iw
