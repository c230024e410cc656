#include "engine/scene/json_parse.h"

#include "engine/scene/asset_path.h"

#include <simdjson.h>

#include <algorithm>

namespace iw::json {

namespace {

std::string lineAndColumn(std::string_view text, size_t end) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < end && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The parser recurses once per level and a hostile file would overflow the stack, so the
// nesting is measured first; brackets inside strings do not count.
bool withinDepth(std::string_view text, std::string& error) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == ']' || c == '}') --depth;
        else if ((c == '[' || c == '{') && ++depth > maxDepth) {
            error = lineAndColumn(text, i) + ": nested deeper than " +
                    std::to_string(maxDepth) + " levels";
            return false;
        }
    }
    return true;
}

bool referenceParse(std::string_view text, nlohmann::ordered_json& out, std::string& error) {
    try {
        out = nlohmann::ordered_json::parse(text.begin(), text.end());
        return true;
    } catch (const nlohmann::ordered_json::parse_error& e) {
        size_t end = std::min<size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
        std::string what = e.what();
        size_t at = what.find("column ");
        at = at == std::string::npos ? std::string::npos : what.find(": ", at);
        error = lineAndColumn(text, end) + ": malformed JSON: " +
                (at == std::string::npos ? what : what.substr(at + 2));
        return false;
    } catch (const nlohmann::ordered_json::exception& e) {
        // A number too large for a double ("1e400") is reported without its place.
        std::string what = e.what();
        size_t at = what.find("] ");
        error = "malformed JSON: " + (at == std::string::npos ? what : what.substr(at + 2));
        return false;
    }
}

// Text whose values simdjson could read differently from nlohmann-json: "\u" escapes (lone
// surrogates).
bool hasEscapes(std::string_view text) { return text.find("\\u") != std::string_view::npos; }

// simdjson refuses nesting beyond maxDepth itself, and what it refuses is read again by the
// reference path for its message.
// A text with the parser's padding spare after it is read in place, any other is copied.
static_assert(textReadSlack >= simdjson::SIMDJSON_PADDING, "texts read whole are read in place");
bool simdjsonParse(const std::string& text, simdjson::dom::parser& parser, simdjson::dom::element& root) {
    return !parser.allocate(text.size(), maxDepth) && !parser.parse(text).get(root);
}

}  // namespace

Document::Document() : parser(std::make_unique<simdjson::dom::parser>()) {}

// What nlohmann-json alone reads (a byte order mark, integers past 64 bits) is written out
// again by it, in a form simdjson reads as the same values.
bool parse(const std::string& text, Document& out, std::string& error) {
    if (!hasEscapes(text) && simdjsonParse(text, *out.parser, out.top)) return true;
    nlohmann::ordered_json tree;
    if (!withinDepth(text, error) || !referenceParse(text, tree, error)) return false;
    std::string again = tree.dump();
    if (simdjsonParse(again, *out.parser, out.top)) return true;
    error = "malformed JSON: the text cannot be read again as it was understood";
    return false;
}

bool find(Value object, std::string_view key, Value& out) {
    if (!object.is_object()) return false;
    bool found = false;
    for (simdjson::dom::key_value_pair member : json::membersOf(object)) {
        if (member.key == key) {
            out = member.value;
            found = true;
        }
    }
    return found;
}

void findEach(Value object, std::span<Wanted> wanted) {
    if (!object.is_object()) return;
    for (simdjson::dom::key_value_pair member : json::membersOf(object)) {
        for (Wanted& w : wanted) {
            if (member.key != w.key) continue;
            w.value = member.value;
            w.found = true;
        }
    }
}

bool has(Value object, std::string_view key) {
    Value ignored;
    return find(object, key, ignored);
}

std::string_view textOf(Value string) { return json::as<std::string_view>(string); }

size_t sizeOf(Value list) {
    if (list.is_array()) return json::itemsOf(list).size();
    if (list.is_object()) return json::membersOf(list).size();
    return 0;
}

std::vector<Value> elementsOf(Value array) {
    std::vector<Value> out;
    if (!array.is_array()) return out;
    simdjson::dom::array list = json::itemsOf(array);
    out.reserve(list.size());
    for (Value v : list) out.push_back(v);
    return out;
}

bool parse(std::string_view text, nlohmann::ordered_json& out, std::string& error) {
    if (!withinDepth(text, error)) return false;
    return referenceParse(text, out, error);
}

}  // namespace iw::json
