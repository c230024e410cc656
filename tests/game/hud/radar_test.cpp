/*
 * Checks the Radar and the objects it tracks. A RadarObject registers itself when it starts and
 * gets two icons, one riding on it and one for the border; its distance from the player decides
 * which of them shows. The radar keeps objects and icons in three lists that must match index by
 * index, also after an object is disabled. RadarTagTracker gives tagged objects their RadarObject.
 */
#include "game/hud/radar.h"

#include "game/session/level_manager.h"
#include "tests/support/test_world.h"

namespace iw {
namespace {

class RadarTest : public test::TestWorld {
protected:
    RadarTest() {
        auto& flow = make<LevelManager>("GameController");
        flow.setEnabled(false);  // only the player's object is wanted of it
        LevelManager::instance = &flow;
        player = &make("Player");
        flow.PlayerMain = player;
        radar = &make<Radar>("Radar");
        icon = &make("Icon");
        // The template stays hidden; what shows are the icons made from it.
        icon->setActive(false);
    }
    RadarObject& track(const std::string& name, Vec3 at) {
        auto& o = make(name);
        o.transform().setPosition(at);
        auto& r = o.addComponent<RadarObject>();
        // Set before the next step, in which the object registers and its icons are made.
        r.radarPrefab = icon;
        return r;
    }

    SceneObject* player = nullptr;
    Radar* radar = nullptr;
    SceneObject* icon = nullptr;
};

struct Placement {
    const char* name;
    Vec3 object;
    bool onBorder;
    Vec3 borderAt;  // where the border icon sits, when shown
};

class Placements : public RadarTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(Placements, ShowTheRightIcon) {
    // The player stands off the origin, so a border position that forgets to add the player's own
    // would fail.
    player->transform().setPosition({10, 0, 10});
    auto& tracked = track("Ship", GetParam().object);
    step();
    ASSERT_TRUE(tracked.onRadar);
    ASSERT_TRUE(tracked.onBorder);
    EXPECT_EQ(tracked.onBorder->activeSelf(), GetParam().onBorder);
    // Exactly one of the two icons shows.
    EXPECT_EQ(tracked.onRadar->activeSelf(), !GetParam().onBorder);
    if (GetParam().onBorder) {
        Vec3 at = tracked.onBorder->transform().position();
        EXPECT_NEAR(glm::distance(at, GetParam().borderAt), 0, 1e-3) << at.x << " " << at.y << " " << at.z;
    }
}

INSTANTIATE_TEST_SUITE_P(Radar, Placements, ::testing::Values(
    Placement{"Near", {20, 0, 20}, false, {}},
    Placement{"ExactlyAtTheSwitchDistance", {40, 0, 10}, false, {}},
    Placement{"JustBeyondIt", {40.01f, 0, 10}, true, {38, 0, 10}},
    Placement{"FarAtTheSameHeight", {10, 0, 110}, true, {10, 0, 38}},
    Placement{"FarAboveTiltsTheBorderIcon", {10, 100, 110}, true,
              Vec3(10, 0, 10) + glm::normalize(Vec3(0, 100, 100)) * 28.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RadarTest, TheInRangeIconRidesOnItsObject) {
    auto& tracked = track("Ship", {5, 0, 5});
    step();
    EXPECT_EQ(tracked.onRadar->parent(), &tracked.object());
    tracked.transform().setPosition({8, 0, -3});
    step();
    EXPECT_NEAR(glm::distance(tracked.onRadar->transform().position(), Vec3(8, 0, -3)), 0, 1e-4);
    // The border icon has no parent, as it is placed around the player and must not move with the
    // ship.
    EXPECT_EQ(tracked.onBorder->parent(), nullptr);
}

TEST_F(RadarTest, FollowsThePlayerHighAboveAndTurnsOnlyWithItsHeading) {
    player->transform().setPosition({3, 2, 7});
    player->transform().setEulerAngles({-30, 90, 0});  // nose up, facing +x
    step();
    // The radar hangs 180 above the player: 2 + 180 = 182.
    EXPECT_NEAR(glm::distance(radar->transform().position(), Vec3(3, 182, 7)), 0, 1e-4);
    Vec3 f = radar->transform().forward();
    EXPECT_NEAR(f.x, 1, 1e-4);
    // The nose-up pitch of 30 degrees must not reach the radar, so its forward stays level.
    EXPECT_NEAR(f.y, 0, 1e-4);
}

TEST_F(RadarTest, DisablingATrackedObjectRemovesBothIconsAndKeepsTheListsInStep) {
    auto& a = track("A", {0, 0, 5});
    auto& b = track("B", {0, 0, 80});
    auto& c = track("C", {0, 0, 15});
    step();
    // Taken while B is still tracked, to see later whether its icons were really destroyed.
    Ref<SceneObject> bInRange = b.onRadar;
    Ref<SceneObject> bBorder = b.onBorder;
    b.object().setActive(false);
    step();
    ASSERT_EQ(radar->trackObjects.size(), 2u);
    ASSERT_EQ(radar->radarObjects.size(), 2u);
    ASSERT_EQ(radar->borderObjects.size(), 2u);
    // With B gone from the middle, C moves from index 2 to 1 in both icon lists. Removing from
    // only one list would pair C with an icon of B.
    EXPECT_EQ(radar->radarObjects[0].get(), a.onRadar.get());
    EXPECT_EQ(radar->radarObjects[1].get(), c.onRadar.get());
    EXPECT_EQ(radar->borderObjects[1].get(), c.onBorder.get());
    EXPECT_FALSE(bInRange) << "in-range icon not destroyed";
    EXPECT_FALSE(bBorder) << "border icon not destroyed";
}

TEST_F(RadarTest, RemovingAnObjectThatNeverRegisteredChangesNothing) {
    track("A", {0, 0, 5});
    step();
    auto& stranger = make<RadarObject>("Stranger");
    stranger.setEnabled(false);  // never started, so never registered
    // An object that is not in the list must not cause another entry to be removed.
    radar->RemoveObject(stranger);
    EXPECT_EQ(radar->trackObjects.size(), 1u);
    EXPECT_EQ(radar->radarObjects.size(), 1u);
    EXPECT_EQ(radar->borderObjects.size(), 1u);
}

TEST_F(RadarTest, ATrackedObjectWithoutATemplateGetsNoIconsAndSaysSo) {
    auto& tracked = track("Bare", {0, 0, 5});
    // Taken away again before the first step, so the object starts without a template.
    tracked.radarPrefab = nullptr;
    step();
    EXPECT_TRUE(radar->trackObjects.empty());
    EXPECT_TRUE(radar->radarObjects.empty());
}

TEST_F(RadarTest, ASceneWithoutARadarGivesNoIcons) {
    world.destroy(radar->object());
    // Lets the destruction take effect before an object looks for a radar.
    step();
    auto& tracked = track("Ship", {0, 0, 5});
    step();
    EXPECT_FALSE(tracked.onRadar);
    EXPECT_EQ(Radar::Instance(), nullptr);
}

TEST_F(RadarTest, TheTagTrackerGivesEveryTaggedShipItsIconsLaterOnesToo) {
    auto& tracker = make<RadarTagTracker>("Tracker");
    tracker.icon = icon;
    auto& first = make("Foe1");
    first.tag = "Enemy";
    // Has no "Enemy" tag, so it must stay untracked.
    make("Neutral");
    step();
    ASSERT_NE(first.getComponent<RadarObject>(), nullptr);
    EXPECT_EQ(world.scene().findPath("Neutral")->getComponent<RadarObject>(), nullptr);
    auto& later = make("Foe2");
    later.tag = "Enemy";
    // The tracker has to keep looking: a ship that comes later is found within 40 / 60 = 0.67 s.
    world.frames(40, 1.0f / 60);
    ASSERT_NE(later.getComponent<RadarObject>(), nullptr);
    // The repeated search must pass over ships that already have a RadarObject.
    EXPECT_EQ(first.getComponents<RadarObject>().size(), 1u) << "tracked twice";
    EXPECT_EQ(radar->trackObjects.size(), 2u);
}

}  // namespace
}  // namespace iw
