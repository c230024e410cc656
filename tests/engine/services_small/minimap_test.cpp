/*
 * Checks the minimap service from the outside: a MinimapItem on a scene object puts a marker on
 * the map, and the tests read that back through hasMarker() and markers(). Each test runs in its
 * own TestWorld, where the Minimap is registered before items are made. Markers come and go with
 * the item's enabled state, its object's active state, removal and destruction.
 */
#include "engine/services/minimap.h"

#include "tests/support/test_world.h"

namespace iw {
namespace {

class MinimapTest : public test::TestWorld {
protected:
    Minimap& map = world.addService(std::make_unique<Minimap>());
};

TEST_F(MinimapTest, AnItemShowsItsMarkerWhileEnabledOnAnActiveObject) {
    auto& ship = make<MinimapItem>("EnemyShip");
    EXPECT_TRUE(map.hasMarker(ship.object()));
    ship.object().setActive(false);
    EXPECT_FALSE(map.hasMarker(ship.object()));
    ship.object().setActive(true);
    ship.setEnabled(false);
    EXPECT_FALSE(map.hasMarker(ship.object()));
    ship.setEnabled(true);
    EXPECT_EQ(map.markers().size(), 1u);
}

TEST_F(MinimapTest, RemovingAtOnceTakesTheMarkerOffForGood) {
    auto& soldier = make<MinimapItem>("Soldier");
    EXPECT_TRUE(map.removeMarker(soldier.object(), true));
    EXPECT_FALSE(map.hasMarker(soldier.object()));
    // Switching the object off and on would normally bring the marker back, so this shows that a
    // removal outlasts it until addMarker() is called.
    soldier.object().setActive(false);
    soldier.object().setActive(true);
    EXPECT_FALSE(map.hasMarker(soldier.object()));
    EXPECT_TRUE(soldier.markerRemoved());
    map.addMarker(soldier);
    EXPECT_TRUE(map.hasMarker(soldier.object()));
}

TEST_F(MinimapTest, RemovingWithoutHurryFadesTheMarkerOut) {
    auto& soldier = make<MinimapItem>("Soldier");
    map.fadeSeconds = 0.5f;
    map.removeMarker(soldier, false);
    // At 60 frames a second 15 frames are 0.25 s, half of fadeSeconds, so alpha has fallen to 0.5.
    step(15);
    ASSERT_TRUE(map.hasMarker(soldier.object()));
    EXPECT_TRUE(map.markers()[0].fading);
    EXPECT_NEAR(map.markers()[0].alpha, 0.5f, 1e-4);
    step(15);
    EXPECT_FALSE(map.hasMarker(soldier.object()));
}

TEST_F(MinimapTest, AnObjectWithoutAnItemHasNothingToRemove) {
    EXPECT_FALSE(map.removeMarker(make("Rock"), false));
}

TEST_F(MinimapTest, MarkersLieRelativeToTheFollowedTarget) {
    auto& ship = make<MinimapItem>("Ship");
    ship.transform().setPosition({10, 5, 30});
    SceneObject& player = make("Player");
    player.transform().setPosition({4, 0, 10});
    EXPECT_FALSE(map.offsetFromTarget(map.markers()[0]));
    map.setTarget(&player);
    EXPECT_EQ(map.target(), &player);
    // The map is the ground plane: x is 10 - 4 = 6, z is 30 - 10 = 20, and the height difference
    // of 5 is dropped.
    EXPECT_EQ(*map.offsetFromTarget(map.markers()[0]), Vec2(6, 20));
}

TEST_F(MinimapTest, ADestroyedItemLeavesTheMap) {
    auto& ship = make<MinimapItem>("Ship");
    world.destroy(ship.object());
    step();
    EXPECT_TRUE(map.markers().empty());
}

}  // namespace
}  // namespace iw
