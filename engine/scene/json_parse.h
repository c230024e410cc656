// Reading JSON text, for the engine's few files that see the JSON libraries (the scene files'
// codec, the animation assets): into a read-only simdjson document, or into a nlohmann-json
// tree (the project table, and what is saved). A document is parsed by simdjson, several times
// faster on the game's large scene and clip files; text it refuses, or whose reading could
// differ in any detail, goes through nlohmann-json first, so that every value and every
// message is the one nlohmann-json gives.
#pragma once

#include "engine/core/assert.h"

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <span>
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
    friend bool parse(const std::string& text, Document& out, std::string& error);
    std::unique_ptr<simdjson::dom::parser> parser;
    Value top;
};

// Parses a whole text; on failure `error` gives "line L, column C: what". A text with room
// for the parser's padding after it (as readTextFile reads one) is read where it is, not copied.
bool parse(const std::string& text, Document& out, std::string& error);
bool parse(std::string_view text, nlohmann::ordered_json& out, std::string& error);

// The members of an object and the values of an array, which it must be; a scalar's
// value (zero for another kind).
inline simdjson::dom::object membersOf(Value v) {
    simdjson::dom::object out;
    bool wrong = bool(v.get(out));
    IW_ASSERT(!wrong, "the members of a JSON value that is no object");
    return out;
}
inline simdjson::dom::array itemsOf(Value v) {
    simdjson::dom::array out;
    bool wrong = bool(v.get(out));
    IW_ASSERT(!wrong, "the items of a JSON value that is no array");
    return out;
}
template <class T>
T as(Value v) {
    T out{};
    if (v.get(out)) return T{};
    return out;
}

// The value of `key` in an object; the last one when the key is written twice, as
// nlohmann-json keeps it. False when there is none or `object` is no object.
bool find(Value object, std::string_view key, Value& out);
bool has(Value object, std::string_view key);
// find for several keys in one pass over the object, which an object read for many keys
// would otherwise cost once per key.
struct Wanted {
    std::string_view key;
    Value value{};
    bool found = false;
};
void findEach(Value object, std::span<Wanted> wanted);
// The text of a string value, which must be one.
std::string_view textOf(Value string);
// The number of values in an array or of keys in an object.
size_t sizeOf(Value list);
// The values of an array, in order, to be reached by index.
std::vector<Value> elementsOf(Value array);

}  // namespace iw::json
