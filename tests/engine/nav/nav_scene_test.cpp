/*
 * Loads levels from scene text into a world that knows the physics and nav types, then sends a
 * NavMeshAgent across them. Both tests take the same path: parse the text, check the error, hand
 * the scene to the world, look the soldier up, set a destination and run time. One checks that
 * values in the text reach the agent, the mesh and the path; the other that a second load replaces
 * the first agent.
 */
#include "engine/nav/nav_types.h"
#include "engine/physics/physics_types.h"
#include "engine/scene/asset_store.h"
#include "engine/scene/scene_file.h"
#include "tests/engine/nav/nav_fixture.h"

namespace iw::test {
namespace {

class NavScene : public NavTest {
protected:
    NavScene() {
        world.addService(std::make_unique<AssetStore>(IW_FIXTURES));
        registerPhysicsTypes(world.types());
        registerNavTypes(world.types());
    }
};

// A level as a scene file: settings, an island with a hut on it, and a soldier's agent.
TEST_F(NavScene, ASceneFileSetsUpTheMeshAndTheAgent) {
    LoadResult loaded = loadSceneText(world, R"({"objects": [
        {"name": "Navigation", "components": [{"type": "NavMeshSettings",
            "fields": {"settings": {"agentRadius": 1, "cellSize": 0.3, "cellHeight": 0.15}}}]},
        {"name": "Island", "transform": {"position": [0, -0.5, 0]},
         "components": [{"type": "BoxCollider", "fields": {"size": [30, 1, 30]}},
                        {"type": "NavMeshSurface"}],
         "children": [{"name": "Hut", "active": false, "transform": {"position": [0, 2, 0]},
                       "components": [{"type": "BoxCollider", "fields": {"size": [4, 4, 4]}}]}]},
        {"name": "Soldier", "transform": {"position": [-10, 0, 0]},
         "components": [{"type": "NavMeshAgent", "fields": {"speed": 5, "stoppingDistance": 1,
             "autoBraking": false, "radius": 1}}]}]})",
                                      "raid.json");
    ASSERT_EQ(loaded.error, "");
    // The scene moves into the world here, so the soldier has to be looked up through
    // world.scene() from now on.
    world.replaceScene(std::move(loaded.scene));
    auto* agent = world.scene().find("Soldier")->getComponent<NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->speed, 5);
    EXPECT_FALSE(agent->autoBraking);
    ASSERT_TRUE(agent->setDestination({10, 0, 0}));
    EXPECT_EQ(nav->settings().agentRadius, 1);
    // The straight line from x = -10 to x = 10 is 20 long. The hut, 4 wide at the origin, lies
    // across it, so more than 21 remaining means a detour.
    steps(1);
    // The hut is inactive but still part of the level: the path goes round it.
    EXPECT_GT(agent->remainingDistance(), 21);
    seconds(8);
    // The agent stops about its stoppingDistance of 1 short of the target. Eight seconds at speed
    // 5 are enough for 40 m, well beyond the detour.
    EXPECT_NEAR(flatDistance(agent->transform().position(), {10, 0, 0}), 1, 0.8f);
}

// A retry loads the same scene again: the old scene's agents leave with it.
TEST_F(NavScene, ReloadingTheSceneStartsAFreshCrowd) {
    const char* text = R"({"objects": [
        {"name": "Island", "transform": {"position": [0, -0.5, 0]},
         "components": [{"type": "BoxCollider", "fields": {"size": [30, 1, 30]}},
                        {"type": "NavMeshSurface"}]},
        {"name": "Soldier", "transform": {"position": [-10, 0, 0]},
         "components": [{"type": "NavMeshAgent"}]}]})";
    for (int load = 0; load < 2; ++load) {
        LoadResult loaded = loadSceneText(world, text, "raid.json");
        ASSERT_EQ(loaded.error, "");
        world.replaceScene(std::move(loaded.scene));
        auto* agent = world.scene().find("Soldier")->getComponent<NavMeshAgent>();
        ASSERT_TRUE(agent->setDestination({10, 0, 0}));
        seconds(1);
        // On the second pass a count of 2 would mean that the replaced scene's agent was still in
        // the crowd.
        EXPECT_EQ(nav->crowdSize(), 1) << "load " << load;
        EXPECT_GT(agent->transform().position().x, -8) << "load " << load;
    }
}

}  // namespace
}  // namespace iw::test
