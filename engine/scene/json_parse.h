// Reading JSON text, for the engine's few files that see the JSON libraries (the scene files'
// codec, the animation assets): into a read-only simdjson document, or into a nlohmann-json
// tree. Valid text is parsed by simdjson, several times faster on the game's large scene and
// clip files; text it refuses, or whose reading could differ in any detail, goes through
// nlohmann-json itself, so that every value and every message is the one nlohmann-json gives.
#pragma once

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <string>
#include <string_view>

namespace iw::json {

// Documents nested deeper than maxDepth arrays and objects are refused.
constexpr int maxDepth = 256;

// A value of a parsed document: a small handle, valid while its document lives.
using Value = simdjson::dom::element;

// A parsed text. Its values stay where they are as long as it lives, moved or not.
class Document {
public:
    Document();
    Value root() const { return top; }

private:
    friend bool parse(std::string_view text, Document& out, std::string& error);
    std::unique_ptr<simdjson::dom::parser> parser;
    Value top;
};

// Parses a whole text; on failure `error` gives "line L, column C: what".
bool parse(std::string_view text, Document& out, std::string& error);
bool parse(std::string_view text, nlohmann::ordered_json& out, std::string& error);
bool parse(std::string_view text, nlohmann::json& out, std::string& error);

// The same with nlohmann-json alone: what parse() must match.
bool parseReference(std::string_view text, nlohmann::ordered_json& out, std::string& error);

}  // namespace iw::json
