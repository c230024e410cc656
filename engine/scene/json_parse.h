// Reading JSON text into nlohmann-json trees, for the engine's few files that see the JSON
// library (the scene files' codec, the animation assets). Valid text is parsed by simdjson,
// which is several times faster on the game's large scene and clip files; text it refuses,
// or whose reading could differ in any detail, goes through nlohmann-json itself, so that
// every tree and every message is the one nlohmann-json gives.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace iw::json {

// Documents nested deeper than maxDepth arrays and objects are refused.
constexpr int maxDepth = 256;

// Parses a whole text; on failure `error` gives "line L, column C: what".
bool parse(std::string_view text, nlohmann::ordered_json& out, std::string& error);
bool parse(std::string_view text, nlohmann::json& out, std::string& error);

// The same with nlohmann-json alone: what parse() must match.
bool parseReference(std::string_view text, nlohmann::ordered_json& out, std::string& error);

}  // namespace iw::json
