/*
 * Tests what the scene reader and writer load, save and refuse. Scenes come from code, inline JSON
 * or fixture files and pass through `loadScene` or `loadSceneText` and `saveScene`, in the
 * round-trip tests more than once so that the saved texts can be compared. A loaded scene stands
 * apart from the world until `replaceScene` attaches it, so it can be examined before component
 * hooks run. Refused input must give a null scene and an error that names the place.
 */
#include "tests/engine/scene/scene_fixture.h"

#include "engine/core/world.h"

namespace iw {
namespace {

using test::Other;
using test::Sample;

class SceneFile : public test::SceneTest {};

TEST_F(SceneFile, EveryFieldKindSurvivesSaveAndLoad) {
    // Built in code, so that nothing but the writer and reader stands between the values.
    auto scene = world.makeScene("built");
    SceneObject& root = scene->createObject("Root");
    root.tag = "Enemy";
    root.layer = 8;
    root.transform().setLocalPosition({1.5f, -2, 0.1f});
    root.transform().setLocalEulerAngles({10, 200, 30});
    // Both children are called Kid, so a name alone is ambiguous, and the saved references must
    // still come back to the right one of the two.
    SceneObject& a = scene->createObject("Kid", &root);
    SceneObject& b = scene->createObject("Kid", &root);
    b.setActive(false);
    b.layer = 13;
    auto& s = root.addComponent<Sample>();
    b.addComponent<Sample>();
    auto& peer2 = b.addComponent<Sample>();
    peer2.setEnabled(false);
    s.flag = true;
    s.count = -7;
    // 0.3 has no exact binary form, so the writer must print enough digits for the reader to
    // recover the same float. The check further down allows no tolerance.
    s.speed = 0.3f;
    s.label = "a \"label\"\n";
    s.offset = {1, 2};
    s.point = {0.1f, 0.2f, 0.3f};
    s.plane = {1, 2, 3, 4};
    s.turn = fromEuler({0, 90, 45});
    s.tint = {0.5f, 0.25f, 1, 0.75f};
    s.mood = Mood::Sleepy;
    s.other = &b;
    s.pivot = &a.transform();
    s.peer = &peer2;
    s.table.asset = assets().get<test::SpeedTable>("data/speeds.json");
    s.table.path = "data/speeds.json";
    s.numbers = {4, 5, 6};
    // The null must keep its place in the list, or the third target would move up to index 1.
    s.targets = {Ref<SceneObject>(a), nullptr, Ref<SceneObject>(b)};
    s.slot = {3, Ref<SceneObject>(root)};
    s.slots = {{1, Ref<SceneObject>(b)}, {2, nullptr}};

    std::string first = save(*scene);
    auto loaded = loadText(first);
    ASSERT_TRUE(loaded);
    // Equal texts would not reveal a field that the writer leaves out both times, hence the checks
    // of single values that follow.
    EXPECT_EQ(save(*loaded), first);

    SceneObject& r = *loaded->roots().at(0);
    ASSERT_EQ(r.children().size(), 2u);
    SceneObject& la = *r.children()[0];
    SceneObject& lb = *r.children()[1];
    EXPECT_EQ(r.tag, "Enemy");
    EXPECT_EQ(r.layer, 8);
    EXPECT_EQ(lb.layer, 13);
    EXPECT_FALSE(lb.activeSelf());
    EXPECT_EQ(r.transform().localPosition(), Vec3(1.5f, -2, 0.1f));
    // The rotation was set from Euler angles, and that conversion rounds, so the resulting
    // directions are compared with a tolerance while plain numbers must match exactly.
    EXPECT_LT(angleBetween(r.transform().forward(), root.transform().forward()), 0.01f);
    auto& ls = *r.getComponent<Sample>();
    EXPECT_TRUE(ls.flag);
    EXPECT_EQ(ls.count, -7);
    EXPECT_EQ(ls.speed, 0.3f);
    EXPECT_EQ(ls.label, s.label);
    EXPECT_EQ(ls.offset, s.offset);
    EXPECT_EQ(ls.point, s.point);
    EXPECT_EQ(ls.plane, s.plane);
    EXPECT_LT(angleBetween(ls.turn * axis::forward, s.turn * axis::forward), 0.01f);
    EXPECT_EQ(ls.tint, s.tint);
    EXPECT_EQ(ls.mood, Mood::Sleepy);
    EXPECT_EQ(ls.other.get(), &lb);
    EXPECT_EQ(ls.pivot.get(), &la.transform());
    EXPECT_EQ(ls.peer.get(), lb.getComponents<Sample>().at(1));
    EXPECT_FALSE(lb.getComponents<Sample>().at(1)->enabled());
    // This compares pointers: loading the same path must yield the asset already held, not an
    // equal copy.
    EXPECT_EQ(ls.table.get(), s.table.get());
    EXPECT_EQ(ls.numbers, s.numbers);
    ASSERT_EQ(ls.targets.size(), 3u);
    EXPECT_EQ(ls.targets[0].get(), &la);
    EXPECT_TRUE(ls.targets[1].empty());
    EXPECT_EQ(ls.targets[2].get(), &lb);
    EXPECT_EQ(ls.slot.count, 3);
    EXPECT_EQ(ls.slot.holder.get(), &r);
    ASSERT_EQ(ls.slots.size(), 2u);
    EXPECT_EQ(ls.slots[0].holder.get(), &lb);
    EXPECT_EQ(ls.slots[1].count, 2);
}

// The second save is compared with the first, not with the file, whose layout is free. One pass
// through the writer must reach a form that a further pass leaves unchanged.
TEST_F(SceneFile, AHandWrittenFileSavesTheSameAfterEveryLoad) {
    auto once = load("scenes/roundtrip.json");
    ASSERT_TRUE(once);
    std::string first = save(*once);
    auto twice = loadText(first);
    ASSERT_TRUE(twice);
    std::string second = save(*twice);
    EXPECT_EQ(first, second);

    // Indexed paths find the second of two siblings of one name, and a name ending in "[1]".
    SceneObject& root = *twice->roots()[0];
    auto& s = *root.getComponent<Sample>();
    EXPECT_EQ(s.other.get(), root.children()[1]);
    EXPECT_EQ(s.pivot.get(), &root.children()[0]->transform());
    EXPECT_EQ(s.peer.get(), root.children()[0]->getComponents<Sample>()[1]);
    EXPECT_EQ(s.targets[2].get(), root.children()[1]->children()[0]);
    EXPECT_EQ(twice->roots()[1]->getComponent<Sample>()->other.get(), root.children()[2]);
    EXPECT_EQ(root.children()[1]->layer, 17);
    EXPECT_FALSE(root.getComponent<Other>()->enabled());
}

TEST_F(SceneFile, LoadingRunsNoHooksUntilTheSceneIsAttached) {
    auto scene = load("scenes/roundtrip.json");
    ASSERT_TRUE(scene);
    // The samples are already in the scene here. `replaceScene` is what starts their hooks, and
    // those under an inactive object stay uncounted even then.
    EXPECT_EQ(world.record<test::HookCounts>().created, 0);
    world.replaceScene(std::move(scene));
    // Two samples sit under the inactive first "Child"; the two on the roots come alive.
    EXPECT_EQ(world.record<test::HookCounts>().created, 2);
    EXPECT_EQ(world.record<test::HookCounts>().enabled, 2);
}

TEST_F(SceneFile, PrefabInstancesGetOverridesAndTheirOwnInnerReferences) {
    auto scene = load("scenes/prefabs.json");
    ASSERT_TRUE(scene);
    SceneObject& a = *scene->findPath("A");
    SceneObject& b = *scene->findPath("B");
    EXPECT_EQ(a.tag, "Enemy");
    EXPECT_EQ(a.layer, 4);
    EXPECT_EQ(b.tag, "Player");  // the instance's tag beats the prefab's
    EXPECT_FALSE(b.activeSelf());
    EXPECT_EQ(a.transform().localPosition(), Vec3(1, 2, 3));
    EXPECT_EQ(scene->findPath("A/Hull")->transform().localPosition(), Vec3(0, -1, 0));

    // References inside a prefab point into their own instance.
    EXPECT_EQ(sample(*scene, "A").peer.get(), &sample(*scene, "A/Hull"));
    EXPECT_EQ(sample(*scene, "B").peer.get(), &sample(*scene, "B/Hull"));
    EXPECT_EQ(sample(*scene, "A").pivot.get(), &scene->findPath("A/Hull")->transform());
    // A reference in an override is resolved from the scene's point of view, so it can reach Dock,
    // which lies outside the boat prefab.
    EXPECT_EQ(sample(*scene, "B/Hull").other.get(), scene->findPath("Dock"));  // overridden
    EXPECT_EQ(sample(*scene, "A/Hull").other.get(), &a);

    // Overrides change one instance only.
    EXPECT_EQ(sample(*scene, "A/Hull").count, 2);
    EXPECT_EQ(sample(*scene, "B/Hull").count, 7);
    EXPECT_EQ(sample(*scene, "A").label, "boat");
    EXPECT_EQ(sample(*scene, "B").label, "b");
    EXPECT_EQ(sample(*scene, "B/Hull").label, "hull");  // not overridden: the prefab's

    // References from the scene into instances.
    Sample& dock = sample(*scene, "Dock");
    EXPECT_EQ(dock.peer.get(), &sample(*scene, "B/Hull"));
    EXPECT_EQ(dock.targets[0].get(), &a);
    EXPECT_EQ(dock.targets[2].get(), scene->findPath("Armada/Wing/Hull"));
}

// Values are layered from the inside out, field by field. The boat gives Hull the count 2 and the
// label "hull". The fleet changes the label for its Lead to "fleet hull", and the scene then sets
// the count of that Hull to 99, leaving the label alone.
TEST_F(SceneFile, TheOutermostOverrideWinsInNestedPrefabs) {
    auto scene = load("scenes/prefabs.json");
    ASSERT_TRUE(scene);
    EXPECT_EQ(sample(*scene, "Armada/Lead/Hull").count, 99);            // the scene's override
    EXPECT_EQ(sample(*scene, "Armada/Lead/Hull").label, "fleet hull");  // the fleet's override
    EXPECT_EQ(sample(*scene, "Armada/Wing/Hull").count, 2);             // the boat's own value
    EXPECT_EQ(sample(*scene, "Armada/Wing").other.get(), scene->findPath("Armada/Lead"));
    EXPECT_EQ(sample(*scene, "Armada/Wing").peer.get(), &sample(*scene, "Armada/Wing/Hull"));
    EXPECT_EQ(scene->findPath("Armada/Wing")->transform().localPosition(), Vec3(5, 0, 0));
}

// Saving writes instances out as plain objects with no link to their prefab. References into them
// must then work as ordinary scene paths, as Dock's into B does.
TEST_F(SceneFile, AnExpandedPrefabSceneSavesTheSameAgain) {
    auto scene = load("scenes/prefabs.json");
    ASSERT_TRUE(scene);
    std::string first = save(*scene);
    EXPECT_EQ(first.find("\"prefab\""), std::string::npos);
    auto again = loadText(first);
    ASSERT_TRUE(again);
    EXPECT_EQ(save(*again), first);
    EXPECT_EQ(sample(*again, "Dock").peer.get(), &sample(*again, "B/Hull"));
}

// A fixture under `errors/` with pieces its message must contain. They are searched for
// separately, so the wording between them may change without failing the case.
struct BadFile {
    const char* file;
    std::vector<const char*> says;  // parts the message must hold
};

class SceneFileErrors : public test::SceneTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(SceneFileErrors, AreRefusedWithFilePlaceAndReason) {
    const BadFile& bad = GetParam();
    SceneObject& keep = make("Keep");
    keep.addComponent<Sample>();
    // `auto` makes a copy, which freezes the counts from before the load. A reference would follow
    // later changes and compare equal to itself.
    auto before = world.record<test::HookCounts>();

    LoadResult r = loadScene(world, std::string("errors/") + bad.file);
    EXPECT_EQ(r.scene, nullptr);
    ASSERT_NE(r.error, "");
    for (const char* part : bad.says)
        EXPECT_NE(r.error.find(part), std::string::npos) << r.error << "\nlacks: " << part;
    // Nothing of the refused file ran or stayed; the current scene is as it was.
    EXPECT_EQ(world.record<test::HookCounts>().created, before.created);
    EXPECT_EQ(world.scene().objectCount(), 1u);
    EXPECT_EQ(world.scene().roots()[0], &keep);
}

// Places are spelled out down to the element, as in `slots[1].count`. A prefab loop is reported as
// the chain that closes it, such as loop_a to loop_b and back to loop_a, whereas the fan-out case
// is stopped by the limit on the number of objects.
INSTANTIATE_TEST_SUITE_P(
    Table, SceneFileErrors,
    ::testing::Values(
        BadFile{"malformed.json", {"errors/malformed.json: line 3, column 19", "malformed JSON"}},
        BadFile{"unknown_type.json",
                {"errors/unknown_type.json", "object A/B", "unknown component type \"Nope\""}},
        BadFile{"unknown_field.json", {"object A", "field sped", "no such field in Sample"}},
        BadFile{"wrong_kind.json",
                {"object A", "component Sample", "field count",
                 "expected a whole number, got a string"}},
        BadFile{"wrong_kind_nested.json",
                {"field slots[1].count", "expected a whole number, got a number with a fraction"}},
        BadFile{"wrong_size.json", {"field point", "expected an array of 3 numbers, got 2 values"}},
        BadFile{"out_of_range.json", {"field count", "10000000000 is out of range"}},
        BadFile{"number_overflow.json",
                {"errors/number_overflow.json: malformed JSON: number overflow parsing '1e400'"}},
        BadFile{"unknown_enum.json", {"field mood", "\"Happy\" is none of Calm, Angry, Sleepy"}},
        BadFile{"dangling_ref.json",
                {"object A", "field targets[1]", "\"A/Nowhere\" resolves to nothing"}},
        BadFile{"wrong_ref_type.json",
                {"field peer", "\"A:Other\" is a Other, the field takes a Sample"}},
        BadFile{"missing_component.json", {"field peer", "no component Sample[1] there"}},
        BadFile{"self_prefab.json",
                {"prefabs/self.json includes itself", "prefabs/self.json -> prefabs/self.json"}},
        BadFile{"loop_prefab.json",
                {"prefabs/loop_a.json includes itself",
                 "prefabs/loop_a.json -> prefabs/loop_b.json -> prefabs/loop_a.json"}},
        BadFile{
            "missing_prefab.json",
            {"errors/missing_prefab.json", "prefab prefabs/nowhere.json: the file does not exist"}},
        BadFile{"fan_out.json",
                {"prefabs/fan/f", "more than 20000 objects (prefab instances multiply)"}},
        BadFile{"two_roots.json",
                {"prefabs/two_roots.json: a prefab holds exactly one root object, not 2"}},
        BadFile{"asset_parent.json",
                {"object A", "field table", "../outside.json: the asset path leaves assets/"}},
        BadFile{"asset_absolute.json", {"field table", "/etc/passwd: the asset path is absolute"}},
        BadFile{"asset_missing.json", {"field table", "data/none.json: the file does not exist"}},
        BadFile{
            "asset_bad.json",
            {"field table", "data/bad_speeds.json: field walk: expected a number, got a string"}},
        BadFile{"asset_loop.json",
                {"data/loop.json: field next: data/loop.json: the asset includes itself"}},
        BadFile{"unknown_tag.json", {"object A/B", "unknown tag \"Boss\""}},
        BadFile{"unknown_layer.json", {"object A", "unknown layer \"Lava\""}},
        BadFile{"layer_range.json", {"object A", "a number from 0 to 31, got 32"}},
        BadFile{"missing_name.json", {"object A", "entry 0: the object needs a \"name\""}},
        BadFile{"unknown_key.json", {"unknown key \"colour\""}},
        BadFile{"slash_name.json", {"the name \"A/B\" holds a '/'"}},
        BadFile{"override_nowhere.json",
                {"errors/override_nowhere.json: object Boat",
                 "object \"Keel\", component Sample, field count: matches no field"}},
        BadFile{"override_wrong_kind.json",
                {"errors/override_wrong_kind.json: object Boat",
                 "override of object \"Hull\", component Sample, field count: expected a whole "
                 "number"}},
        BadFile{"instance_ref_nowhere.json",
                {"object Far", "field other", "\"Boat/Keel\" resolves to nothing"}},
        BadFile{"transform_component.json", {"the transform is given by \"transform\""}},
        BadFile{"objects_not_list.json",
                {"errors/objects_not_list.json: expected an array \"objects\""}},
        BadFile{"absent.json", {"errors/absent.json: the file does not exist"}}),
    [](const auto& info) {
        // GoogleTest takes no dots in a case name and advises against underscores, so
        // wrong_kind_nested.json becomes wrongkindnested. Names must be unique, so two files that
        // differ only in underscores would clash.
        std::string name = info.param.file;
        name = name.substr(0, name.find('.'));
        std::erase(name, '_');
        return name;
    });

TEST_F(SceneFile, APathOutOfTheAssetsFolderIsRefused) {
    // `scenes/../../x.json` goes one level down and two up, so it ends outside the folder although
    // it begins inside. Looking at the start of a path is not enough to refuse it.
    for (const char* path : {"../project.json", "/etc/hostname", "scenes/../../x.json", ""}) {
        LoadResult r = loadScene(world, path);
        EXPECT_EQ(r.scene, nullptr) << path;
        EXPECT_NE(r.error.find("the asset path"), std::string::npos) << r.error;
    }
}

TEST_F(SceneFile, ObjectsNestedTooDeepAreRefused) {
    std::string text = "{\"objects\": [";
    // Each of the 120 objects opens a brace and a bracket, so with the outer pair the JSON is 2 +
    // 240 = 242 levels deep. That is under the JSON limit of 256, which leaves the refusal to the
    // limit of 100 on nested objects.
    for (int i = 0; i < 120; ++i) text += "{\"name\": \"n\", \"children\": [";
    for (int i = 0; i < 120; ++i) text += "]}";
    text += "]}";
    LoadResult r = loadSceneText(world, text, "deep.json");
    EXPECT_EQ(r.scene, nullptr);
    EXPECT_NE(r.error.find("nested deeper than 100 levels"), std::string::npos) << r.error;
}

TEST_F(SceneFile, JsonNestedBeyondTheLimitIsRefusedWithFileAndLine) {
    std::string text = "{\"objects\": [\n{\"name\": \"A\", \"x\": " + std::string(45'000, '[') +
                       std::string(45'000, ']') + "}]}";
    LoadResult r = loadSceneText(world, text, "deep.json");
    EXPECT_EQ(r.scene, nullptr);
    EXPECT_EQ(r.error, "deep.json: line 2, column 273: nested deeper than 256 levels");
}

TEST_F(SceneFile, BracketsInsideNamesAreNotNesting) {
    // Either run of 300 would pass the limit of 256 if brackets in strings were counted. The
    // escaped quote between them must not be taken for the end of the string, or the braces after
    // it would count as nesting.
    std::string name = std::string(300, '[') + "\\\"" + std::string(300, '{');
    auto scene = loadText("{\"objects\": [{\"name\": \"" + name + "\"}]}");
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->roots().size(), 1u);
}

TEST_F(SceneFile, ReferencesToAnotherSceneCannotBeSaved) {
    auto scene = world.makeScene("a");
    // This scene is not the world's current one, and `make` puts Elsewhere into the latter. No
    // path within the saved scene can name that object, so the save gives an error and no text.
    auto& s = scene->createObject("A").addComponent<Sample>();
    s.other = &make("Elsewhere");
    SaveResult r = saveScene(*scene);
    EXPECT_EQ(r.text, "");
    EXPECT_NE(
        r.error.find("object A: component Sample: refers to Elsewhere, which is not in this scene"),
        std::string::npos)
        << r.error;
}

// A reference's place is kept in pieces until every object is built: the whole message, as
// written from a prefab and from an override, is still the one the place names.
TEST_F(SceneFile, AReferenceToNothingNamesItsWholePlace) {
    struct Case {
        const char* text;
        const char* error;
    };
    // In the first case the prefab's root is Raft in its own file and Dinghy in the scene, so the
    // message gives both paths. In the second the override is at fault, so the scene file and the
    // instance Lead are named. In the third "A" resolves, and the index 1 singles out "A/B".
    for (const Case& c : {
             Case{R"({"objects": [{"name": "Harbour", "children": [
                      {"prefab": "prefabs/lost_sail.json", "name": "Dinghy"}]}]})",
                  "prefabs/lost_sail.json: object Raft/Mast (scene object Harbour/Dinghy/Mast): "
                  "component Sample, field other: the reference \"Raft/Sail\" resolves to nothing"},
             Case{R"({"objects": [{"prefab": "prefabs/boat.json", "name": "Lead", "overrides": [
                      {"path": "Hull", "component": "Sample", "fields": {"other": "Nowhere"}}]}]})",
                  "harbour.json: object Lead, override of object \"Hull\", component Sample, "
                  "field other: the reference \"Nowhere\" resolves to nothing"},
             Case{R"({"objects": [{"name": "A", "components": [
                      {"type": "Other"}, {"type": "Sample", "fields": {"targets": ["A", "A/B"]}}]}]})",
                  "harbour.json: object A: component Sample, field targets[1]: the reference "
                  "\"A/B\" resolves to nothing"}}) {
        LoadResult r = loadSceneText(world, c.text, "harbour.json");
        EXPECT_EQ(r.scene, nullptr);
        EXPECT_EQ(r.error, c.error);
    }
}

// A binding is checked once references are placed, wherever it sits in the tree, and a wrong
// one refuses the whole load with the object and the component named.
TEST_F(SceneFile, AWrongBindingRefusesTheLoadNamingTheObject) {
    // The control case: the same tree with a target set loads, so the failure below comes from the
    // missing target.
    const char* good = R"({"objects": [{"name": "Dock", "children": [
        {"name": "Crane", "components": [{"type": "Binder", "fields": {"target": "Dock"}}]}]}]})";
    EXPECT_TRUE(loadText(good));

    // This `Binder` has no fields, so there is no reference that could fail to resolve, and the
    // check of the finished component must catch the null target. With `Other` in front, looking
    // at an object's first component would not be enough.
    const char* bad = R"({"objects": [{"name": "Dock", "children": [
        {"name": "Crane", "components": [{"type": "Other"}, {"type": "Binder"}]}]}]})";
    LoadResult r = loadSceneText(world, bad, "dock.json");
    EXPECT_EQ(r.scene, nullptr);
    EXPECT_EQ(r.error, "dock.json: object Dock/Crane, component Binder: its target is missing");
}

}  // namespace
}  // namespace iw
