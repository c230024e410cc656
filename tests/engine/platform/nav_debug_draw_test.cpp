/*
 * Checks the ribbon geometry used for navigation lines, then runs a small world in which the debug
 * drawing service shows the baked mesh and the path of an agent. The fixture registers physics,
 * navigation and debug drawing before it builds the ground, and the tests advance the world and
 * read the drawn meshes back through scene paths.
 */
#include "engine/platform/nav_debug_draw.h"

#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "tests/support/test_world.h"

namespace iw::test {
namespace {

TEST(NavRibbons, EachSegmentIsAFlatQuadOfTheWidthLiftedAboveIt) {
    Mesh m;
    // Points are taken in pairs, so four points give two separate segments, with 4 vertices and 6
    // indices each.
    ribbonMesh(m, {{0, 0, 0}, {4, 0, 0}, {1, 2, 1}, {1, 2, 5}}, 0.2f, 0.1f);
    ASSERT_EQ(m.vertices.size(), 8u);
    ASSERT_EQ(m.triangles.size(), 12u);
    EXPECT_EQ(m.check(), "");
    for (int q = 0; q < 2; ++q) {
        const Vec3* v = &m.vertices[size_t(q) * 4];
        EXPECT_NEAR(glm::distance(v[0], v[1]), 0.2f, 1e-5f);   // across
        EXPECT_NEAR(glm::distance(v[0], v[2]), 4, 1e-5f);      // along
        EXPECT_NEAR(glm::dot(v[1] - v[0], v[2] - v[0]), 0, 1e-5f);
    }
    EXPECT_FLOAT_EQ(m.vertices[0].y, 0.1f);
    // The second segment starts at height 2, and the lift of 0.1 is added to that.
    EXPECT_FLOAT_EQ(m.vertices[4].y, 2.1f);
}

class NavDebug : public TestWorld {
protected:
    NavDebug() {
        world.addService(std::make_unique<PhysicsWorld>());
        nav = &world.addService(std::make_unique<NavMesh>());
        world.addService(std::make_unique<NavDebugDraw>());
        SceneObject& ground = make("Ground");
        // The box is 1 high, so lowering its centre by half puts the walkable top at y = 0, where
        // the walker stands.
        ground.transform().setPosition({0, -0.5f, 0});
        ground.addComponent<BoxCollider>().size = {20, 1, 20};
        ground.addComponent<NavMeshSurface>();
    }
    // Returns null when no object has that path; an object that is found must carry a MeshFilter.
    const Mesh* shown(const char* path) {
        SceneObject* o = world.scene().findPath(path);
        return o ? o->getComponent<MeshFilter>()->sharedMesh() : nullptr;
    }
    NavMesh* nav = nullptr;
};

TEST_F(NavDebug, DrawsTheMeshBeforeAnyAgentNeedsItAndAnAgentsPath) {
    step(1);
    EXPECT_EQ(nav->source(), NavMesh::Source::Baked);
    ASSERT_NE(shown("Navigation Mesh Debug"), nullptr);
    EXPECT_GT(shown("Navigation Mesh Debug")->triangleCount(), 0u);
    // The path object exists with an empty mesh while no agent has a path.
    EXPECT_EQ(shown("Navigation Mesh Debug/Paths")->triangleCount(), 0u);

    SceneObject& walker = make("Walker");
    walker.transform().setPosition({-5, 0, 0});
    ASSERT_TRUE(walker.addComponent<NavMeshAgent>().setDestination({5, 0, 0}));
    step(2);
    const Mesh* path = shown("Navigation Mesh Debug/Paths");
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->triangleCount(), 2u);  // one straight leg
}

}  // namespace
}  // namespace iw::test
