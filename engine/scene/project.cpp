/*
 * Reads the project table from JSON and answers lookups of tags, layers and scenes in it. Loading
 * reads the file's text and hands it to parse, which checks the outer object and passes each of
 * its three parts to a reader that validates while it fills the matching member. The first problem
 * stops the reading, and its text travels up as a string, gaining the place and then the file name
 * on the way. The lookups rely on what the readers enforce, such as unique names and scene entries
 * standing at their own index.
 */
#include "engine/scene/project.h"

#include "engine/scene/asset_path.h"
#include "engine/scene/json_codec.h"

#include <algorithm>

namespace iw {

using json::Json;

namespace {

// layerName returns a reference, so the empty answer needs a string that outlives the call.
const std::string kNoName;

// Each returns an error about the place, or an empty string.
std::string readTags(const Json& tags, std::vector<std::string>& out) {
    if (!tags.is_array()) return "tags: expected an array of names, got " + json::kindOf(tags);
    for (size_t i = 0; i < tags.size(); ++i) {
        const Json& t = tags[i];
        std::string place = "tags[" + std::to_string(i) + "]: ";
        // The type test comes first because get_ref throws on a value that is no string.
        if (!t.is_string() || t.get_ref<const std::string&>().empty())
            return place + "expected a tag name";
        // Duplicates are looked for in out itself, so the caller must pass an empty list; a
        // leftover "Untagged" would make the file's own entry look repeated.
        if (std::find(out.begin(), out.end(), t.get<std::string>()) != out.end())
            return place + "the tag \"" + t.get<std::string>() + "\" is listed twice";
        out.push_back(t.get<std::string>());
    }
    if (std::find(out.begin(), out.end(), "Untagged") == out.end())
        return "tags: the default tag \"Untagged\" is missing";
    return "";
}

std::string readLayers(const Json& layers, std::array<std::string, Project::kLayerCount>& out) {
    if (!layers.is_array()) return "layers: expected an array, got " + json::kindOf(layers);
    // Drops the constructor's default names, so a number the file doesn't list ends up without a
    // name.
    out.fill("");
    for (size_t i = 0; i < layers.size(); ++i) {
        const Json& l = layers[i];
        std::string place = "layers[" + std::to_string(i) + "]: ";
        // Two members with both keys present means exactly these two. It also makes the lookups
        // below valid, since operator[] on a const object must not be given a missing key.
        if (!l.is_object() || !l.contains("number") || !l.contains("name") || l.size() != 2)
            return place + "expected {\"number\": N, \"name\": \"...\"}";
        const Json& n = l["number"];
        const Json& name = l["name"];
        // A number written as 2.0 is refused, as it is not stored as an integer. One beyond the
        // int64_t range turns negative in the conversion and fails the lower bound.
        if (!n.is_number_integer() || n.get<int64_t>() < 0 ||
            n.get<int64_t>() >= Project::kLayerCount)
            return place + "the layer number must be a whole number from 0 to 31";
        if (!name.is_string() || name.get_ref<const std::string&>().empty())
            return place + "expected a layer name";
        // Unnamed slots are empty strings and cannot match, because an empty name was refused just
        // above.
        if (std::find(out.begin(), out.end(), name.get<std::string>()) != out.end())
            return place + "the layer name \"" + name.get<std::string>() + "\" is used twice";
        std::string& slot = out[size_t(n.get<int64_t>())];
        // An empty slot means the number is still free, which holds because no empty name is ever
        // stored.
        if (!slot.empty()) return place + "layer " + n.dump() + " is named twice";
        slot = name.get<std::string>();
    }
    return "";
}

std::string readScenes(const Json& scenes, std::vector<SceneEntry>& out) {
    if (!scenes.is_array()) return "scenes: expected an array, got " + json::kindOf(scenes);
    for (size_t i = 0; i < scenes.size(); ++i) {
        const Json& s = scenes[i];
        std::string place = "scenes[" + std::to_string(i) + "]: ";
        if (!s.is_object() || s.size() != 3 || !s.contains("index") || !s.contains("name") ||
            !s.contains("file"))
            return place + "expected {\"index\": N, \"name\": \"...\", \"file\": \"...\"}";
        // Each entry must carry its own position, so the third one needs index 2. scene(int)
        // depends on this when it uses the build index directly as a place in the list.
        if (s["index"] != Json(i)) return place + "the index must be " + std::to_string(i);
        if (!s["name"].is_string() || s["name"].get_ref<const std::string&>().empty())
            return place + "expected a scene name";
        if (!s["file"].is_string()) return place + "expected a file path";
        SceneEntry e{int(i), s["name"].get<std::string>(), s["file"].get<std::string>()};
        for (const auto& other : out)
            if (other.name == e.name)
                return place + "the scene name \"" + e.name + "\" is used twice";
        out.push_back(std::move(e));
    }
    return "";
}

}  // namespace

// Number 3 is left without a name, as are those above 5, and the build list starts empty.
Project::Project() : tagList{"Untagged"} {
    layerNames[0] = "Default";
    layerNames[1] = "TransparentFX";
    layerNames[2] = "Ignore Raycast";
    layerNames[4] = "Water";
    layerNames[5] = "UI";
}

std::unique_ptr<Project> Project::load(const std::filesystem::path& file, std::string& error) {
    std::string text;
    if (!readTextFile(file, text, error)) {
        error = file.string() + ": " + error;
        return nullptr;
    }
    return parse(text, file.string(), error);
}

std::unique_ptr<Project> Project::parse(std::string_view text, std::string_view fileName,
                                        std::string& error) {
    auto p = std::make_unique<Project>();
    // The constructor has already put "Untagged" in the list, and readTags would report the file's
    // own "Untagged" as listed twice.
    p->tagList.clear();
    // The lambda lets every check return early with its text, while the file name is added in a
    // single place below.
    auto read = [&]() -> std::string {
        Json doc;
        std::string problem;
        if (!json::parse(text, doc, problem)) return problem;
        if (!doc.is_object() || doc.size() != 3 || !doc.contains("scenes") ||
            !doc.contains("tags") || !doc.contains("layers"))
            return "expected an object with exactly \"scenes\", \"tags\" and \"layers\"";
        // problem is assigned first and then tested, so an empty result lets the reading go on to
        // the next part.
        if (problem = readTags(doc["tags"], p->tagList); !problem.empty()) return problem;
        if (problem = readLayers(doc["layers"], p->layerNames); !problem.empty()) return problem;
        return readScenes(doc["scenes"], p->buildList);
    };
    std::string problem = read();
    if (problem.empty()) return p;
    error = std::string(fileName) + ": " + problem;
    // The partly filled table is destroyed here with p, so callers get a complete one or none.
    return nullptr;
}

std::optional<int> Project::layer(std::string_view name) const {
    // Unnamed layers hold empty strings, so without the test for an empty name a search for ""
    // would return the first unnamed number.
    for (int i = 0; i < kLayerCount; ++i)
        if (!name.empty() && layerNames[size_t(i)] == name) return i;
    return std::nullopt;
}

const std::string& Project::layerName(int number) const {
    return number >= 0 && number < kLayerCount ? layerNames[size_t(number)] : kNoName;
}

uint32_t Project::layerMask(std::string_view name) const {
    auto n = layer(name);
    // "Water" on layer 4 gives 1u << 4, which is 16. Layer 0 gives 1, so a result of 0 can only
    // mean an unknown name.
    return n ? 1u << *n : 0u;
}

bool Project::hasTag(std::string_view tag) const {
    return std::find(tagList.begin(), tagList.end(), tag) != tagList.end();
}

const SceneEntry* Project::scene(int buildIndex) const {
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (buildIndex < 0 || size_t(buildIndex) >= buildList.size()) return nullptr;
    // The pointer leads into the project's own list and is valid only while the project lives.
    return &buildList[size_t(buildIndex)];
}

const SceneEntry* Project::scene(std::string_view name) const {
    for (const auto& e : buildList)
        if (e.name == name) return &e;
    return nullptr;
}

}  // namespace iw
