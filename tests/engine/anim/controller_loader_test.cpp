/*
 * Writes JSON assets into the fixture's store, loads them as controllers, clip sets or skeletons,
 * and checks either the error text or the loaded fields. The two refusal tests walk a table of bad
 * texts, each beside a part of the message it must produce. The last test loads one controller
 * that uses many features at once and checks how its names turn into indices. A behaviour type has
 * to be registered before a controller naming it is loaded, which the fixture's constructor sees
 * to.
 */
#include "tests/engine/anim/anim_fixture.h"

namespace iw {
namespace {

// The two fields differ in type, so a table can name a field that does not exist and also give the
// bool a number, while the good controller reads both back.
class Marker : public StateBehaviour {
public:
    static constexpr const char* typeName = "Marker";
    static void describeRecord(RecordBuilder<Marker>& r) {
        r.field("name", &Marker::name);
        r.field("on", &Marker::on);
    }
    std::string name;
    bool on = false;
};

class ControllerLoaderTest : public test::AnimWorld {
protected:
    // Runs before each test body, so the cases with a faulty field get past the check of the type
    // name and fail on the field itself.
    ControllerLoaderTest() { registerStateBehaviour<Marker>(world); }
};

// The first two arguments are pasted inside JSON brackets, so each is a comma-separated list of
// objects without brackets of its own, and an empty string gives an empty array. The parameters
// are fixed to go, speed and hit; a case that names another one fails on that name.
std::string controllerText(const std::string& states, const std::string& transitions,
                           const std::string& clips = "anim/clips/test.json") {
    // The quotes at the inner ends of the raw strings belong to the JSON, so clips must be a bare
    // path. The closing text ends, in order, the transitions, the layer, the layer list and the
    // whole object.
    return R"({"clips": ")" + clips + R"(",
      "parameters": [{"name": "go", "type": "bool"}, {"name": "speed", "type": "float"},
                     {"name": "hit", "type": "trigger"}],
      "layers": [{"name": "Base", "states": [)" + states + R"(], "transitions": [)" +
           transitions + "]}]}";
}

TEST_F(ControllerLoaderTest, ABadControllerIsRefusedWithItsFileThePlaceAndTheFault) {
    // A state with no fault in it, so in the transition cases the error has to come from the
    // transition.
    const std::string idle = R"({"name": "Idle", "clip": "Idle"})";
    struct Case {
        std::string text;
        std::string message;
    };
    // Each message is a part of the expected error, and transitions are numbered from 0. The cases
    // about missing or unknown target and source states carry an exit time, which keeps them clear
    // of the fault for a transition with neither conditions nor exit time. The last two texts are
    // written out because controllerText cannot produce a misspelt layer key or broken JSON.
    const Case cases[] = {
        {controllerText(R"({"name": "Idle", "clip": "Idel"})", ""),
         "state \"Idle\": unknown clip \"Idel\""},
        {controllerText(idle + R"(, {"name": "Run", "blend1d": {"parameter": "sped", "children": []}})", ""),
         "state \"Run\", blend1d: unknown parameter \"sped\""},
        {controllerText(R"({"name": "Idle", "clip": "Idle", "behaviours": [{"type": "Markr"}]})", ""),
         "state \"Idle\": unknown behaviour type \"Markr\""},
        {controllerText(R"({"name": "Idle", "clip": "Idle", "behaviours": [{"type": "Marker", "fields": {"colour": 1}}]})", ""),
         "behaviour Marker has no field \"colour\""},
        {controllerText(R"({"name": "Idle", "clip": "Idle", "behaviours": [{"type": "Marker", "fields": {"on": 3}}]})", ""),
         "field \"on\": expected true or false"},
        {controllerText(idle, R"({"from": "Idle", "exitTime": 1})"), "transition 0 (Idle -> nothing): a transition to nothing"},
        {controllerText(idle, R"({"from": "Idle", "to": "Jump", "exitTime": 1})"),
         "transition 0 (Idle -> Jump): a transition to nothing (no state \"Jump\")"},
        {controllerText(idle, R"({"from": "Walk", "to": "Idle", "exitTime": 1})"),
         "transition 0 (Walk -> Idle): unknown state \"Walk\""},
        {controllerText(idle, R"({"from": "Idle", "to": "Idle", "conditions": [{"parameter": "stop", "mode": "if"}]})"),
         "transition 0 (Idle -> Idle): unknown parameter \"stop\""},
        {controllerText(idle, R"({"from": "Idle", "to": "Idle", "conditions": [{"parameter": "speed", "mode": "if"}]})"),
         "mode \"if\" does not suit parameter \"speed\""},
        {controllerText(idle, R"({"from": "Idle", "to": "Idle"})"),
         "without conditions or an exit time it would fire every frame"},
        {controllerText(idle + "," + idle, ""), "state \"Idle\": the name appears twice in the layer"},
        {controllerText(idle, "", "anim/clips/none.json"), "its clips: anim/clips/none.json"},
        {R"({"clips": "anim/clips/test.json", "layers": [{"name": "Base", "states": [], "wieght": 1}]})",
         "layer \"Base\": unknown key \"wieght\""},
        {"{\"clips\": ", "not valid JSON"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // A path per case keeps the loads apart, since the store gives back the same object for a
        // controller path it still holds. The number also tells which case failed: anim/Bad3.json
        // is the fourth entry.
        std::string path = "anim/Bad" + std::to_string(i) + ".json";
        write(path, cases[i].text);
        // Declared inside the loop so that the text of an earlier case cannot satisfy a later one.
        std::string error;
        EXPECT_FALSE(store->get<AnimatorController>(path, &error));
        // With start position 0, rfind can match only at the beginning, so this is a prefix check:
        // the first error must start with "anim/Bad0.json: ".
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(cases[i].message), std::string::npos) << error;
    }
}

TEST_F(ControllerLoaderTest, ABadClipSetOrSkeletonIsRefusedWithThePlace) {
    struct Case {
        std::string kind, text, message;
    };
    // Keys count from 0: in times 0, 0.5, 0.2 the fault is key 2, because 0.2 is below 0.5. The
    // track with a key at time 2 gives no length, so its message relies on the length a clip has
    // by default being below 2. A parent that is listed nowhere gets the same message as one
    // listed too late.
    const Case cases[] = {
        {"clips", R"({"clips": [{"name": "A", "length": 0}]})", "clip \"A\": the length must be above 0"},
        {"clips", R"({"clips": [{"name": "A", "tracks": [{"bone": "Hips", "rotation": {"times": [0, 0.5, 0.2], "values": [[0,0,0],[0,0,0],[0,0,0]]}}]}]})",
         "clip \"A\", track \"Hips\" key 2: times must rise"},
        {"clips", R"({"clips": [{"name": "A", "tracks": [{"bone": "Hips", "position": {"times": [0, 2], "values": [[0,0,0],[0,0,0]]}}]}]})",
         "clip \"A\", track \"Hips\" key 1: time outside the clip"},
        {"clips", R"({"clips": [{"name": "A", "events": [{"time": 0.2}]}]})", "an event: \"function\" is missing"},
        {"skeleton", R"({"bones": [{"name": "Arm", "parent": "Chest"}]})", "bone \"Arm\": parent \"Chest\" is not listed before it"},
        {"skeleton", R"({"bones": [{"name": "A", "human": "Tail"}]})", "\"Tail\" is no humanoid bone"},
        {"skeleton", R"({"bones": [{"name": "A"}, {"name": "A"}]})", "bone \"A\" appears twice"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string path = "anim/bad" + std::to_string(i) + ".json";
        write(path, cases[i].text);
        std::string error;
        // The kind picks the asset type asked of the store. The unbraced else is sound because
        // GoogleTest's macros are built to stand in an if without braces.
        if (cases[i].kind == "clips") EXPECT_FALSE(store->get<ClipSet>(path, &error));
        else EXPECT_FALSE(store->get<Skeleton>(path, &error));
        EXPECT_NE(error.find(cases[i].message), std::string::npos) << error;
    }
}

TEST_F(ControllerLoaderTest, AGoodControllerReadsEveryPart) {
    write("anim/Good.json", R"({"clips": "anim/clips/test.json",
      "parameters": [{"name": "x", "type": "float", "default": 0.5}, {"name": "y", "type": "float"},
                     {"name": "flag", "type": "bool", "default": true}],
      "layers": [{"name": "Base", "defaultState": "Move", "ikPass": true,
        "states": [{"name": "Still", "clip": "Idle"},
                   {"name": "Move", "blend2d": {"x": "x", "y": "y", "children": [
                       {"clip": "Idle", "position": [0, 0]}, {"clip": "Walk", "position": [0, 1]}]},
                    "speed": 2, "speedParameter": "y",
                    "behaviours": [{"type": "Marker", "fields": {"name": "m", "on": true}}]}],
        "transitions": [{"from": "Move", "to": "Still", "exitTime": 0.5, "duration": 0.25},
                        {"from": "AnyState", "to": "Move", "conditions": [{"parameter": "flag", "mode": "ifNot"}]}]},
        {"name": "Upper", "weight": 0.3, "blending": "additive", "mask": ["Spine", "Chest"],
         "states": [{"name": "Aim", "clip": "Raise"}]}]})");
    std::string error;
    auto c = store->get<AnimatorController>("anim/Good.json", &error);
    // Stops the test here on failure, because the lines below dereference c.
    ASSERT_TRUE(c) << error;
    // The JSON has no name for the controller; it comes from the file name without folder and
    // extension.
    EXPECT_EQ(c->name, "Good");
    ASSERT_EQ(c->layers.size(), 2u);
    const LayerDef& base = c->layers[0];
    // The default state is given by name and kept as an index: "Move" is second in the list, so 1.
    // Choosing a state other than the first shows that the key is read.
    EXPECT_EQ(base.defaultState, 1);
    EXPECT_TRUE(base.ikPass);
    EXPECT_EQ(base.states[1].motion.kind, Motion::Kind::Blend2D);
    // Also an index, into the parameters x, y, flag: "y" is 1.
    EXPECT_EQ(base.states[1].speedParameter, 1);
    // The cast is unchecked and holds because the JSON gives this state a single behaviour of type
    // Marker. at() throws if the list is empty instead of reading past its end.
    auto* marker = static_cast<Marker*>(base.states[1].behaviours.at(0).second.get());
    EXPECT_EQ(marker->name, "m");
    EXPECT_TRUE(marker->on);
    // Any-state transitions are tried first.
    EXPECT_EQ(base.transitions[0].from, -1);
    // This is the Move to Still transition, listed first in the JSON but second here, since the
    // one from AnyState has moved ahead of it.
    EXPECT_TRUE(base.transitions[1].hasExitTime);
    EXPECT_EQ(base.transitions[1].duration, 0.25f);
    EXPECT_EQ(c->layers[1].blending, LayerBlending::Additive);
    EXPECT_EQ(c->layers[1].mask, (std::vector<std::string>{"Spine", "Chest"}));
    // A bool default is kept as a number, so true reads back as 1.
    EXPECT_EQ(c->parameters[2].defaultValue, 1);
    // Comparing pointers shows that both spellings of the path lead to one loaded object and not
    // to two equal copies.
    EXPECT_EQ(store->get<AnimatorController>("anim/./Good.json").get(), c.get());
}

}  // namespace
}  // namespace iw
