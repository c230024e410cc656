/*
 * Checks the kit's meshes, which are asked for by name. One parameterized test puts each listed
 * name through the same geometry checks, and plain tests then look at the names, the sizes, the
 * waterline strip, the difference between the sides and the robot's rest pose. The last two tests
 * put a KitMesh on a scene object and look at the mesh its MeshFilter receives, or at the log when
 * there is nothing to show.
 */
#include "game/art/mesh_kit.h"

#include "engine/core/scene_object.h"
#include "engine/render/mesh_filter.h"
#include "game/art/figure_kit.h"
#include "game/art/ship_kit.h"
#include "tests/game/art/mesh_check.h"
#include "tests/support/test_world.h"

#include <set>

namespace art {
namespace {

class KitMeshes : public ::testing::TestWithParam<std::string> {};

// Closed, outward and low-poly: what the renderer's culling and the phone's budget need.
TEST_P(KitMeshes, AreClosedOutwardLowPolySolids) {
    iw::Mesh m = makeKitMesh(GetParam());
    // An unknown name gives an empty mesh, not an error, so stop here instead of measuring
    // nothing.
    ASSERT_GT(m.triangleCount(), 0u);
    EXPECT_EQ(m.check(), "");
    EXPECT_EQ(test::openEdge(m), "");
    // The sign of the volume shows the winding: a solid turned inside out would give the same size
    // with a minus.
    EXPECT_GT(test::signedVolume(m), 0);
    EXPECT_TRUE(test::normalsAgree(m));
    // One colour per vertex; the waterline test below reads both lists with one index.
    EXPECT_EQ(m.colors.size(), m.vertices.size());
    EXPECT_LE(m.triangleCount(), 2500u);
}

INSTANTIATE_TEST_SUITE_P(All, KitMeshes, ::testing::ValuesIn(kitMeshNames()),
                         [](const auto& info) {
                             std::string n = info.param;
                             // Test names may hold only letters, digits and underscores, so
                             // "Hull/Destroyer/Friend" runs as "Hull_Destroyer_Friend".
                             for (char& c : n) if (c == '/') c = '_';
                             return n;
                         });

TEST(MeshKit, NamesAreUniqueAndCoverTheFormsOfTheGame) {
    const auto& names = kitMeshNames();
    // A set drops duplicates, so the two sizes agree only when no name is listed twice.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    for (const char* n : {"Warship/Destroyer/Friend", "Hull/Battleship/Foe", "Turret/Gun/Foe",
                          "Turret/ShoreBase/Foe", "Turret/ShoreHead/Foe", "Submarine/Friend",
                          "Robot/Friend", "Robot/Arm/Foe", "Soldier/Foe", "Soldier/Rifle/Friend",
                          "Shore/Beach", "Shore/Rock3", "Shore/Cliff", "Shore/Pier", "Shore/Palm",
                          "Sea/Mine", "Sea/Checkpoint", "Marker/Friend", "Marker/Foe"})
        EXPECT_TRUE(isKitMeshName(n)) << n;
    // A ship's name is incomplete without its side.
    EXPECT_FALSE(isKitMeshName("Warship/Destroyer"));
    EXPECT_EQ(makeKitMesh("Nothing").triangleCount(), 0u);
}

TEST(MeshKit, FiguresAndHullsHaveTheirSizes) {
    HullShape s = hullShapeOf(HullClass::Destroyer);
    iw::Bounds hull = makeKitMesh("Hull/Destroyer/Friend").bounds();
    EXPECT_NEAR(hull.size().z, s.length, 0.6f);
    // Hulls are modelled with the waterline at y = 0, so the keel lies one draft below it.
    EXPECT_NEAR(hull.min().y, -s.draft, 1e-3f);
    EXPECT_NEAR(hull.size().x, s.beam, 0.3f);
    EXPECT_NEAR(makeKitMesh("Soldier/Foe").bounds().max().y, 1.8f, 0.1f);
    EXPECT_NEAR(makeKitMesh("Robot/Friend").bounds().max().y, 6.0f, 0.6f);
    EXPECT_NEAR(makeKitMesh("Robot/Friend").bounds().min().y, 0.0f, 1e-3f);  // standing on its feet
    EXPECT_NEAR(makeKitMesh("Submarine/Foe").bounds().size().z, 14.0f, 0.8f);
    // Ships look along +z: the bow is narrower than the stern.
    iw::Mesh ship = makeKitMesh("Hull/Frigate/Foe");
    // The bands are cut from a length of 18: the bow is z above 0.4 * 18 = 7.2, the stern z below
    // -0.45 * 18 = -8.1. Only vertices within half a unit of the waterline count, and both results
    // are half widths.
    float bowWidth = 0, sternWidth = 0;
    for (iw::Vec3 p : ship.vertices) {
        if (p.y < 0.5f && p.y > -0.5f && p.z > 0.4f * 18) bowWidth = std::max(bowWidth, std::abs(p.x));
        if (p.y < 0.5f && p.y > -0.5f && p.z < -0.45f * 18) sternWidth = std::max(sternWidth, std::abs(p.x));
    }
    EXPECT_LT(bowWidth, sternWidth);
}

// Afloat a hull rides up to about 8 cm deeper than drawn: its red waterline strip must still
// stand clear of the sea, and reach down to the drawn waterline.
TEST(MeshKit, EveryHullShowsItsWaterlineStripAboveTheSea) {
    for (const char* name : {"Hull/Patrol/Friend", "Hull/Frigate/Foe", "Hull/Destroyer/Friend",
                             "Warship/Battleship/Friend"}) {
        SCOPED_TRACE(name);
        iw::Mesh m = makeKitMesh(name);
        // The start values lie far outside a hull, so the first strip vertex replaces both. A hull
        // without a strip keeps top at -100 and fails.
        float top = -100, bottom = 100;
        for (size_t i = 0; i < m.vertices.size(); ++i)
            if (m.colors[i] == palette::bootTop) {
                top = std::max(top, m.vertices[i].y);
                bottom = std::min(bottom, m.vertices[i].y);
            }
        // With the hull 0.08 deeper, a top edge at 0.23 still shows 0.15 above the sea, and a
        // bottom edge at 0.08 just touches the surface.
        EXPECT_GE(top, 0.08f + 0.15f);
        EXPECT_LE(bottom, 0.08f);
    }
}

TEST(MeshKit, FriendAndFoeDifferInShapeNotOnlyInColour) {
    for (const char* item : {"Warship/Patrol", "Submarine", "Robot", "Soldier", "Marker",
                             "Turret/ShoreHead"}) {
        iw::Mesh f = makeKitMesh(std::string(item) + "/Friend");
        iw::Mesh e = makeKitMesh(std::string(item) + "/Foe");
        // A mere recolouring would leave the triangle count equal.
        EXPECT_NE(f.triangleCount(), e.triangleCount()) << item;
    }
}

TEST(MeshKit, TheRestPoseHangsPartsAtTheirJoints) {
    auto pose = robotRestPose();
    int mirrored = 0;
    for (const auto& p : pose) {
        if (p.mirrored) {
            ++mirrored;
            EXPECT_LT(p.joint.x, 0);
        }
    }
    EXPECT_EQ(mirrored, 4);  // left arm, thigh, shin, foot
    // The thigh has its joint at its own origin: it reaches up to y = 0 and more than one unit
    // down, so turning it swings it from its upper end.
    EXPECT_GT(robotPart(RobotPart::Thigh, Side::Foe).bounds().max().y, -0.01f);
    EXPECT_LT(robotPart(RobotPart::Thigh, Side::Foe).bounds().min().y, -1.0f);
}

class KitMeshComponent : public iw::test::TestWorld {};

// Built inactive and then switched on, as a scene load creates components after their fields.
iw::SceneObject& withKit(iw::SceneObject& o, const char* mesh, bool filter) {
    o.setActive(false);
    if (filter) o.addComponent<iw::MeshFilter>();
    o.addComponent<KitMesh>().mesh = mesh;
    o.setActive(true);
    return o;
}

TEST_F(KitMeshComponent, ShowsTheNamedMeshSharedByEveryone) {
    auto& fa = *withKit(make("A"), "Sea/Mine", true).getComponent<iw::MeshFilter>();
    auto& fb = *withKit(make("B"), "Sea/Mine", true).getComponent<iw::MeshFilter>();
    ASSERT_NE(fa.sharedMesh(), nullptr);
    // Compares pointers: both filters must hold the very same mesh, not equal copies.
    EXPECT_EQ(fa.sharedMesh(), fb.sharedMesh());
    EXPECT_EQ(fa.sharedMesh()->triangleCount(), makeKitMesh("Sea/Mine").triangleCount());
}

TEST_F(KitMeshComponent, ReportsAnUnknownNameAndAMissingFilter) {
    // The log message carries the object's name, so the two objects are named apart.
    withKit(make("Lost"), "Sea/Whale", true);
    withKit(make("Bare"), "Sea/Mine", false);
    EXPECT_TRUE(world.log().contains("KitMesh on Lost: no kit mesh named \"Sea/Whale\""));
    EXPECT_TRUE(world.log().contains("KitMesh on Bare has no MeshFilter to show Sea/Mine on"));
}

}  // namespace
}  // namespace art
