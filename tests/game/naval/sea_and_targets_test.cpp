/*
 * Checks the sea as a solid that lets chosen layers through, a raft that counts as an objective
 * when it dies, and the arc drawn while a ship aims. Unlike the projectile tests, these leave
 * gravity on, because falling boxes show what the sea holds up. makeSea() puts the water line at
 * height 0, and the heights expected of boxes, rays and the arc's end are measured from it.
 */
#include "game/naval/aim_arc.h"
#include "game/naval/battle_ship.h"
#include "game/naval/cannon.h"
#include "game/naval/float_object_script.h"
#include "game/naval/sea_surface.h"
#include "game/naval/target_raft.h"

#include "engine/render/line_renderer.h"
#include "game/session/health.h"
#include "game/session/level_manager.h"
#include "tests/support/naval_world.h"

namespace iw {
namespace {

class SeaTest : public test::NavalWorld {
protected:
    // The sea: a solid box on layer "Water" whose top is at height 0.
    SeaSurface& makeSea(std::vector<int> passThrough) {
        SceneObject& sea = make("Sea");
        sea.setActive(false);
        sea.layer = 4;
        auto& box = sea.addComponent<BoxCollider>();
        box.size = {400, 10, 400};
        // The box is 10 high, so a centre at -5 puts its top face at 0.
        box.center = {0, -5, 0};
        auto& surface = sea.addComponent<SeaSurface>();
        // Filled before the sea is switched on: the unknown-layer test expects its message without
        // a single step, so the list is read on activation.
        surface.passThroughLayers = std::move(passThrough);
        sea.setActive(true);
        return surface;
    }
    RigidBody& dropBox(const char* name, int layer, float y) {
        SceneObject& o = make(name);
        o.layer = layer;
        o.transform().setPosition({0, y, 0});
        o.addComponent<BoxCollider>();
        return o.addComponent<RigidBody>();
    }
};

TEST_F(SeaTest, HullsPassThroughTheSeaWhileOtherBodiesAndRaysStopOnIt) {
    makeSea({8, 9});
    RigidBody& hull = dropBox("Hull", 9, 2);
    RigidBody& crate = dropBox("Crate", 0, 2);
    step(120);
    // Two seconds of free fall carry the hull far below -2, while the crate, a unit box, rests
    // with its centre at 0.5.
    EXPECT_LT(hull.position().y, -2);
    EXPECT_NEAR(crate.position().y, 0.5f, 0.05f);
    // The ray starts at x = 5, clear of both boxes, and its mask holds just the sea's layer, so
    // letting hulls through must not hide the sea from rays.
    auto hit = physics->raycast({5, 10, 5}, -axis::up, 50, layerBit(4));
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->point.y, 0, 1e-3f);
}

TEST_F(SeaTest, AnUnknownLayerNumberIsReported) {
    makeSea({40});
    EXPECT_TRUE(world.log().contains("SeaSurface on Sea: no layer number 40"));
}

TEST_F(SeaTest, ARaftCountsOnceThenSinksOutOfSight) {
    SceneObject& gc = make("GameController");
    gc.setActive(false);
    auto& level = gc.addComponent<LevelManager>();
    gc.setActive(true);
    SceneObject& raft = make("Raft");
    raft.setActive(false);
    raft.addComponent<BoxCollider>();
    raft.addComponent<Health>().startingHealth = 10;
    auto& target = raft.addComponent<TargetRaft>();
    SceneObject& mark = make("Mark", &raft);
    target.marker = &mark;
    raft.setActive(true);
    step();
    level.Objectives = 3;
    // Of 10 hit points the first 5 leave the raft alive, the second 5 sink it, and the third hit
    // finds it already dead and must not count again.
    raft.getComponent<Health>()->TakeDamage(5);
    EXPECT_EQ(level.Objectives, 3);
    raft.getComponent<Health>()->TakeDamage(5);
    raft.getComponent<Health>()->TakeDamage(5);
    EXPECT_EQ(level.Objectives, 2);
    EXPECT_FALSE(mark.activeSelf());
    EXPECT_FALSE(raft.getComponent<BoxCollider>()->enabled());
    step(60);
    EXPECT_LT(raft.transform().position().y, -0.5f);
    step(120);
    // The raft is switched off, not destroyed, so the reference can still be read here.
    EXPECT_FALSE(raft.activeSelf());
}

TEST_F(SeaTest, TheAimArcRunsFromTheMuzzleToTheWaterOnlyWhileAiming) {
    makeRig();
    makeSea({8, 9});
    SceneObject& o = make("Ship");
    o.setActive(false);
    auto& ship = o.addComponent<BattleShip>();
    ship.AIShipController = true;  // the test holds the record
    SceneObject& gun = make("Gun", &o);
    gun.transform().setLocalPosition({0, 3, 2});
    auto& cannon = gun.addComponent<Cannon>();
    auto& line = o.addComponent<LineRenderer>();
    auto& arc = o.addComponent<AimArc>();
    arc.ship = &ship;
    o.setActive(true);
    step(30);
    EXPECT_EQ(line.positionCount(), 0);
    ship.input.aiming = true;
    step();
    ASSERT_EQ(line.positionCount(), arc.points);
    EXPECT_NEAR(glm::distance(line.getPosition(0), cannon.shotOrigin()), 0, 1e-3f);
    // The aim point is brought down to the water line, where the arc's last point has to lie.
    Vec3 aim = ship.aimPoint();
    aim.y = 0;
    EXPECT_NEAR(glm::distance(line.getPosition(arc.points - 1), aim), 0, 0.05f);
    float top = -1e9f;
    for (int i = 0; i < arc.points; ++i) top = std::max(top, line.getPosition(i).y);
    // The arc should peak cannonBallHeight above the muzzle. The line holds separate points that
    // can miss the exact peak, hence the wider tolerance of 0.3.
    EXPECT_NEAR(top, cannon.shotOrigin().y + cannon.cannonBallHeight, 0.3f);
    ship.input.aiming = false;
    step();
    EXPECT_EQ(line.positionCount(), 0);
}

}  // namespace
}  // namespace iw
