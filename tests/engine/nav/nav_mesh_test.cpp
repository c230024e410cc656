/*
 * Checks what goes into the navigation mesh, how it answers queries and how it is kept in a cache
 * file. Most tests build a small scene and query the mesh directly: ready(), nearestPoint() and
 * findPath() bring it up to date themselves, so neither an agent nor a step is needed. The cache
 * tests bake in one world and then build the same level in a second world on the same folder,
 * where source() tells whether the file was used or the mesh baked again. Between the two loads
 * they may change or damage the file.
 */
#include "engine/nav/nav_cache.h"
#include "engine/nav/nav_geometry.h"
#include "engine/render/mesh_filter.h"
#include "tests/engine/nav/nav_fixture.h"

#include <fstream>
#include <iterator>

namespace iw::test {
namespace {

using MeshTest = NavTest;

TEST_F(MeshTest, OneMeshHoldsSeveralUnconnectedIslands) {
    island("A", 0, 0, 30, 30);
    island("B", 300, 0, 30, 30, 2);
    island("C", 0, -600, 30, 30);
    ASSERT_TRUE(nav->ready());
    for (Vec3 p : {Vec3(5, 0, 5), Vec3(305, 2, -5), Vec3(-5, 0, -605)}) {
        auto near = nav->nearestPoint(p);
        ASSERT_TRUE(near) << p.x << ", " << p.z;
        EXPECT_LT(glm::distance(*near, p), 0.2f);
    }
    EXPECT_EQ(nav->findPath({-10, 0, -10}, {10, 0, 10}).status, NavPathStatus::Complete);
    NavPath across = nav->findPath({0, 0, 0}, {300, 2, 0});
    // The islands share one mesh but no polygons join them, so the path stops on A at x = 15 less
    // the 0.5 m agent radius.
    EXPECT_EQ(across.status, NavPathStatus::Partial);
    ASSERT_FALSE(across.corners.empty());
    EXPECT_NEAR(across.corners.back().x, 14.5f, 0.2f);  // A's edge nearest to B
}

struct GeometryCase {
    const char* name;
    bool marked;
    bool body;
    bool trigger;
    // The parent does carry a surface. Its includeChildren is off, and Floor has none of its own,
    // so nothing takes the box in.
    bool childOfUnmarkedSurface;  // a child while the surface leaves children out
    bool walkable;
};

class GeometryTest : public NavTest, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(GeometryTest, OnlyStaticSolidCollidersOfMarkedObjectsAreWalkable) {
    const GeometryCase c = GetParam();
    SceneObject* parent = nullptr;
    if (c.childOfUnmarkedSurface) {
        parent = &make("Root");
        parent->addComponent<NavMeshSurface>().includeChildren = false;
    }
    SceneObject& o = make("Floor", parent);
    o.transform().setPosition({0, -0.5f, 0});
    auto& box = o.addComponent<BoxCollider>();
    box.size = {20, 1, 20};
    box.isTrigger = c.trigger;
    // Even a kinematic body, which forces do not move, keeps the box out of the mesh.
    if (c.body) o.addComponent<RigidBody>().isKinematic = true;
    if (c.marked) o.addComponent<NavMeshSurface>();
    // The box is the whole scene, so leaving it out means there is no mesh and no nearest point at
    // all, not merely one farther away.
    EXPECT_EQ(nav->nearestPoint({0, 0, 0}).has_value(), c.walkable) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GeometryTest,
    ::testing::Values(GeometryCase{"marked", true, false, false, false, true},
                      GeometryCase{"unmarked", false, false, false, false, false},
                      GeometryCase{"with a body", true, true, false, false, false},
                      GeometryCase{"trigger", true, false, true, false, false},
                      GeometryCase{"child left out", false, false, false, true, false}));

struct MeshCase {
    const char* name;
    Vec3 scale;
};

class MeshFilterTest : public NavTest, public ::testing::WithParamInterface<MeshCase> {};

TEST_P(MeshFilterTest, MeshesOfMarkedObjectsAreWalkableOnTheirTopFace) {
    SceneObject& o = make("Deck");
    o.transform().setPosition({0, -0.5f, 0});
    o.transform().setLocalScale(GetParam().scale);
    o.addComponent<MeshFilter>().setPrimitive("Box");
    // The object has no collider, so the walkable face can come only from the mesh filter.
    o.addComponent<NavMeshSurface>().useColliders = false;
    auto near = nav->nearestPoint({0, 0, 0});
    ASSERT_TRUE(near) << GetParam().name;
    EXPECT_NEAR(near->y, 0, 0.15f);
}

// A negative scale on one axis reverses the winding of the triangles. Taken as they are, the top
// face would point down and not count as floor, so the mirrored case needs the winding put right.
INSTANTIATE_TEST_SUITE_P(Cases, MeshFilterTest,
                         ::testing::Values(MeshCase{"plain", {20, 1, 20}},
                                           MeshCase{"mirrored", {-20, 1, 20}}));

TEST_F(MeshTest, ObjectsMarkedTwiceAreTakenOnce) {
    SceneObject& root = island("Root", 0, 0, 10, 10);
    // Inner is reached twice, through Root's surface and through its own. Counted both times it
    // would give 36 triangles.
    SceneObject& inner = make("Inner", &root);
    inner.addComponent<BoxCollider>();
    inner.addComponent<NavMeshSurface>();
    NavGeometry g = gatherNavGeometry(world.scene());
    EXPECT_EQ(g.triangleCount(), 24u);  // two boxes of twelve triangles
}

TEST_F(MeshTest, SteepSlopesAndHighStepsAreNotWalkable) {
    island("Ground", 0, 0, 40, 40);
    SceneObject& ramp = make("Ramp");
    ramp.transform().setPosition({0, 3, 15});
    ramp.transform().setEulerAngles({60, 0, 0});
    ramp.addComponent<BoxCollider>().size = {6, 0.2f, 10};
    ramp.addComponent<NavMeshSurface>();
    SceneObject& ledge = make("Ledge");
    ledge.transform().setPosition({-12, 0.5f, 0});  // a 1 m step over the 0.4 m limit
    ledge.addComponent<BoxCollider>().size = {6, 1, 6};
    ledge.addComponent<NavMeshSurface>();
    // The ledge's top is on the mesh but cannot be stepped onto, so the path ends on the ground
    // beside it.
    EXPECT_EQ(nav->findPath({0, 0, 0}, {-12, 1, 0}).status, NavPathStatus::Partial);
    auto onRamp = nav->nearestPoint({0, 3, 15});
    ASSERT_TRUE(onRamp);
    // Were the 60 degree ramp walkable, a point on it would lie close by. The ground is 3 m below.
    EXPECT_GT(glm::distance(*onRamp, Vec3(0, 3, 15)), 1);
}

TEST_F(MeshTest, BadSettingsAreReportedAndTheDefaultsUsed) {
    island("Ground", 0, 0, 20, 20);
    // A cell size of zero cannot divide the world into cells, so these settings must be refused.
    make("Settings").addComponent<NavMeshSettings>().settings.cellSize = 0;
    ASSERT_TRUE(nav->ready());
    EXPECT_TRUE(linesWith(world.log(), "cellSize") > 0);
    EXPECT_EQ(nav->settings(), NavMeshBuildSettings{});
}

TEST_F(MeshTest, SettingsComeFromTheScene) {
    island("Ground", 0, 0, 20, 20);
    NavMeshBuildSettings wide;
    wide.agentRadius = 2;
    make("Settings").addComponent<NavMeshSettings>().settings = wide;
    auto near = nav->nearestPoint({0, 0, 30});
    ASSERT_TRUE(near);
    EXPECT_NEAR(near->z, 8, 0.15f);  // the edge at 10, less the wider radius
}

TEST_F(MeshTest, ASurfaceAddedLaterBakesTheMeshAgain) {
    island("A", 0, 0, 20, 20);
    ASSERT_TRUE(nav->ready());
    // The mesh may still offer a point here, on A's edge about 90 m away, so the distance is
    // tested and not just whether a point was found.
    EXPECT_FALSE(nav->nearestPoint({100, 0, 0}) &&
                 glm::distance(*nav->nearestPoint({100, 0, 0}), Vec3(100, 0, 0)) < 1);
    // Nothing asks for a new bake; the next query must notice the added surface by itself.
    island("B", 100, 0, 20, 20);
    auto near = nav->nearestPoint({100, 0, 0});
    ASSERT_TRUE(near);
    EXPECT_LT(glm::distance(*near, Vec3(100, 0, 0)), 0.2f);
}

TEST_F(MeshTest, NoWalkableGeometryMeansNoMeshAndAgentsSayWhy) {
    NavMeshAgent& a = agent("Walker", {0, 0, 0});
    EXPECT_FALSE(nav->ready());
    EXPECT_FALSE(a.setDestination({1, 0, 0}));
    // Fifty steps without a mesh, and the reason is still logged a single time.
    seconds(1);
    EXPECT_EQ(linesWith(world.log(), "has no navigation mesh to stand on"), 1);
}

// The cache: a fresh folder per test, and a second world on the same folder as a later load.
class CacheTest : public NavTest {
protected:
    // The folder is named after the running test and the process, so tests do not read one
    // another's files. A parameterized test has a slash in its name, which puts its folder one
    // level deeper.
    CacheTest() : NavTest(freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name())) {}

    // Must stay the same as the level built in loadAgain: ground of 40 by 40 with its top at 0,
    // and a wall of 1 by 2 by 20. If one changes alone, the cache no longer fits and tests that
    // expect it to be read fail.
    void level() {
        SceneObject& g = island("Ground", 0, 0, 40, 40);
        wall(g, {0, 1, 0}, {1, 2, 20});
    }
    // Loads the same level in another world on the same folder.
    NavMesh::Source loadAgain(Log** log = nullptr) {
        // This destroys the world of the previous call, so a log pointer or otherNav kept from
        // that call must not be used any more.
        other = std::make_unique<World>();
        other->log().setEcho(false);
        other->log().setCapture(true);
        other->addService(std::make_unique<PhysicsWorld>());
        NavMesh& n = other->addService(std::make_unique<NavMesh>(cacheDir));
        SceneObject& g = other->scene().createObject("Ground");
        g.transform().setPosition({0, -0.5f, 0});
        g.addComponent<BoxCollider>().size = {40, 1, 40};
        g.addComponent<NavMeshSurface>();
        SceneObject& w = other->scene().createObject("Wall", &g);
        w.transform().setPosition({0, 1, 0});
        w.addComponent<BoxCollider>().size = {1, 2, 20};
        // Loads or bakes the mesh, so it has to come before source() is read.
        EXPECT_TRUE(n.ready());
        if (log) *log = &other->log();
        otherNav = &n;
        return n.source();
    }
    std::vector<uint8_t> fileBytes() {
        std::ifstream in(nav->cacheFile(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void writeBytes(const std::vector<uint8_t>& b) {
        // Truncating matters where the new contents are shorter: the old tail would otherwise stay
        // in the file.
        std::ofstream out(nav->cacheFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }

    std::unique_ptr<World> other;
    NavMesh* otherNav = nullptr;
};

TEST_F(CacheTest, FirstLoadBakesAndLaterLoadsReadTheCache) {
    level();
    ASSERT_TRUE(nav->ready());
    EXPECT_EQ(nav->source(), NavMesh::Source::Baked);
    EXPECT_TRUE(std::filesystem::exists(nav->cacheFile()));
    const NavPath baked = nav->findPath({-8, 0, 0}, {8, 0, 0});

    Log* log = nullptr;
    EXPECT_EQ(loadAgain(&log), NavMesh::Source::Cache);
    EXPECT_TRUE(linesWith(*log, "Navigation mesh read from") > 0);
    const NavPath cached = otherNav->findPath({-8, 0, 0}, {8, 0, 0});
    // The corners are compared exactly, with no tolerance, because a mesh read back from the file
    // must answer just as the baked one did.
    ASSERT_EQ(cached.corners.size(), baked.corners.size());
    for (size_t i = 0; i < cached.corners.size(); ++i)
        EXPECT_EQ(cached.corners[i], baked.corners[i]);
}

TEST_F(CacheTest, ChangedGeometryMakesTheCacheStaleAndItIsBakedAgain) {
    SceneObject& g = island("Ground", 0, 0, 40, 40);
    wall(g, {0, 1, 0}, {1, 2, 30});  // longer than the wall loadAgain builds
    ASSERT_TRUE(nav->ready());
    Log* log = nullptr;
    EXPECT_EQ(loadAgain(&log), NavMesh::Source::Baked);
    EXPECT_TRUE(linesWith(*log, "is out of date") > 0);
    // A stale file is sound but belongs to other geometry, so it must not be reported as damaged.
    EXPECT_EQ(linesWith(*log, "damaged"), 0);
    // The bake just before replaced the file with one for the 20 m wall, so the same level now
    // finds its own cache.
    EXPECT_EQ(loadAgain(), NavMesh::Source::Cache);
}

struct Damage {
    const char* name;
    // A plain function pointer is enough, as none of the lambdas captures anything.
    void (*apply)(std::vector<uint8_t>&);
};

class DamagedCacheTest : public CacheTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedCacheTest, DamagedCacheIsReportedBakedAgainAndRewritten) {
    level();
    ASSERT_TRUE(nav->ready());
    std::vector<uint8_t> bytes = fileBytes();
    GetParam().apply(bytes);
    // The file is damaged after the first world has finished with it, so the second world is the
    // one that meets the damage.
    writeBytes(bytes);

    Log* log = nullptr;
    EXPECT_EQ(loadAgain(&log), NavMesh::Source::Baked) << GetParam().name;
    EXPECT_EQ(linesWith(*log, "is damaged"), 1) << GetParam().name;
    // Uses the second world's mesh, and has to run before the next loadAgain replaces that world.
    const NavPath path = otherNav->findPath({-8, 0, 0}, {8, 0, 0});
    EXPECT_EQ(path.status, NavPathStatus::Complete);
    EXPECT_EQ(loadAgain(), NavMesh::Source::Cache) << "rewritten";
}

// The flipped byte leaves the length right, so a check of size alone would miss it. The other
// cases change the length, from a single byte lost to nothing left.
INSTANTIATE_TEST_SUITE_P(
    Ways, DamagedCacheTest,
    ::testing::Values(Damage{"empty", [](std::vector<uint8_t>& b) { b.clear(); }},
                      Damage{"cut by a byte", [](std::vector<uint8_t>& b) { b.pop_back(); }},
                      Damage{"cut in half", [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }},
                      Damage{"a byte flipped", [](std::vector<uint8_t>& b) { b[b.size() / 2] ^= 0x40; }},
                      Damage{"another file", [](std::vector<uint8_t>& b) { b.assign(300, 'x'); }}),
    [](const auto& info) {
        std::string n = info.param.name;
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can hold.
        for (char& c : n) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return n;
    });

// A file whose checksum is sound but whose tile does not match its own header (written by a
// faulty build or by hand) is caught before Detour reads it.
TEST_F(CacheTest, TileThatDisagreesWithItsHeaderIsNotTrusted) {
    level();
    ASSERT_TRUE(nav->ready());
    NavGeometry g = gatherNavGeometry(world.scene());
    // The key must equal the one the second world works out for its own level. With another key
    // the file would count as out of date and the tile would not be what gets it refused.
    const uint64_t key = navGeometryHash(g, nav->settings());
    NavCacheRead read = readNavCache(nav->cacheFile(), key);
    ASSERT_TRUE(read.mesh);
    read.mesh->tiles.front().resize(read.mesh->tiles.front().size() - 4);
    // Written through the normal writer, so everything around the shortened tile is in order. An
    // empty string means the write succeeded.
    ASSERT_EQ(writeNavCache(nav->cacheFile(), key, *read.mesh), "");

    Log* log = nullptr;
    EXPECT_EQ(loadAgain(&log), NavMesh::Source::Baked);
    EXPECT_TRUE(linesWith(*log, "is damaged (a tile's size does not match its counts)") > 0);
}

TEST_F(CacheTest, ACacheThatCannotBeWrittenIsReportedAndTheMeshStillWorks) {
    // The fixture cleared this path without creating a folder, so a plain file can take its place
    // and block the cache.
    std::filesystem::create_directories(cacheDir.parent_path());
    { std::ofstream blocker(cacheDir); }  // a file where the folder should be
    level();
    EXPECT_TRUE(nav->ready());
    EXPECT_TRUE(linesWith(world.log(), "Navigation mesh cache not written") > 0);
    std::filesystem::remove(cacheDir);
}

}  // namespace
}  // namespace iw::test
