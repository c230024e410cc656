/*
 * Tests prefab instances marked `onDemand`, which load as bare roots and get their insides later,
 * if at all. Scene JSON written inline goes to `loadSceneText`, often with a chooser callback that
 * calls `build` on chosen roots while the load is still running. The outcome is held against a
 * full load of the same text without the mark, so both ways must agree on the scene and on the
 * error message. Parts left unbuilt stay listed in the scene's `unbuiltParts`, which running
 * tolerates and saving refuses.
 */
#include "tests/engine/scene/scene_fixture.h"

#include "engine/core/world.h"

namespace iw {
namespace {

using test::Sample;

// A dock whose references reach into the fleet's boats, and a fleet whose second boat and
// reserve (a prefab of prefabs) are built on demand, the boat with overrides that reach back
// out to the dock. `mark` is what those two entries say of themselves.
std::string harbour(const std::string& mark = R"("active": false, "onDemand": true)") {
    // The mark is spliced in twice, so B and Reserve share one state. The default leaves both
    // unbuilt, while `"active": false` alone gives the same scene built at load, the yardstick for
    // comparison.
    return R"({"objects": [
  {"name": "Dock", "components": [
    {"type": "Sample", "fields": {"other": "Fleet/B", "peer": "Fleet/B/Hull:Sample",
                                  "targets": ["Fleet/A", "Fleet/B/Hull"]}},
    {"type": "Binder", "fields": {"target": "Fleet/B/Hull"}}]},
  {"name": "Fleet", "children": [
    {"prefab": "prefabs/boat.json", "name": "A"},
    {"prefab": "prefabs/boat.json", "name": "B", )" + mark + R"(, "tag": "Player",
     "transform": {"position": [4, 0, 0]},
     "overrides": [{"path": "Hull", "component": "Sample", "fields": {"count": 7, "other": "Dock"}}]},
    {"prefab": "prefabs/fleet.json", "name": "Reserve", )" + mark + R"(},
    {"name": "Tail"}]}]})";
}

class PartsOnDemand : public test::SceneTest {
protected:
    // Hides the fixture's `load(path)`, which reads a file and expects success. This one takes the
    // text itself and returns the whole result, error included.
    LoadResult load(const std::string& text, const PartChooser& choose = {}) {
        return loadSceneText(world, text, "harbour.json", choose);
    }
};

// With no chooser, B and Reserve exist only as roots. A reference to such a root resolves at once,
// while one into its inside stays null, keeps its index in a list, and does not fail the load.
TEST_F(PartsOnDemand, AreOnlyTheirRootsUntilBuilt) {
    LoadResult r = load(harbour());
    ASSERT_EQ(r.error, "");
    Scene& scene = *r.scene;
    SceneObject* b = scene.findPath("Fleet/B");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->children().empty());
    EXPECT_EQ(b->getComponent<Sample>(), nullptr);
    // The entry's own properties are there already.
    EXPECT_FALSE(b->activeSelf());
    EXPECT_EQ(b->tag, "Player");
    EXPECT_EQ(b->transform().localPosition(), Vec3(4, 0, 0));
    EXPECT_EQ(scene.findPath("Fleet/Reserve")->children().size(), 0u);

    Sample& dock = sample(scene, "Dock");
    EXPECT_EQ(dock.other.get(), b);  // the root resolves
    EXPECT_FALSE(dock.peer);         // the inside does not, yet
    EXPECT_EQ(dock.targets[0].get(), scene.findPath("Fleet/A"));
    EXPECT_FALSE(dock.targets[1]);
    EXPECT_EQ(scene.unbuiltParts.size(), 2u);
}

TEST_F(PartsOnDemand, BuiltComeOutAsAFullLoadMakesThem) {
    LoadResult full = load(harbour(R"("active": false)"));
    LoadResult built = load(harbour(), buildEveryPart);
    ASSERT_EQ(full.error, "");
    ASSERT_EQ(built.error, "");
    // Objects, components, fields, overrides, references and sibling order, all at once.
    EXPECT_EQ(save(*built.scene), save(*full.scene));
    EXPECT_TRUE(built.scene->unbuiltParts.empty());

    Scene& scene = *built.scene;
    Sample& dock = sample(scene, "Dock");
    Sample& hull = sample(scene, "Fleet/B/Hull");
    EXPECT_EQ(dock.peer.get(), &hull);                                 // outside in
    EXPECT_EQ(dock.targets[1].get(), scene.findPath("Fleet/B/Hull"));
    EXPECT_EQ(hull.other.get(), scene.findPath("Dock"));               // inside out
    EXPECT_EQ(hull.count, 7);
    EXPECT_EQ(sample(scene, "Fleet/B").peer.get(), &hull);             // inside in
    // Wing and Lead are instances nested in the fleet prefab, so building Reserve also built what
    // it contains, and the reference between them landed inside this Reserve.
    EXPECT_EQ(sample(scene, "Fleet/Reserve/Wing").other.get(), scene.findPath("Fleet/Reserve/Lead"));
    EXPECT_EQ(scene.findPath("Fleet/B")->tag, "Player");
}

TEST_F(PartsOnDemand, TheChooserBuildsWhatItAsksForBeforeTheBindingsAreChecked) {
    std::vector<std::string> offered;
    // The chooser runs during the load, so `offered` is filled by the time the result is examined.
    // The paths are taken before the first build, because building takes a root off the unbuilt
    // list.
    LoadResult r = load(harbour(), [&](Scene& scene, OnDemandParts& parts) {
        for (SceneObject* root : parts.unbuilt()) offered.push_back(root->path());
        EXPECT_TRUE(parts.build(*scene.findPath("Fleet/B")));
        EXPECT_TRUE(parts.build(*scene.findPath("Fleet/B")));  // a second time: nothing
        EXPECT_TRUE(parts.build(*scene.findPath("Dock")));     // no part: nothing
        EXPECT_EQ(parts.unbuilt().size(), 1u);
    });
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(offered, (std::vector<std::string>{"Fleet/B", "Fleet/Reserve"}));
    EXPECT_EQ(r.scene->findPath("Fleet/B")->children().size(), 1u);
    // A second `Sample` here would mean that the repeated `build` had added the prefab's content
    // again.
    EXPECT_EQ(r.scene->findPath("Fleet/B")->getComponents<Sample>().size(), 1u);
    EXPECT_EQ(r.scene->findPath("Fleet/Reserve")->children().size(), 0u);
    EXPECT_EQ(sample(*r.scene, "Dock").peer.get(), &sample(*r.scene, "Fleet/B/Hull"));
}

// A part that cannot be built. `entry` must contain the word MARK, which the test replaces, so
// that one entry serves both the full and the on-demand load.
struct BrokenPart {
    const char* name;
    std::string entry;  // under "Harbour", beside a "Quay" that refers to "Harbour/Dinghy/Mast"
};

void PrintTo(const BrokenPart& p, std::ostream* out) { *out << p.name; }

class BrokenParts : public test::SceneTest, public ::testing::WithParamInterface<BrokenPart> {};

// The message is the one a full load gives, and no scene is left; left unbuilt, the part costs
// nothing and fails nothing.
TEST_P(BrokenParts, FailTheLoadThatBuildsThemAsAFullLoadFails) {
    auto text = [&](const std::string& mark) {
        // The 4 characters of MARK are swapped in a copy of the entry. Without that word `find`
        // would return `npos` and `replace` would throw `std::out_of_range`.
        return R"({"objects": [{"name": "Harbour", "children": [
          {"name": "Quay", "components": [{"type": "Sample", "fields": {"other": "Harbour/Dinghy/Mast"}}]},
          )" + std::string(GetParam().entry).replace(GetParam().entry.find("MARK"), 4, mark) + "]}]}";
    };
    LoadResult full = loadSceneText(world, text(R"("active": false)"), "harbour.json");
    // Guards the comparison further down: if the full load succeeded, two empty error strings
    // would count as a match.
    ASSERT_NE(full.error, "");
    bool refused = true;
    LoadResult built = loadSceneText(world, text(R"("active": false, "onDemand": true)"),
                                     "harbour.json", [&](Scene& scene, OnDemandParts& parts) {
                                         // `build` tells the chooser of the failure by returning
                                         // false. The load fails as well, though the chooser just
                                         // notes the result and returns.
                                         refused = !parts.build(*scene.findPath("Harbour/Dinghy"));
                                     });
    EXPECT_TRUE(refused);
    EXPECT_EQ(built.error, full.error);
    EXPECT_EQ(built.scene, nullptr);

    LoadResult unbuilt =
        loadSceneText(world, text(R"("active": false, "onDemand": true)"), "harbour.json");
    EXPECT_EQ(unbuilt.error, "");
}

// In the first case Mast exists and its own reference leads nowhere. In the last the prefab is
// sound and Quay's reference is at fault: a boat has no Mast, which shows only once the boat is
// built.
INSTANTIATE_TEST_SUITE_P(
    PartsOnDemand, BrokenParts,
    ::testing::Values(
        BrokenPart{"AReferenceInsideGoesNowhere",
                   R"({"prefab": "prefabs/lost_sail.json", "name": "Dinghy", MARK})"},
        BrokenPart{"ThePrefabIsMissing",
                   R"({"prefab": "prefabs/nowhere.json", "name": "Dinghy", MARK})"},
        BrokenPart{"AnOverrideMatchesNothing",
                   R"({"prefab": "prefabs/boat.json", "name": "Dinghy", MARK, "overrides": [
                       {"path": "Keel", "component": "Sample", "fields": {"count": 3}}]})"},
        BrokenPart{"ItsPrefabIsAMarkedInstanceItself",
                   R"({"prefab": "prefabs/moored_boat.json", "name": "Dinghy", MARK})"},
        BrokenPart{"AReferenceFromOutsideFindsNothingInside",
                   R"({"prefab": "prefabs/boat.json", "name": "Dinghy", MARK})"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadMark {
    const char* name;
    std::string entry;
    std::string error;
};

void PrintTo(const BadMark& m, std::ostream* out) { *out << m.name; }

class BadMarks : public test::SceneTest, public ::testing::WithParamInterface<BadMark> {};

TEST_P(BadMarks, AreRefusedAtLoad) {
    // The entry becomes the sole child of Fleet, hence `object Fleet: entry 0` in the messages. No
    // chooser is passed, so a bad mark must be caught on reading, not when the part is built.
    LoadResult r = loadSceneText(world, R"({"objects": [{"name": "Fleet", "children": [)" +
                                            GetParam().entry + "]}]}",
                                 "fleet.json");
    EXPECT_EQ(r.error, GetParam().error);
    EXPECT_EQ(r.scene, nullptr);
}

// An instance is active unless told otherwise, so leaving out `active` and writing `true` give the
// same message. For a mark inside a prefab, the message names both the place in the prefab, Pier,
// and the scene object it became, Fleet/P.
INSTANTIATE_TEST_SUITE_P(
    PartsOnDemand, BadMarks,
    ::testing::Values(
        BadMark{"AnActiveInstance",
                R"({"prefab": "prefabs/boat.json", "name": "B", "onDemand": true})",
                "fleet.json: object Fleet: entry 0: an instance built on demand must be inactive "
                "(\"active\": false)"},
        BadMark{"AnInstanceSaidActive",
                R"({"prefab": "prefabs/boat.json", "name": "B", "active": true, "onDemand": true})",
                "fleet.json: object Fleet: entry 0: an instance built on demand must be inactive "
                "(\"active\": false)"},
        BadMark{"AnInstanceWithoutItsOwnName",
                R"({"prefab": "prefabs/boat.json", "active": false, "onDemand": true})",
                "fleet.json: object Fleet: entry 0: an instance built on demand needs its own "
                "\"name\""},
        BadMark{"AMarkThatIsNoBool",
                R"({"prefab": "prefabs/boat.json", "name": "B", "active": false, "onDemand": 1})",
                "fleet.json: object Fleet: entry 0: onDemand: expected true or false, got a whole number"},
        BadMark{"AMarkInsideAPrefab", R"({"prefab": "prefabs/moored.json", "name": "P"})",
                "prefabs/moored.json: object Pier (scene object Fleet/P): entry 0: only an instance "
                "written in the scene file can be built on demand"},
        BadMark{"AMarkOnAnObject", R"({"name": "B", "active": false, "onDemand": true})",
                "fleet.json: object Fleet: entry 0: unknown key \"onDemand\""}),
    [](const auto& info) { return std::string(info.param.name); });

// A false mark counts as none: without a chooser, B gets its Hull and Reserve its Lead and Wing.
TEST_F(PartsOnDemand, AFalseMarkBuildsTheInstanceAtLoad) {
    LoadResult r = load(harbour(R"("active": false, "onDemand": false)"));
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.scene->findPath("Fleet/B")->children().size(), 1u);
    EXPECT_EQ(r.scene->findPath("Fleet/Reserve")->children().size(), 2u);
    EXPECT_TRUE(r.scene->unbuiltParts.empty());
}

// Written out, a part left unbuilt would read back as an empty object, its prefab lost.
TEST_F(PartsOnDemand, ASceneWithAPartLeftUnbuiltIsNotWritten) {
    LoadResult r = load(harbour(), [](Scene& scene, OnDemandParts& parts) {
        parts.build(*scene.findPath("Fleet/B"));
    });
    ASSERT_EQ(r.error, "");
    SaveResult saved = saveScene(*r.scene);
    EXPECT_EQ(saved.text, "");
    EXPECT_EQ(saved.error, "scene harbour: object Fleet/Reserve: a part built on demand was never "
                           "built, so the scene cannot be written whole");
}

// A call to an unbuilt part's empty root waits for the part, as one into its inside does; the
// load that builds the part checks it.
TEST_F(PartsOnDemand, ACallToAnUnbuiltRootIsCheckedByTheLoadThatBuildsIt) {
    // Crane's `Caller` needs a `Sample` on its target, and the two parts differ in that: a boat
    // has one on its root, a fleet does not.
    auto crane = [](const char* target) {
        return std::string(R"({"objects": [
  {"name": "Crane", "components": [{"type": "Caller", "fields": {"target": ")") + target + R"("}}]},
  {"name": "Fleet", "children": [
    {"prefab": "prefabs/boat.json", "name": "B", "active": false, "onDemand": true},
    {"prefab": "prefabs/fleet.json", "name": "Reserve", "active": false, "onDemand": true}]}]})";
    };
    // Unbuilt, both roots pass because the check is put off. Built, B passes and Reserve fails.
    // Fleet holds no `Sample` either, but it is an ordinary object, so it fails without waiting
    // for a build.
    EXPECT_EQ(load(crane("Fleet/B")).error, "");
    EXPECT_EQ(load(crane("Fleet/B"), buildEveryPart).error, "");
    EXPECT_EQ(load(crane("Fleet/Reserve")).error, "");
    EXPECT_EQ(load(crane("Fleet/Reserve"), buildEveryPart).error,
              "harbour.json: object Crane, component Caller: its target holds no Sample");
    EXPECT_EQ(load(crane("Fleet")).error,
              "harbour.json: object Crane, component Caller: its target holds no Sample");
}

TEST_F(PartsOnDemand, ASceneWithUnbuiltPartsRunsAndUnloads) {
    LoadResult r = load(harbour(), [](Scene& scene, OnDemandParts& parts) {
        parts.build(*scene.findPath("Fleet/B"));
    });
    ASSERT_EQ(r.error, "");
    // The pointers are taken before the move, which leaves `r.scene` null. The objects keep their
    // addresses when the scene changes owner.
    SceneObject* reserve = r.scene->findPath("Fleet/Reserve");
    SceneObject* b = r.scene->findPath("Fleet/B");
    world.replaceScene(std::move(r.scene));
    reserve->setActive(true);  // an unbuilt root is an empty object
    b->setActive(true);
    step(2);
    auto& hooks = world.record<test::HookCounts>();
    int created = hooks.created;
    // Reserve adds nothing to the sum although it was activated, since the components of its boats
    // come with a build.
    EXPECT_EQ(created, 1 + 2 + 2);  // the dock's, A's two and B's two
    world.replaceScene(world.makeScene("next"));
    EXPECT_EQ(hooks.destroyed, created);
    EXPECT_EQ(world.scene().objectCount(), 0u);
}

}  // namespace
}  // namespace iw
