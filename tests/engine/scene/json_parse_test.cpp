#include "engine/scene/json_codec.h"
#include "engine/scene/json_parse.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace iw {
namespace {

using Json = nlohmann::ordered_json;

// A document's value reads as the tree: the same kinds and numbers, and for an object the
// same keys, each finding the value the tree keeps (the last, for a key written twice).
void expectReadsAs(json::Value v, const Json& tree, const std::string& where) {
    ASSERT_EQ(json::kindOf(v), json::kindOf(tree)) << where;
    if (tree.is_object()) {
        std::set<std::string> keys;
        for (auto member : json::membersOf(v)) keys.insert(std::string(member.key));
        ASSERT_EQ(keys.size(), tree.size()) << where;
        for (const auto& [key, value] : tree.items()) {
            json::Value found;
            ASSERT_TRUE(json::find(v, key, found)) << where << "/" << key;
            expectReadsAs(found, value, where + "/" + key);
        }
    } else if (tree.is_array()) {
        std::vector<json::Value> items = json::elementsOf(v);
        ASSERT_EQ(items.size(), tree.size()) << where;
        for (size_t i = 0; i < items.size(); ++i)
            expectReadsAs(items[i], tree[i], where + "/" + std::to_string(i));
    } else if (tree.is_number()) {
        EXPECT_EQ(json::dumpOf(v), tree.dump()) << where;
    } else if (tree.is_string()) {
        EXPECT_EQ(json::textOf(v), tree.get<std::string>()) << where;
    } else if (tree.is_boolean()) {
        EXPECT_EQ(json::as<bool>(v), tree.get<bool>()) << where;
    }
}

// A document takes the texts nlohmann-json takes, reads them as its trees and gives its messages.
void expectAsReference(const std::string& text, const std::string& name) {
    Json tree;
    json::Document doc;
    std::string treeError, docError;
    bool treeOk = json::parse(text, tree, treeError);
    ASSERT_EQ(json::parse(text, doc, docError), treeOk) << name << ": " << docError << treeError;
    EXPECT_EQ(docError, treeError) << name;
    if (treeOk) expectReadsAs(doc.root(), tree, name);
}

std::string nested(int depth) {
    return std::string(size_t(depth), '[') + std::string(size_t(depth), ']');
}

TEST(JsonParse, ReadsEveryTextAsNlohmannJsonDoes) {
    const std::string cases[] = {
        // Values of every kind, and the numbers whose kind nlohmann-json decides.
        R"({"a": 1, "b": -2, "c": 1.5, "d": true, "e": null, "f": "x", "g": [], "h": {}})",
        R"([0, -0, 0.0, -0.0, -0.5, 1e-05, 1E+2, 2e0, -1e-0, 9223372036854775807])",
        R"([9223372036854775808, 18446744073709551615, 18446744073709551616, -9223372036854775809])",
        R"([1e400, -1e400, 1e-400, 0.1, 3.4028234663852886e38, 5e-324])",
        "7", "\"text\"", " \t\r\n[1]\n",
        // Keys: their order, a key written twice, empty and escaped keys.
        R"({"z": 1, "a": 2, "m": {"y": 1, "b": 2}})",
        R"({"k": 1, "j": 2, "k": 3})", R"({"": 1, "a\"b": 2, "a\\b": 3})",
        // Strings: escapes, surrogate pairs and lone halves, UTF-8 good and bad, raw controls.
        R"(["\n\t\"\\\/\b\f\r", "\u00e9", "\ud83d\ude00", "\u0000"])", R"(["\ud800"])",
        R"(["\udc00"])", "[\"\xc3\xa9\"]", "[\"\xff\"]", "[\"\xc0\x80\"]", "[\"\xed\xa0\x80\"]",
        "[\"a\tb\"]", "[\"a\nb\"]", "[\"a\x01\"]", "[\"\\x\"]",
        // What neither takes: trailing commas, bad numbers and words, comments, leftovers.
        "[1,]", "{\"a\": 1,}", "{,}", "[01]", "[1.]", "[.5]", "[+1]", "[-]", "[1e]", "[NaN]",
        "[Infinity]", "['a']", "[tru]", "[nul]", "[1] // note", "/* a */ [1]", "{} x", "[1] [2]",
        "", "   ", "{\"a\" 1}", "{\"a\": }", "[", "{\"a\": [}", "\xef\xbb\xbf[1]", std::string("[1]\0[2]", 7),
        // Nesting at the limit and past it, also inside strings.
        nested(json::maxDepth), nested(json::maxDepth + 1), "[\"" + nested(400) + "\"]",
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        expectAsReference(cases[i], "case " + std::to_string(i) + " " + cases[i].substr(0, 40));
}

// Text that simdjson alone would refuse or read otherwise (a byte order mark, integers past
// 64 bits, escapes, a key written twice) reads as nlohmann-json reads it.
TEST(JsonParse, ADocumentReadsAsNlohmannJsonReadsTheText) {
    const std::string cases[] = {
        R"({"a": [1, -2, 2.5, true, null, "x"], "b": {"c": {}}})",
        "\xef\xbb\xbf{\"a\": 1}",
        "[18446744073709551616, -9223372036854775809, 1e2, -0, 0]",
        R"({"k": "\u00e9\ud83d\ude00\n", "j": "\u0000"})",
        R"({"k": 1, "j": 2, "k": {"z": 3}})",
        R"(["\udc00"])", "[1,]", "[1e400]", nested(json::maxDepth + 1),
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string name = "case " + std::to_string(i);
        Json tree;
        json::Document doc;
        std::string treeError, docError;
        bool treeOk = json::parse(cases[i], tree, treeError);
        ASSERT_EQ(json::parse(cases[i], doc, docError), treeOk) << name << ": " << docError;
        EXPECT_EQ(docError, treeError) << name;
        if (treeOk) expectReadsAs(doc.root(), tree, name);
    }
}

TEST(JsonParse, NestingPastTheLimitIsRefusedWithItsPlace) {
    Json doc;
    std::string error;
    EXPECT_TRUE(json::parse(nested(json::maxDepth), doc, error)) << error;
    EXPECT_FALSE(json::parse("\n " + nested(json::maxDepth + 1), doc, error));
    EXPECT_EQ(error, "line 2, column 258: nested deeper than 256 levels");
}

TEST(JsonParse, ReadsEveryAssetOfTheGameAsNlohmannJsonDoes) {
    const char* assets = std::getenv("IW_ASSETS");
    ASSERT_NE(assets, nullptr) << "run through ctest, which sets IW_ASSETS";
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(assets)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        expectAsReference(text.str(), entry.path().string());
        ++files;
    }
    EXPECT_GT(files, 50u);
}

}  // namespace
}  // namespace iw
