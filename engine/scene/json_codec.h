// JSON values of reflected fields, read from parsed documents and written as nlohmann-json
// trees through FieldVisitor. Internal to engine/scene: only its .cpp files include this, so
// no other module sees the JSON libraries.
#pragma once

#include "engine/core/reflection.h"

#include "engine/scene/json_parse.h"

#include <string>
#include <string_view>

namespace iw::json {

// What is written. Keys keep the order they were written in, so saved files read name first.
using Json = nlohmann::ordered_json;

std::string dump(const Json& value);

// "a string", "an array", ... for messages about values of the wrong kind.
std::string kindOf(const Json& value);
std::string kindOf(Value value);

// A value as nlohmann-json would write it, for messages.
std::string dumpOf(Value value);

// Reading meets references and assets, which only the caller can place.
class ReadSink {
public:
    virtual ~ReadSink() = default;
    // Each returns an error text, or an empty string when the value is taken. `field` is the
    // place inside the field being read ("targets[2]").
    virtual std::string reference(RefBase& ref, const RefTarget& target, const std::string& path,
                                  const std::string& field) = 0;
    virtual std::string asset(AssetRefBase& asset, const std::string& path) = 0;
};

// Reads one field of `owner`; the error names the place inside the field ("field speeds[2]: ...").
std::string readField(void* owner, const FieldInfo& field, Value value, ReadSink& sink);
// Reads an object of fields; a key that names no field is an error, a missing one keeps its
// default. `place` prefixes the field names in messages.
std::string readFields(void* owner, const std::vector<FieldInfo>& fields, Value object,
                       ReadSink& sink, const std::string& place = "");

class WriteSink {
public:
    virtual ~WriteSink() = default;
    // The text a reference is written as (null when it is empty), or an error.
    virtual Json reference(const RefBase& ref, const RefTarget& target, std::string& error) = 0;
};

Json writeField(void* owner, const FieldInfo& field, WriteSink& sink, std::string& error);
Json writeFields(void* owner, const std::vector<FieldInfo>& fields, WriteSink& sink,
                 std::string& error);

// Numbers as files show them: a float by its shortest text, a rotation as Euler degrees
// rounded to hundredths so that a save of a load writes the same text again.
Json number(float v);
Json euler(Quat q);
// Vectors of 2, 3 or 4 numbers; false with an error when the value is not one.
bool readNumbers(Value value, float* out, size_t count, std::string& error);

}  // namespace iw::json
