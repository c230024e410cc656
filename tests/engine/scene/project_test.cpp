/*
 * Checks the project table of scenes, tags and layers that is read from JSON. One test loads the
 * game's own project.json from the folder named by IW_ASSETS and checks its names and numbers. The
 * others pass text straight to Project::parse, which returns null for a bad table and fills in an
 * error starting with the given file name, followed by the place where one is known.
 */
#include "engine/scene/project.h"
#include "engine/scene/scene_manager.h"
#include "tests/support/test_world.h"

#include <cstdlib>

namespace iw {
namespace {

// An unset variable becomes an empty path, which the test then reports; building a path from a
// null pointer would be undefined behaviour.
std::filesystem::path gameAssets() {
    const char* dir = std::getenv("IW_ASSETS");
    return dir ? dir : "";
}

TEST(Project, TheGameTableNamesTheLayersAndTagsTheCodeUses) {
    ASSERT_NE(gameAssets(), "") << "IW_ASSETS is not set";
    std::string error;
    auto p = Project::load(gameAssets() / "project.json", error);
    ASSERT_TRUE(p) << error;
    struct Layer {
        const char* name;
        int number;
    };
    for (Layer l : {Layer{"Default", 0}, Layer{"TransparentFX", 1}, Layer{"Ignore Raycast", 2},
                    Layer{"Water", 4}, Layer{"UI", 5}, Layer{"Body", 8}, Layer{"Player", 9},
                    Layer{"Ragdoll", 10}, Layer{"Interactive Objs", 11}}) {
        EXPECT_EQ(p->layer(l.name), l.number) << l.name;
        EXPECT_EQ(p->layerName(l.number), l.name);
        // A mask has one bit per layer, so layer 8 gives 1 << 8 = 256.
        EXPECT_EQ(p->layerMask(l.name), 1u << l.number);
    }
    // An unknown layer has no number rather than 0, because 0 is the real layer Default. Its mask
    // is 0, which selects no layer.
    EXPECT_EQ(p->layer("Lava"), std::nullopt);
    EXPECT_EQ(p->layerMask("Lava"), 0u);
    // Layer 3 is a valid number without a name and 40 is beyond the last layer, 31; both give an
    // empty name.
    EXPECT_EQ(p->layerName(3), "");
    EXPECT_EQ(p->layerName(40), "");
    for (const char* tag :
         {"Untagged", "Player", "Enemy", "Submarine", "Car", "Weapon", "MainCamera"})
        EXPECT_TRUE(p->hasTag(tag)) << tag;
    EXPECT_FALSE(p->hasTag("Boss"));
    std::vector<std::string> names;
    for (const auto& s : p->scenes()) names.push_back(s.name);
    // The order matters: a scene's build index is its position in this list, so VehicleSelection
    // is 2, Gameplay is 4, and 5 is past the end.
    EXPECT_EQ(names, (std::vector<std::string>{"Title", "MainMenu", "VehicleSelection",
                                               "LevelSelection", "Gameplay"}));
    EXPECT_EQ(p->scene("VehicleSelection")->buildIndex, 2);
    EXPECT_EQ(p->scene(4)->name, "Gameplay");
    EXPECT_EQ(p->scene(5), nullptr);
}

// A project text and the message it must give, without the leading file name that the test adds.
struct BadProject {
    const char* text;
    const char* error;
};

// The parser recurses per level: a hostile nesting must be refused, not overflow the stack.
TEST(ProjectFile, NestingBeyondTheLimitIsRefusedWithItsLine) {
    std::string deep = "{\n\"scenes\": " + std::string(45'000, '[') + std::string(45'000, ']') + "}";
    std::string error;
    EXPECT_EQ(Project::parse(deep, "p.json", error), nullptr);
    // The outer object is the first level, so 255 arrays still fit and the 256th is one too many.
    // The key, colon and space take 10 columns, which puts that bracket at column 10 + 256 = 266.
    EXPECT_EQ(error, "p.json: line 2, column 266: nested deeper than 256 levels");
}

class ProjectErrors : public ::testing::TestWithParam<BadProject> {};

// The whole message is compared, so a change of wording must be made in the table below as well.
TEST_P(ProjectErrors, AreRefusedWithThePlace) {
    std::string error;
    EXPECT_EQ(Project::parse(GetParam().text, "p.json", error), nullptr);
    EXPECT_EQ(error, std::string("p.json: ") + GetParam().error);
}

// Places count from 0, so tags[1] is the second tag. Layer number 32 is the first one past the
// range, and a scene's index must equal its position, which is why a lone scene with index 1 is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Table, ProjectErrors,
    ::testing::Values(
        BadProject{"{",
                   "line 1, column 2: malformed JSON: syntax error while parsing object key - "
                   "unexpected end of input; expected string literal"},
        BadProject{R"({"scenes": [], "tags": ["Untagged"]})",
                   "expected an object with exactly \"scenes\", \"tags\" and \"layers\""},
        BadProject{R"({"scenes": [], "tags": ["Player"], "layers": []})",
                   "tags: the default tag \"Untagged\" is missing"},
        BadProject{R"({"scenes": [], "tags": ["Untagged", "Untagged"], "layers": []})",
                   "tags[1]: the tag \"Untagged\" is listed twice"},
        BadProject{
            R"({"scenes": [], "tags": ["Untagged"], "layers": [{"number": 32, "name": "X"}]})",
            "layers[0]: the layer number must be a whole number from 0 to 31"},
        BadProject{
            R"({"scenes": [], "tags": ["Untagged"], "layers": [{"number": 1, "name": "X"}, {"number": 1, "name": "Y"}]})",
            "layers[1]: layer 1 is named twice"},
        BadProject{
            R"({"scenes": [], "tags": ["Untagged"], "layers": [{"number": 1, "name": "X"}, {"number": 2, "name": "X"}]})",
            "layers[1]: the layer name \"X\" is used twice"},
        BadProject{
            R"({"scenes": [{"index": 1, "name": "A", "file": "a.json"}], "tags": ["Untagged"], "layers": []})",
            "scenes[0]: the index must be 0"},
        BadProject{
            R"({"scenes": [{"index": 0, "name": "A", "file": "a.json"}, {"index": 1, "name": "A", "file": "b.json"}], "tags": ["Untagged"], "layers": []})",
            "scenes[1]: the scene name \"A\" is used twice"}));

}  // namespace
}  // namespace iw
