/*
 * Carries described fields between C++ objects and JSON, and lays JSON out as text. Reading goes
 * through the members of a parsed object: readFields finds the field of each key and lets it visit
 * a Reader, which checks the value's kind and stores it; a nested record calls readFields again
 * with a longer place. Writing runs over the fields instead, each visiting a Writer. References,
 * and assets when reading, are left to the sink. Reading stops at the first error, while writing
 * goes on and reports through the caller's string.
 */
#include "engine/scene/json_codec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace iw::json {

namespace {

// Two-space indents, but arrays of plain values on one line: vectors read as "[1.0, 2.0, 3.0]".
void dumpInto(const Json& v, size_t indent, std::string& out) {
    const std::string pad(indent + 2, ' ');
    if (v.is_object() && !v.empty()) {
        out += "{\n";
        size_t i = 0;
        for (const auto& [key, value] : v.items()) {
            out += pad + Json(key).dump() + ": ";
            dumpInto(value, indent + 2, out);
            out += ++i < v.size() ? ",\n" : "\n";
        }
        out += std::string(indent, ' ') + "}";
    } else if (v.is_array() && !v.empty()) {
        // One array or object inside is enough to break the lines: [[1, 2], [3, 4]] puts each pair
        // on its own line, and each pair stays whole.
        bool flat =
            std::none_of(v.begin(), v.end(), [](const Json& e) { return e.is_structured(); });
        out += flat ? "[" : "[\n";
        for (size_t i = 0; i < v.size(); ++i) {
            if (!flat) out += pad;
            dumpInto(v[i], indent + 2, out);
            if (i + 1 < v.size()) out += flat ? ", " : ",\n";
        }
        out += flat ? "]" : "\n" + std::string(indent, ' ') + "]";
    } else {
        out += v.dump();
    }
}

}  // namespace

std::string dump(const Json& value) {
    std::string out;
    dumpInto(value, 0, out);
    return out + "\n";
}

std::string kindOf(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return "an array";
    case Json::value_t::string: return "a string";
    case Json::value_t::boolean: return "true or false";
    case Json::value_t::number_float: return "a number with a fraction";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "a whole number";
    default: return "an unreadable value";
    }
}

std::string kindOf(Value value) {
    using Type = simdjson::dom::element_type;
    switch (value.type()) {
    case Type::NULL_VALUE: return "null";
    case Type::OBJECT: return "an object";
    case Type::ARRAY: return "an array";
    case Type::STRING: return "a string";
    case Type::BOOL: return "true or false";
    case Type::DOUBLE: return "a number with a fraction";
    case Type::INT64:
    case Type::UINT64: return "a whole number";
    }
    return "an unreadable value";
}

std::string dumpOf(Value value) {
    using Type = simdjson::dom::element_type;
    switch (value.type()) {
    case Type::INT64: return Json(json::as<int64_t>(value)).dump();
    case Type::UINT64: return Json(json::as<uint64_t>(value)).dump();
    case Type::DOUBLE: return Json(json::as<double>(value)).dump();
    default: return simdjson::minify(value);
    }
}

namespace {

std::string expected(const char* what, Value got) {
    return std::string("expected ") + what + ", got " + kindOf(got);
}

bool toFloat(Value v, float& out, std::string& error) {
    // get_double takes whole numbers too, converted as a double would hold them.
    double d = 0;
    if (v.get_double().get(d)) {
        error = expected("a number", v);
        return false;
    }
    // The range is checked before narrowing, since converting a double beyond the float range is
    // undefined. 1e39 is refused; 16777217 passes and is rounded to 16777216.
    if (!std::isfinite(d) || std::abs(d) > double(std::numeric_limits<float>::max())) {
        error = "the number " + dumpOf(v) + " is out of range";
        return false;
    }
    out = float(d);
    return true;
}

bool toInt(Value v, int& out, std::string& error) {
    // This goes by how the number is written, not by its value: 2 is accepted, 2.0 is refused as a
    // number with a fraction. 3000000000 is whole but too large for an int, so it gets the range
    // message below.
    if (!v.is_int64() && !v.is_uint64()) {
        error = expected("a whole number", v);
        return false;
    }
    // Whole numbers past 63 bits are the unsigned ones, which never fit.
    bool fits = v.is_int64() && json::as<int64_t>(v) >= std::numeric_limits<int>::min() &&
                json::as<int64_t>(v) <= std::numeric_limits<int>::max();
    if (!fits) {
        error = "the number " + dumpOf(v) + " is out of range";
        return false;
    }
    out = int(json::as<int64_t>(v));
    return true;
}

// Reads one JSON value into the field that visits it. prefix and name are views, so a Reader must
// not outlive the strings it was given.
class Reader : public FieldVisitor {
public:
    // The place of the value is `prefix` + `name` and an index once inside lists
    // ("stats.gears[2]"), made into one text only for a message or a reference.
    Reader(ReadSink& sink, Value value, std::string_view prefix, std::string_view name)
        : sink(sink), value(value), prefix(prefix), name(name) {}

    std::string error;

    void visit(bool& v) override {
        if (value.is_bool()) {
            v = json::as<bool>(value);
        } else {
            fail(expected("true or false", value));
        }
    }
    void visit(int& v) override { check(toInt(value, v, problem)); }
    void visit(float& v) override { check(toFloat(value, v, problem)); }
    void visit(std::string& v) override {
        if (value.is_string()) {
            v = textOf(value);
        } else {
            fail(expected("a string", value));
        }
    }
    void visit(Vec2& v) override { vector(v); }
    void visit(Vec3& v) override { vector(v); }
    void visit(Vec4& v) override { vector(v); }
    void visit(Quat& v) override {
        Vec3 degrees;
        // The file holds three angles in degrees, not the quaternion's four numbers; euler writes
        // the same form.
        if (check(readNumbers(value, &degrees[0], 3, problem))) v = fromEuler(degrees);
    }
    void visit(Color& v) override {
        float c[4] = {1, 1, 1, 1};
        // Three numbers leave alpha at 1. Other sizes are checked against four, so [1, 0] is
        // reported as 2 values where 4 numbers were expected.
        size_t n = value.is_array() && sizeOf(value) == 3 ? 3 : 4;
        if (check(readNumbers(value, c, n, problem))) v = {c[0], c[1], c[2], c[3]};
    }
    void visitEnum(int& v, const EnumInfo& info) override {
        if (!value.is_string()) return fail(expected("a name", value));
        std::string_view name = textOf(value);
        // An enum is stored as its position in names: with names a, b, c the text "b" gives 1. The
        // match is exact, case included.
        for (size_t i = 0; i < info.names.size(); ++i) {
            if (name == info.names[i]) {
                v = int(i);
                return;
            }
        }
        std::string names;
        for (const char* n : info.names) names += std::string(names.empty() ? "" : ", ") + n;
        fail("\"" + std::string(name) + "\" is none of " + names);
    }
    void visitRef(RefBase& ref, const RefTarget& target) override {
        if (value.is_null()) {
            ref.reset();
        } else if (value.is_string()) {
            // The sink answers with its error text, and fail ignores an empty one, so success
            // needs no test here.
            fail(sink.reference(ref, target, std::string(textOf(value)), place()));
        } else {
            fail(expected("a path or null", value));
        }
    }
    void visitAsset(AssetRefBase& asset) override {
        if (value.is_null()) {
            asset.path.clear();
            asset.setShared(nullptr);
        } else if (value.is_string()) {
            fail(sink.asset(asset, std::string(textOf(value))));
        } else {
            fail(expected("an asset path or null", value));
        }
    }
    void visitList(ListAccess& list) override {
        if (!value.is_array()) return fail(expected("an array", value));
        // One Reader serves all the elements, so value and index are switched for each and put
        // back at the end. Inside element 2 of an outer list index is "[2]" and outer is 3; the
        // inner list makes it "[2][0]", and cutting to 3 restores "[2]".
        Value whole = value;
        size_t outer = index.size();
        simdjson::dom::array items = json::itemsOf(whole);
        list.resize(items.size());
        size_t i = 0;
        for (Value item : items) {
            // After an error the list keeps its new size and the elements already read.
            if (!error.empty()) break;
            value = item;
            index.resize(outer);
            index.append("[").append(std::to_string(i)).append("]");
            list.visitElement(i++, *this);
        }
        value = whole;
        index.resize(outer);
    }
    void visitRecord(void* record, const RecordInfo& info) override {
        if (!value.is_object()) return fail(expected("an object", value));
        std::string e = readFields(record, info.fields, value, sink, place() + ".");
        // Nested errors already carry their full place, such as "stats.gears[2]"; fail would put
        // this place in front again.
        if (!e.empty() && error.empty()) error = e;
    }

private:
    template <class V>
    void vector(V& v) {
        // readNumbers may fill some components before one fails, so v is set only once all are
        // read.
        V read;
        if (check(readNumbers(value, &read[0], size_t(V::length()), problem))) v = read;
    }
    bool check(bool ok) {
        if (!ok) fail(problem);
        return ok;
    }
    void fail(const std::string& what) {
        if (!what.empty() && error.empty()) error = "field " + place() + ": " + what;
    }
    std::string place() const { return std::string(prefix).append(name).append(index); }

    ReadSink& sink;
    Value value;
    std::string_view prefix, name;
    std::string index;  // "[2]" inside a list, "[2][0]" inside a list of lists
    std::string problem;
};

// Turns one field into JSON. Each visit replaces out, so the result must be taken before the next
// visit.
class Writer : public FieldVisitor {
public:
    Writer(WriteSink& sink, std::string& error) : sink(sink), error(error) {}
    Json out;

    void visit(bool& v) override { out = v; }
    void visit(int& v) override { out = v; }
    void visit(float& v) override { out = number(v); }
    void visit(std::string& v) override { out = v; }
    void visit(Vec2& v) override { vector(v); }
    void visit(Vec3& v) override { vector(v); }
    void visit(Vec4& v) override { vector(v); }
    void visit(Quat& v) override { out = euler(v); }
    void visit(Color& v) override {
        out = Json::array({number(v.r), number(v.g), number(v.b), number(v.a)});
    }
    void visitEnum(int& v, const EnumInfo& info) override {
        if (v >= 0 && size_t(v) < info.names.size()) {
            out = info.names[size_t(v)];
        } else {
            // The null only fills the gap: the caller must look at error before using the result.
            // An earlier error is kept.
            if (error.empty()) error = "the enum value " + std::to_string(v) + " has no name";
            out = nullptr;
        }
    }
    void visitRef(RefBase& ref, const RefTarget& target) override {
        out = sink.reference(ref, target, error);
    }
    void visitAsset(AssetRefBase& asset) override {
        out = asset.path.empty() ? Json(nullptr) : Json(asset.path);
    }
    void visitList(ListAccess& list) override {
        Json items = Json::array();
        for (size_t i = 0; i < list.size(); ++i) {
            list.visitElement(i, *this);
            // The element is moved away before the next visit overwrites out. items is local, so
            // lists of lists can share out at each depth.
            items.push_back(std::move(out));
        }
        out = std::move(items);
    }
    void visitRecord(void* record, const RecordInfo& info) override {
        out = writeFields(record, info.fields, sink, error);
    }

private:
    template <class V>
    void vector(const V& v) {
        out = Json::array();
        for (int i = 0; i < V::length(); ++i) out.push_back(number(v[i]));
    }

    WriteSink& sink;
    std::string& error;
};

}  // namespace

// out needs room for count floats. When a later value fails, those before it are already written,
// so a caller that must keep its old value reads into a temporary.
bool readNumbers(Value value, float* out, size_t count, std::string& error) {
    size_t size = value.is_array() ? sizeOf(value) : 0;
    if (!value.is_array() || size != count) {
        error = "expected an array of " + std::to_string(count) + " numbers, got " +
                (value.is_array() ? std::to_string(size) + " values" : kindOf(value));
        return false;
    }
    size_t i = 0;
    for (Value v : json::itemsOf(value))
        if (!toFloat(v, out[i++], error)) return false;
    return true;
}

namespace {

std::string readAt(void* owner, const FieldInfo& field, Value value, ReadSink& sink,
                   std::string_view prefix, std::string_view name) {
    Reader reader(sink, value, prefix, name);
    field.visit(owner, reader);
    return reader.error;
}

}  // namespace

std::string readField(void* owner, const FieldInfo& field, Value value, ReadSink& sink) {
    return readAt(owner, field, value, sink, "", field.name);
}

// The JSON members drive the reading, not the fields: a field without a member keeps the value it
// had in owner. place is empty at the top and ends in a dot inside a record, as in "stats.".
// Fields read before an error stay written.
std::string readFields(void* owner, const std::vector<FieldInfo>& fields, Value object,
                       ReadSink& sink, const std::string& place) {
    if (!object.is_object()) return "fields: " + expected("an object", object);
    for (simdjson::dom::key_value_pair member : json::membersOf(object)) {
        const FieldInfo* field = nullptr;
        for (const auto& f : fields)
            if (f.name == member.key) field = &f;
        if (!field) return "field " + place + std::string(member.key) + ": no such field";
        std::string error = readAt(owner, *field, member.value, sink, place, member.key);
        if (!error.empty()) return error;
    }
    return "";
}

Json writeField(void* owner, const FieldInfo& field, WriteSink& sink, std::string& error) {
    Writer writer(sink, error);
    field.visit(owner, writer);
    return std::move(writer.out);
}

Json writeFields(void* owner, const std::vector<FieldInfo>& fields, WriteSink& sink,
                 std::string& error) {
    Json out = Json::object();
    // Fields at their default values are written too, and an error in one does not stop the rest.
    for (const auto& f : fields) out[f.name] = writeField(owner, f, sink, error);
    return out;
}

// Widened directly, 0.1f would be written as 0.10000000149011612. Its shortest text is "0.1",
// which read as a double gives 0.1 and narrows to the same float again.
Json number(float v) {
    char text[32];
    auto written = std::to_chars(text, text + sizeof text, v);
    double shortest = 0;
    std::from_chars(text, written.ptr, shortest);
    return shortest;
}

Json euler(Quat q) {
    Vec3 e = toEuler(q);
    Json out = Json::array();
    for (int i = 0; i < 3; ++i) {
        // Two decimals drop the small noise of the conversion from a quaternion. Rounding can
        // reach a full turn: 359.997 becomes 360, and the next step makes it 0.
        double r = std::round(double(e[i]) * 100.0) / 100.0;
        if (r >= 360.0) r -= 360.0;
        // Minus zero equals 0, so -0.001, rounded to -0.0, is written as 0.0.
        out.push_back(r == 0 ? 0.0 : r);
    }
    return out;
}

}  // namespace iw::json
