// Reads skeletons, clip sets and controllers from their JSON files: the one file of the
// animation module that sees the JSON library. Every message names the place that is wrong.
#include "engine/anim/animator_controller.h"
#include "engine/anim/skeleton.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/asset_store.h"
#include "engine/scene/json_parse.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace iw {

namespace {

// The few questions the readers ask of a JSON value, asked of a parsed document.
class Json {
public:
    // Wraps a view into the parsed document and copies nothing, so a Json must not outlive the
    // document it came from. What the readers keep is copied out as strings and numbers.
    explicit Json(json::Value v) : v(v) {}
    json::Value value() const { return v; }

    bool is_object() const { return v.is_object(); }
    bool is_array() const { return v.is_array(); }
    bool is_null() const { return v.is_null(); }
    bool is_boolean() const { return v.is_bool(); }
    bool is_string() const { return v.is_string(); }
    bool is_number() const { return v.is_number(); }
    // The parser keeps 2 as an integer and 2.0 as a double, so this is false for 2.0 even though
    // the value is whole.
    bool is_number_integer() const { return v.is_int64() || v.is_uint64(); }
    size_t size() const { return json::sizeOf(v); }
    std::vector<Json> elements() const {
        std::vector<Json> out;
        for (json::Value e : json::elementsOf(v)) out.emplace_back(e);
        return out;
    }
    // The members of an object, in the file's order.
    std::vector<std::pair<std::string, Json>> members() const {
        std::vector<std::pair<std::string, Json>> out;
        for (simdjson::dom::key_value_pair m : json::membersOf(v))
            out.emplace_back(std::string(m.key), Json(m.value));
        return out;
    }
    bool contains(const char* key) const { return json::has(v, key); }
    // A key known to be there.
    Json at(const char* key) const {
        // For keys the caller has already tested with contains(); a missing key here is an error
        // in the code and not in the file, hence an assertion instead of a Failure.
        json::Value out;
        bool found = json::find(v, key, out);
        IW_ASSERT(found, "a JSON key read before it is checked");
        return Json(out);
    }
    std::optional<Json> find(const char* key) const {
        json::Value out;
        if (!json::find(v, key, out)) return std::nullopt;
        return Json(out);
    }

    template <class T>
    T get() const {
        // The parser stores a number as a double, a signed or an unsigned integer, and each kind
        // is read as itself before the cast to T. A double cast to int loses its fraction, so
        // callers that want an int ask is_number_integer() first. Nothing here reports a wrong
        // kind; the callers check that.
        if constexpr (std::is_same_v<T, std::string>) {
            return std::string(json::textOf(v));
        } else if constexpr (std::is_same_v<T, bool>) {
            return json::as<bool>(v);
        } else if (v.is_double()) {
            return T(json::as<double>(v));
        } else if (v.is_int64()) {
            return T(json::as<int64_t>(v));
        } else {
            return T(json::as<uint64_t>(v));
        }
    }

private:
    json::Value v;
};

// What the readers throw for bad content. It stays inside this module: readFile() turns it into
// the loader's error text, and keys() catches it once to add the number of the key.
struct Failure {
    std::string text;
};

// Being noreturn lets a function end in a call to it without a return value, as argument() does,
// and lets the readers go on after a check as if it had passed.
[[noreturn]] void fail(std::string text) { throw Failure{std::move(text)}; }

// Refuses misspelled keys, which would otherwise look like missing ones and silently take their
// default. It also checks that the value is an object at all.
void onlyKeys(const Json& j, std::initializer_list<std::string_view> keys,
              const std::string& place) {
    if (!j.is_object()) fail(place + ": expected an object");
    for (simdjson::dom::key_value_pair m : json::membersOf(j.value()))
        if (std::find(keys.begin(), keys.end(), m.key) == keys.end())
            fail(str(place, ": unknown key \"", m.key, "\""));
}

// A key set to null counts as missing, so "exitTime": null reads the same as no exit time. The
// readers of optional values and required() build on this rule.
std::optional<Json> optional(const Json& j, const char* key) {
    std::optional<Json> v = j.find(key);
    if (v && v->is_null()) return std::nullopt;
    return v;
}

Json required(const Json& j, const char* key, const std::string& place) {
    std::optional<Json> v = optional(j, key);
    if (!v) fail(str(place, ": \"", key, "\" is missing"));
    return *v;
}

float number(const Json& j, const std::string& place) {
    // One look at the value for its kind and number: a clip set holds thousands.
    double d = 0;
    // get_double also accepts integers, so 1 and 1.0 are both fine here; a non-zero error code
    // means the value is no number.
    if (j.value().get_double().get(d)) fail(place + ": expected a number");
    float v = float(d);
    // The test comes after the narrowing to float on purpose: 1e39 is a finite double but becomes
    // infinite as a float, and is refused here.
    if (!std::isfinite(v)) fail(place + ": the number is not finite");
    return v;
}

// The keyed readers spell out the key's place only for a value that is wrong: a file holds
// thousands of good ones.
float number(const Json& j, const char* key, float fallback, const std::string& place) {
    std::optional<Json> v = optional(j, key);
    if (!v) return fallback;
    if (v->is_number() && std::isfinite(v->get<float>())) return v->get<float>();
    // Reached only with a value that the line above turned down, so this call is certain to throw;
    // it is made for its message, with the key's place added.
    return number(*v, str(place, ", \"", key, "\""));
}

std::string text(const Json& j, const std::string& place) {
    if (!j.is_string()) fail(place + ": expected a string");
    return j.get<std::string>();
}

std::string text(const Json& j, const char* key, const std::string& place) {
    Json v = required(j, key, place);
    if (v.is_string()) return v.get<std::string>();
    return text(v, str(place, ", \"", key, "\""));
}

bool flag(const Json& j, const char* key, bool fallback, const std::string& place) {
    std::optional<Json> v = optional(j, key);
    if (!v) return fallback;
    if (!v->is_boolean()) fail(str(place, ", \"", key, "\": expected true or false"));
    return v->get<bool>();
}

// The values of an array under `key`; none when it is missing.
std::vector<Json> array(const Json& j, const char* key, const std::string& place) {
    std::optional<Json> v = optional(j, key);
    if (!v) return {};
    if (!v->is_array()) fail(str(place, ", \"", key, "\": expected an array"));
    return v->elements();
}

// An array of exactly `count` numbers, read in one pass over it.
void numbers(const Json& j, float* out, size_t count, const std::string& place) {
    if (!j.is_array() || j.size() != count) fail(str(place, ": expected ", count, " numbers"));
    // The count is checked before the first write, so out needs room for exactly count floats and
    // is not overrun. If an item is no number the call throws with the earlier ones already
    // written.
    for (json::Value item : json::itemsOf(j.value())) *out++ = number(Json(item), place);
}

Vec3 vec3(const Json& j, const std::string& place) {
    Vec3 v;
    // Writes through the address of the first component; this relies on a vector's components
    // lying next to each other in memory, as they do in glm.
    numbers(j, &v[0], 3, place);
    return v;
}

Vec2 vec2(const Json& j, const std::string& place) {
    Vec2 v;
    numbers(j, &v[0], 2, place);
    return v;
}

// Euler degrees as three numbers, or a quaternion as x, y, z, w.
Quat rotation(const Json& j, const std::string& place) {
    // The length of the array decides the meaning: four numbers are a quaternion, anything else
    // goes to vec3(), which refuses all but three. A list of five thus fails with "expected 3
    // numbers".
    if (j.is_array() && j.size() == 4) {
        float xyzw[4];
        numbers(j, xyzw, 4, place);
        // The file puts w last and the constructor takes it first: [0, 0, 0, 1] becomes Quat(1, 0,
        // 0, 0), the identity.
        Quat q(xyzw[3], xyzw[0], xyzw[1], xyzw[2]);
        // Normalizing divides by the length, which would give no usable rotation for a quaternion
        // of about zero length.
        if (glm::length(q) < 1e-6f) fail(place + ": a zero quaternion");
        return glm::normalize(q);
    }
    return fromEuler(vec3(j, place));
}

// Reads one animated channel as two parallel lists, times and values; value is the function that
// turns one JSON item into a V. The result holds at least one key, as many values as times, and
// times that do not go backwards.
template <class V, class F>
Keys<V> keys(const Json& j, const std::string& place, float length, F&& value) {
    onlyKeys(j, {"times", "values"}, place);
    Json timeList = required(j, "times", place), valueList = required(j, "values", place);
    if (!timeList.is_array() || !valueList.is_array() || timeList.size() != valueList.size() ||
        timeList.size() == 0)
        fail(place + ": \"times\" and \"values\" must be arrays of one length, not empty");
    simdjson::dom::array times = json::itemsOf(timeList.value());
    simdjson::dom::array values = json::itemsOf(valueList.value());
    Keys<V> k;
    k.times.reserve(timeList.size());
    k.values.reserve(timeList.size());
    // Both lists grow only after every check of a key has passed. A failed read therefore leaves k
    // as it was, which is what lets the loop below read the same key a second time.
    auto read = [&](json::Value timeItem, json::Value valueItem, const std::string& at) {
        float t = number(Json(timeItem), at);
        // The small tolerance admits a last key that rounding put just past the end: with a length
        // of 1, a time of 1.00005 passes and 1.001 fails.
        if (t < 0 || t > length + 1e-4f) fail(at + ": time outside the clip");
        // Equal times in a row pass; only a step back is refused. For 0, 0.5, 0.5, 0.4 the last
        // one fails.
        if (!k.times.empty() && t < k.times.back()) fail(at + ": times must rise");
        V v = value(Json(valueItem), at);
        k.times.push_back(t);
        k.values.push_back(v);
    };
    // A clip holds thousands of keys, so a key's place is only spelled out for a key that is
    // wrong: it is read again to fail with that place. Both lists are walked side by side.
    auto time = times.begin(), val = values.begin();
    // Only the end of the times is tested, as both lists were found to have the same length above.
    for (size_t i = 0; time != times.end(); ++i, ++time, ++val) {
        try {
            read(*time, *val, place);
        } catch (const Failure&) {
            read(*time, *val, str(place, " key ", i));
        }
    }
    return k;
}

// The order of the tests keeps the type of the argument: 3 stays an int, while 3.5 and 3.0 reach
// the number test and become floats. Null gives an empty argument, though readClip() leaves the
// argument out for null before coming here.
Arg argument(const Json& j, const std::string& place) {
    if (j.is_null()) return {};
    if (j.is_boolean()) return j.get<bool>();
    if (j.is_number_integer()) return j.get<int>();
    if (j.is_number()) return number(j, place);
    if (j.is_string()) return j.get<std::string>();
    fail(place + ": an event argument is a number, a string or true/false");
}

// Builds one clip and checks it as a whole: a length above zero, one track per bone at most, and
// key and event times within the length. The name is read early so that later messages can say
// which clip is wrong; until then place0 stands in.
std::shared_ptr<AnimationClip> readClip(const Json& j, const std::string& place0) {
    auto clip = std::make_shared<AnimationClip>();
    onlyKeys(j, {"name", "length", "loop", "tracks", "root", "events"}, place0);
    clip->name = text(j, "name", place0);
    std::string place = str("clip \"", clip->name, "\"");
    // The length must be known before the tracks, the root and the events, whose times are checked
    // against it. Without one the clip is 1 long.
    clip->length = number(j, "length", 1, place);
    if (!(clip->length > 0)) fail(place + ": the length must be above 0");
    clip->loop = flag(j, "loop", true, place);
    auto rot = [](const Json& v, const std::string& p) { return rotation(v, p); };
    auto pos = [](const Json& v, const std::string& p) { return vec3(v, p); };
    for (const Json& t : array(j, "tracks", place)) {
        BoneTrack track;
        onlyKeys(t, {"bone", "rotation", "position"}, place + ", a track");
        track.bone = text(t, "bone", place + ", a track");
        std::string at = place + ", track \"" + track.bone + "\"";
        // The new track is added at the end of the loop body, so this lookup sees earlier tracks
        // and cannot find the track itself.
        if (clip->track(track.bone)) fail(at + ": the bone has two tracks");
        if (std::optional<Json> r = optional(t, "rotation")) track.rotation = keys<Quat>(*r, at, clip->length, rot);
        if (std::optional<Json> p = optional(t, "position")) track.position = keys<Vec3>(*p, at, clip->length, pos);
        clip->tracks.push_back(std::move(track));
    }
    // Root motion is kept apart from the bone tracks, and either of its two channels may be
    // missing.
    if (std::optional<Json> root = optional(j, "root")) {
        onlyKeys(*root, {"position", "rotation"}, place + ", root");
        if (std::optional<Json> p = optional(*root, "position"))
            clip->rootPosition = keys<Vec3>(*p, place + ", root", clip->length, pos);
        if (std::optional<Json> r = optional(*root, "rotation"))
            clip->rootRotation = keys<Quat>(*r, place + ", root", clip->length, rot);
    }
    for (const Json& e : array(j, "events", place)) {
        std::string at = place + ", an event";
        onlyKeys(e, {"time", "function", "argument"}, at);
        AnimationEvent ev;
        ev.time = number(required(e, "time", at), at);
        // Events get no tolerance at the end, unlike keys: a time equal to the length passes, one
        // just above it fails.
        if (ev.time < 0 || ev.time > clip->length) fail(at + ": time outside the clip");
        ev.function = text(e, "function", at);
        if (std::optional<Json> a = optional(e, "argument")) ev.argument = argument(*a, at);
        clip->events.push_back(std::move(ev));
    }
    // Events may stand in any order in the file. After the sort they rise in time, and events at
    // the same time keep their order from the file.
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    return clip;
}

std::shared_ptr<ClipSet> readClipSet(const Json& doc) {
    auto set = std::make_shared<ClipSet>();
    onlyKeys(doc, {"clips"}, "the file");
    for (const Json& c : array(doc, "clips", "the file")) {
        auto clip = readClip(c, "a clip");
        // References to clips go by name, so a second clip of the same name could not be told from
        // the first.
        if (set->find(clip->name)) fail(str("clip \"", clip->name, "\" appears twice"));
        set->clips.push_back(std::move(clip));
    }
    if (set->clips.empty()) fail("the file has no clips");
    return set;
}

// Builds the bone list in the file's order. Parents and humanoid slots are stored as indices into
// that list, so bones must not be reordered afterwards without rewriting both.
std::shared_ptr<Skeleton> readSkeleton(const Json& doc) {
    auto s = std::make_shared<Skeleton>();
    onlyKeys(doc, {"bones"}, "the file");
    for (const Json& b : array(doc, "bones", "the file")) {
        Skeleton::Bone bone;
        onlyKeys(b, {"name", "parent", "human", "position", "rotation"}, "a bone");
        bone.name = text(b, "name", "a bone");
        std::string place = "bone \"" + bone.name + "\"";
        if (std::optional<Json> p = optional(b, "parent")) {
            std::string parent = text(*p, place + ", \"parent\"");
            // The current bone is not in the list yet, so the search covers only the bones before
            // it. Each parent index is thus smaller than its child's, and a bone that names itself
            // or a later bone as parent is refused, which also rules out cycles.
            bone.parent = s->find(parent);
            if (bone.parent < 0) fail(str(place, ": parent \"", parent, "\" is not listed before it"));
        }
        if (std::optional<Json> h = optional(b, "human")) {
            HumanBone hb;
            std::string name = text(*h, place + ", \"human\"");
            if (!humanBoneFromName(name, hb)) fail(str(place, ": \"", name, "\" is no humanoid bone"));
            // A slot of 0 or more is taken, since 0 is the index of the first bone.
            if (s->human[size_t(hb)] >= 0) fail(str(place, ": humanoid bone ", name, " is taken twice"));
            // The index this bone will have once it is pushed below: with two bones read so far,
            // the third gets 2.
            s->human[size_t(hb)] = int(s->bones.size());
        }
        if (std::optional<Json> p = optional(b, "position")) bone.restPosition = vec3(*p, place);
        if (std::optional<Json> r = optional(b, "rotation")) bone.restRotation = rotation(*r, place);
        s->bones.push_back(std::move(bone));
    }
    // A last check on the finished skeleton as a whole; an empty string means that nothing is
    // wrong.
    if (std::string e = s->check(); !e.empty()) fail(e);
    return s;
}

// Behaviour fields from a JSON object, through the behaviour type's description.
class FieldReader : public FieldVisitor {
public:
    // Holds one JSON value and writes it into one field. The field's description calls the
    // overload for its own C++ type, and that overload checks that the JSON kind fits. A kind of
    // field that has no JSON form here fails with a message instead of being left unset.
    FieldReader(Json value, std::string place) : value(value), place(std::move(place)) {}
    void visit(bool& v) override {
        if (!value.is_boolean()) fail(place + ": expected true or false");
        v = value.get<bool>();
    }
    void visit(int& v) override {
        // 2.0 is refused here too, as the parser holds it as a double.
        if (!value.is_number_integer()) fail(place + ": expected a whole number");
        v = value.get<int>();
    }
    void visit(float& v) override { v = number(value, place); }
    void visit(std::string& v) override { v = text(value, place); }
    void visit(Vec2& v) override { v = vec2(value, place); }
    void visit(Vec3& v) override { v = vec3(value, place); }
    void visit(Vec4&) override { unsupported(); }
    void visit(Quat& v) override { v = rotation(value, place); }
    void visit(Color&) override { unsupported(); }
    void visitEnum(int&, const EnumInfo&) override { unsupported(); }
    void visitRef(RefBase&, const RefTarget&) override { unsupported(); }
    void visitAsset(AssetRefBase&) override { unsupported(); }
    void visitList(ListAccess&) override { unsupported(); }
    void visitRecord(void*, const RecordInfo&) override { unsupported(); }

private:
    [[noreturn]] void unsupported() { fail(place + ": a behaviour field of this kind cannot be set from a controller"); }
    Json value;
    std::string place;
};

// Fills a controller that the caller owns, through references, for a single read. Names in the
// file are resolved to indices and pointers on the way, so each thing must be read before whatever
// refers to it; the methods rely on that order.
class ControllerReader {
public:
    ControllerReader(AssetStore& store, AnimatorController& c) : store(store), c(c) {}

    void read(const Json& doc) {
        onlyKeys(doc, {"clips", "parameters", "layers"}, "the file");
        std::string clipsPath = text(doc, "clips", "the file");
        std::string error;
        // The clips come first, as clipRef() looks them up in c.clips; the parameters follow, as
        // blends, speeds and conditions refer to them; the layers come last. The store loads the
        // clip set as an asset of its own, and its error is passed on with the controller's.
        c.clips = store.get<ClipSet>(clipsPath, &error);
        if (!c.clips) fail("its clips: " + error);
        for (const Json& p : array(doc, "parameters", "the file")) parameter(p);
        for (const Json& l : array(doc, "layers", "the file")) layer(l);
        if (c.layers.empty()) fail("the controller has no layers");
    }

private:
    void parameter(const Json& p) {
        onlyKeys(p, {"name", "type", "default"}, "a parameter");
        ParameterDef d;
        d.name = text(p, "name", "a parameter");
        std::string place = str("parameter \"", d.name, "\"");
        d.hash = animatorHash(d.name);
        // The comparison is by hash, as are the lookups in parameterRef(), so two different names
        // with the same hash are refused as well.
        if (c.findParameter(d.hash) >= 0) fail(place + ": the name appears twice");
        std::string type = text(p, "type", place);
        if (type == "float") d.type = ParameterType::Float;
        else if (type == "int") d.type = ParameterType::Int;
        else if (type == "bool") d.type = ParameterType::Bool;
        else if (type == "trigger") d.type = ParameterType::Trigger;
        else fail(str(place, ": unknown type \"", type, "\" (float, int, bool or trigger)"));
        // Every type keeps its default as a float, whichever way the file writes it: true becomes
        // 1. An int is then rounded, 2.5 to 3, and a bool or trigger becomes 1 for anything but 0,
        // so 0.2 counts as set.
        if (std::optional<Json> v = optional(p, "default")) {
            if (v->is_boolean()) d.defaultValue = v->get<bool>() ? 1.0f : 0.0f;
            else d.defaultValue = number(*v, place + ", \"default\"");
            if (d.type == ParameterType::Int) d.defaultValue = std::round(d.defaultValue);
            if (d.type == ParameterType::Bool || d.type == ParameterType::Trigger)
                d.defaultValue = d.defaultValue != 0 ? 1.0f : 0.0f;
        }
        c.parameters.push_back(std::move(d));
    }

    // Returns an index into c.parameters, which stays valid because no parameter is added once the
    // layers are being read. floatOnly is for blends and speed parameters, which need a float;
    // conditions accept any type and check the fit themselves.
    int parameterRef(const Json& j, const char* key, const std::string& place,
                     bool floatOnly) {
        std::string name = text(j, key, place);
        int i = c.findParameter(animatorHash(name));
        if (i < 0) fail(str(place, ": unknown parameter \"", name, "\""));
        if (floatOnly && c.parameters[size_t(i)].type != ParameterType::Float)
            fail(str(place, ": parameter \"", name, "\" is not a float"));
        return i;
    }

    // The pointer leads into the clip set held by c.clips and owns nothing, so the controller must
    // keep that set as long as its motions are in use.
    const AnimationClip* clipRef(const Json& j, const std::string& place) {
        std::string name = text(j, "clip", place);
        const AnimationClip* clip = c.clips->find(name);
        if (!clip) fail(str(place, ": unknown clip \"", name, "\""));
        return clip;
    }

    // Reads both kinds of blend into the same fields. The 1D form uses only the x half: its
    // parameter goes to parameterX and each threshold to position.x.
    void blend(const Json& b, Motion& m, bool twoD, const std::string& place0) {
        std::string place = place0 + (twoD ? ", blend2d" : ", blend1d");
        m.kind = twoD ? Motion::Kind::Blend2D : Motion::Kind::Blend1D;
        if (twoD) {
            onlyKeys(b, {"x", "y", "children"}, place);
            m.parameterX = parameterRef(b, "x", place, true);
            m.parameterY = parameterRef(b, "y", place, true);
        } else {
            onlyKeys(b, {"parameter", "children"}, place);
            m.parameterX = parameterRef(b, "parameter", place, true);
        }
        for (const Json& ch : array(b, "children", place)) {
            onlyKeys(ch, {"clip", "position", "threshold", "speed"}, place + ", a child");
            Motion::Child child;
            child.clip = clipRef(ch, place + ", a child");
            if (twoD) child.position = vec2(required(ch, "position", place), place + ", a child's position");
            else child.position.x = number(required(ch, "threshold", place), place + ", a child's threshold");
            child.speed = number(ch, "speed", 1, place);
            m.children.push_back(child);
        }
        if (m.children.empty()) fail(place + ": a blend needs at least one clip");
        // Puts 1D children in rising order of threshold, so 2, 0, 1 in the file becomes 0, 1, 2;
        // equal thresholds keep the file's order. Children of a 2D blend stay as listed, since
        // points on a plane have no such order.
        if (!twoD)
            std::stable_sort(m.children.begin(), m.children.end(),
                             [](auto& a, auto& b) { return a.position.x < b.position.x; });
    }

    void behaviour(const Json& b, StateDef& s, const std::string& place0) {
        std::string place = place0 + ", a behaviour";
        onlyKeys(b, {"type", "fields"}, place);
        std::string type = text(b, "type", place);
        // Types are looked up by name in the world's record of behaviour types, so a type must be
        // registered there before a controller that uses it is loaded.
        const auto* t = store.world().record<StateBehaviourTypes>().find(type);
        if (!t) fail(str(place0, ": unknown behaviour type \"", type, "\""));
        // Created once for the state definition. Fields the file leaves out keep the values that
        // create() gave them.
        std::shared_ptr<StateBehaviour> proto = t->create();
        if (std::optional<Json> fields = optional(b, "fields")) {
            if (!fields->is_object()) fail(place + ": \"fields\" must be an object");
            for (const auto& [key, value] : fields->members()) {
                const FieldInfo* f = nullptr;
                for (const auto& fi : t->fields->fields)
                    if (fi.name == key) f = &fi;
                if (!f) fail(str(place0, ": behaviour ", type, " has no field \"", key, "\""));
                // The reader gets the whole place up front, as the field's visit below passes it
                // only the variable to fill.
                FieldReader reader(value, str(place0, ": behaviour ", type, ", field \"", key, "\""));
                f->visit(t->fieldsOf(*proto), reader);
            }
        }
        s.behaviours.emplace_back(t, std::move(proto));
    }

    void state(const Json& j, LayerDef& layer, const std::string& layerPlace) {
        StateDef s;
        // The name is read before the keys are checked so that an unknown key is reported with the
        // state it is in.
        s.name = text(j, "name", layerPlace + ", a state");
        std::string place = str(layerPlace, ", state \"", s.name, "\"");
        onlyKeys(j, {"name", "clip", "blend1d", "blend2d", "speed", "speedParameter", "behaviours"}, place);
        // transition() takes this name as "from any state", so a real state called that could not
        // be the start of a transition.
        if (s.name == "AnyState") fail(place + ": the name is kept for transitions from any state");
        s.hash = animatorHash(s.name);
        if (layer.findState(s.hash) >= 0) fail(place + ": the name appears twice in the layer");
        // Counts how many of the three keys are present: a state with both "clip" and "blend1d"
        // gives 2 and one with none gives 0, and both are refused.
        int motions = int(j.contains("clip")) + int(j.contains("blend1d")) + int(j.contains("blend2d"));
        if (motions != 1) fail(place + ": give exactly one of \"clip\", \"blend1d\", \"blend2d\"");
        // A single clip is stored as a motion with one child, at the origin and at normal speed,
        // so every state has its clips in the same list.
        if (j.contains("clip")) s.motion.children.push_back({clipRef(j, place), {0, 0}, 1});
        else if (std::optional<Json> b = optional(j, "blend1d")) blend(*b, s.motion, false, place);
        else blend(j.at("blend2d"), s.motion, true, place);
        s.speed = number(j, "speed", 1, place);
        if (j.contains("speedParameter")) s.speedParameter = parameterRef(j, "speedParameter", place, true);
        for (const Json& b : array(j, "behaviours", place)) behaviour(b, s, place);
        layer.states.push_back(std::move(s));
    }

    void condition(const Json& j, TransitionDef& t, const std::string& place) {
        onlyKeys(j, {"parameter", "mode", "value"}, place + ", a condition");
        Condition cond;
        cond.parameter = parameterRef(j, "parameter", place, false);
        ParameterType type = c.parameters[size_t(cond.parameter)].type;
        std::string mode = text(j, "mode", place);
        bool needsValue = true;
        if (mode == "if") cond.mode = ConditionMode::If, needsValue = false;
        else if (mode == "ifNot") cond.mode = ConditionMode::IfNot, needsValue = false;
        else if (mode == "greater") cond.mode = ConditionMode::Greater;
        else if (mode == "less") cond.mode = ConditionMode::Less;
        else if (mode == "equals") cond.mode = ConditionMode::Equals;
        else if (mode == "notEqual") cond.mode = ConditionMode::NotEqual;
        else fail(str(place, ": unknown condition mode \"", mode, "\""));
        // A mode must suit the parameter's type: bools and triggers take the modes without a
        // value, floats and ints those with one. So the two flags must differ: a bool with
        // "greater" gives true and true and is refused, a float with "if" gives false and false
        // and is refused, a bool with "if" passes. The two checks after this narrow it further for
        // triggers and floats; an int may use all four comparing modes.
        bool boolish = type == ParameterType::Bool || type == ParameterType::Trigger;
        if (boolish == needsValue)
            fail(str(place, ": mode \"", mode, "\" does not suit parameter \"",
                     c.parameters[size_t(cond.parameter)].name, "\""));
        if (type == ParameterType::Trigger && cond.mode == ConditionMode::IfNot)
            fail(place + ": a trigger can only be tested with \"if\"");
        if (type == ParameterType::Float &&
            (cond.mode == ConditionMode::Equals || cond.mode == ConditionMode::NotEqual))
            fail(place + ": floats are compared with \"greater\" or \"less\"");
        if (needsValue) cond.threshold = number(required(j, "value", place), place + ", \"value\"");
        t.conditions.push_back(cond);
    }

    // Needs the layer's states to be complete, as both ends are resolved to indices into them. The
    // index is the transition's position in the file and serves messages only.
    void transition(const Json& j, LayerDef& layer, size_t index, const std::string& layerPlace) {
        std::string place = str(layerPlace, ", transition ", index);
        onlyKeys(j, {"from", "to", "conditions", "exitTime", "duration", "offset"}, place);
        TransitionDef t;
        std::string from = text(j, "from", place);
        std::optional<Json> toJ = optional(j, "to");
        std::string to = toJ ? text(*toJ, place) : "";
        // From here on messages also name both ends, as in "transition 2 (Idle -> Run)".
        place = str(place, " (", from, " -> ", to.empty() ? "nothing" : to, ")");
        // A missing "to", a null one and an empty string all end here with the same message.
        if (to.empty()) fail(place + ": a transition to nothing");
        // For "AnyState" the from index keeps its default, and no state is looked up.
        if (from != "AnyState") {
            t.from = layer.findState(from);
            if (t.from < 0) fail(str(place, ": unknown state \"", from, "\""));
        }
        // "AnyState" as a target fails here, since state() lets no state take that name.
        t.to = layer.findState(to);
        if (t.to < 0) fail(str(place, ": a transition to nothing (no state \"", to, "\")"));
        if (std::optional<Json> e = optional(j, "exitTime")) {
            // The flag tells an exit time of 0 from none at all, which the number alone could not.
            t.hasExitTime = true;
            t.exitTime = number(*e, place + ", \"exitTime\"");
            if (t.exitTime < 0) fail(place + ": the exit time is below 0");
        }
        t.duration = number(j, "duration", 0.1f, place);
        t.offset = number(j, "offset", 0, place);
        if (t.duration < 0) fail(place + ": the duration is below 0");
        for (const Json& cj : array(j, "conditions", place)) condition(cj, t, place);
        // Checked after the conditions are read, as it needs their final count; either an exit
        // time or one condition is enough.
        if (!t.hasExitTime && t.conditions.empty())
            fail(place + ": without conditions or an exit time it would fire every frame");
        layer.transitions.push_back(std::move(t));
    }

    void layer(const Json& j) {
        LayerDef l;
        l.name = text(j, "name", "a layer");
        std::string place = str("layer \"", l.name, "\"");
        onlyKeys(j, {"name", "weight", "blending", "mask", "ikPass", "defaultState", "states", "transitions"}, place);
        // The layer is added to the controller at the very end, so the list is still empty while
        // the first one is read: that one defaults to full weight, later ones to 0 until something
        // raises them.
        l.weight = number(j, "weight", c.layers.empty() ? 1.0f : 0.0f, place);
        if (std::optional<Json> b = optional(j, "blending")) {
            std::string mode = text(*b, place);
            if (mode == "override") l.blending = LayerBlending::Override;
            else if (mode == "additive") l.blending = LayerBlending::Additive;
            else fail(str(place, ": unknown blending \"", mode, "\" (override or additive)"));
        }
        for (const Json& m : array(j, "mask", place)) l.mask.push_back(text(m, place + ", mask"));
        l.ikPass = flag(j, "ikPass", false, place);
        // All the states come before the default state and the transitions, which refer to them by
        // name; a transition may thus lead to any state, wherever it is listed.
        for (const Json& s : array(j, "states", place)) state(s, l, place);
        if (l.states.empty()) fail(place + ": the layer has no states");
        if (std::optional<Json> d = optional(j, "defaultState")) {
            std::string name = text(*d, place);
            l.defaultState = l.findState(name);
            if (l.defaultState < 0) fail(str(place, ": default state \"", name, "\" is not one of its states"));
        }
        std::vector<Json> ts = array(j, "transitions", place);
        // Transitions from any state are tried first, as they can interrupt everything.
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < ts.size(); ++i) {
                // Looks at "from" without complaint, even when the entry is no object. A malformed
                // entry counts as not from any state, so the second pass hands it to transition(),
                // which reports it.
                std::optional<Json> from = ts[i].is_object() ? ts[i].find("from") : std::nullopt;
                bool any = from && from->is_string() && from->get<std::string>() == "AnyState";
                // The first pass takes the transitions from any state, the second the others, each
                // in the file's order. A file with A to B, AnyState to C, B to A is stored as
                // AnyState to C, A to B, B to A, while messages keep the file's numbers 1, 0 and
                // 2.
                if (any == (pass == 0)) transition(ts[i], l, i, place);
            }
        c.layers.push_back(std::move(l));
    }

    AssetStore& store;
    AnimatorController& c;
};

template <class T, class F>
AssetStore::Loaded readFile(const AssetPath& path, F&& make) {
    // On failure the asset stays empty and the error says why: unreadable file, invalid JSON or
    // wrong content, in the order in which they can show up.
    AssetStore::Loaded out;
    std::string textBuf;
    if (!readTextFile(path.file, textBuf, out.error)) return out;
    json::Document doc;
    std::string problem;
    if (!json::parse(textBuf, doc, problem)) {
        out.error = "not valid JSON: " + problem;
        return out;
    }
    try {
        // make must return something that holds no Json, since the document and its text are gone
        // once this function returns. When it throws, the half-built asset is dropped with it.
        out.asset = make(Json(doc.root()));
    } catch (const Failure& f) {
        out.error = f.text;
    }
    return out;
}

}  // namespace

// Makes the three kinds of asset loadable through the store. Registering only stores the loaders;
// files are read when an asset is asked for. The controller's loader depends on the one for clip
// sets, as it asks the store for its clips while it is running.
void registerAnimAssets(AssetStore& store) {
    store.registerLoader(Skeleton::assetKind(), [](AssetStore&, const AssetPath& path) {
        return readFile<Skeleton>(path, [](const Json& doc) { return readSkeleton(doc); });
    });
    store.registerLoader(ClipSet::assetKind(), [](AssetStore&, const AssetPath& path) {
        return readFile<ClipSet>(path, [](const Json& doc) { return readClipSet(doc); });
    });
    store.registerLoader(AnimatorController::assetKind(), [](AssetStore& s, const AssetPath& path) {
        return readFile<AnimatorController>(path, [&](const Json& doc) {
            auto c = std::make_shared<AnimatorController>();
            // stem() drops just the last extension: "anim/crew.controller.json" gives the name
            // "crew.controller".
            c->name = std::filesystem::path(path.relative).stem().string();
            c->path = path.relative;
            ControllerReader(s, *c).read(doc);
            return c;
        });
    });
}

}  // namespace iw
