#include "game/naval/enemy_ai.h"

#include "engine/physics/rigid_body.h"
#include "tests/support/enemy_world.h"

namespace iw {
namespace {

class TurretTest : public test::EnemyWorld {
protected:
    // A turret at `at` on a ground whose top is at 0: a 2 x 4 x 2 tower held still until it
    // dies, a trigger sphere of radius 30, 30 hit points, one gun at 3 m with its muzzle 1 m
    // ahead of it.
    EnemyAI& makeTurret(Vec3 at, float damage = 10) {
        SceneObject& root = make("Turret");
        root.setActive(false);
        root.layer = 8;
        root.tag = "Enemy";
        root.transform().setPosition(at + Vec3(0, 2, 0));
        root.addComponent<BoxCollider>().size = {2, 4, 2};
        auto& range = root.addComponent<SphereCollider>();
        range.isTrigger = true;
        range.radius = 30;
        auto& rb = root.addComponent<RigidBody>();
        rb.useGravity = false;
        rb.constraints = Constraints::freezeAll();
        rb.mass = 50;
        rb.drag = 0.3f;
        root.addComponent<Health>().startingHealth = 30;
        auto& ai = root.addComponent<EnemyAI>();
        SceneObject& gun = make("Gun", &root);
        gun.transform().setLocalPosition({0, 1, 0});
        auto& cannon = gun.addComponent<EnemyCannons>();
        cannon.damageAmount = damage;
        SceneObject& muzzle = make("Muzzle", &gun);
        muzzle.transform().setLocalPosition({0, 0, 1});
        cannon.muzzle = &muzzle.transform();
        root.setActive(true);
        return ai;
    }
    EnemyCannons& gunOf(EnemyAI& ai) { return *ai.object().getComponentInChildren<EnemyCannons>(); }
    float playerHit() const { return playerHealth->startingHealth - playerHealth->CurrentHealth(); }
};

TEST_F(TurretTest, AnEngagedGunTurnsFlatTowardThePlayerAndFiresEveryThreeSeconds) {
    makeGround(0);
    // The player's box spans heights 1 to 5, in line with the gun at height 3.
    makePlayer({20, 3, 0});
    EnemyAI& ai = makeTurret({0, 0, 0});
    EnemyCannons& gun = gunOf(ai);
    step(2);
    ASSERT_TRUE(ai.playerInRange);
    EXPECT_TRUE(gun.attacking);
    EXPECT_NEAR(gun.transform().forward().x, 1, 1e-4f);
    EXPECT_NEAR(gun.transform().forward().y, 0, 1e-4f);
    seconds(2.9f);
    EXPECT_EQ(gun.shotsFired(), 0);
    seconds(0.2f);
    EXPECT_EQ(gun.shotsFired(), 1);
    EXPECT_FLOAT_EQ(playerHit(), 10);
    seconds(6);
    EXPECT_EQ(gun.shotsFired(), 3);
    EXPECT_FLOAT_EQ(playerHit(), 30);
}

TEST_F(TurretTest, TheShotFollowsTheDirectionTakenWhenItStarted) {
    struct Case {
        const char* what;
        Vec3 movedTo;
        float hit;
    };
    const Case cases[] = {
        {"stays", {20, 3, 0}, 10},
        {"steps aside, still in range", {20, 3, 8}, 0},
        {"backs out of range along the old line", {60, 3, 0}, 10},
        {"leaves out of the old line", {0, 3, 60}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshScene();
        makeGround(0);
        makePlayer({20, 3, 0});
        EnemyAI& ai = makeTurret({0, 0, 0});
        step(2);
        movePlayer(c.movedTo);
        seconds(3.1f);
        EXPECT_EQ(gunOf(ai).shotsFired(), 1);
        EXPECT_FLOAT_EQ(playerHit(), c.hit);
        EXPECT_EQ(ai.playerInRange, glm::length(c.movedTo) < 30);
    }
}

TEST_F(TurretTest, OnlyHitPointsOnTheBodyLayerInTheWayTakeTheShot) {
    struct Case {
        const char* what;
        int blockerLayer;
        bool blockerHasHealth;
        float playerHit, blockerHit;
    };
    const Case cases[] = {
        {"a bare body-layer box stops the shot", 8, false, 0, 0},
        {"a body-layer box with hit points takes it", 8, true, 0, 10},
        {"a box on another layer lets it through", 0, true, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshScene();
        makeGround(0);
        makePlayer({20, 3, 0});
        SceneObject& blocker = make("Crate");
        blocker.layer = c.blockerLayer;
        blocker.transform().setPosition({10, 3, 0});
        blocker.addComponent<BoxCollider>();
        Health* crate = nullptr;
        if (c.blockerHasHealth) {
            // The hit points sit on the parent, as a ship's do above its hull parts.
            SceneObject& owner = make("CrateOwner");
            blocker.setParent(&owner);
            crate = &owner.addComponent<Health>();
            crate->startingHealth = 50;
        }
        makeTurret({0, 0, 0});
        seconds(3.2f);
        EXPECT_FLOAT_EQ(playerHit(), c.playerHit);
        if (crate) EXPECT_FLOAT_EQ(crate->startingHealth - crate->CurrentHealth(), c.blockerHit);
    }
}

TEST_F(TurretTest, TheEnemyBarShowsTheTurretThatWroteLast) {
    makeGround(0);
    makePlayer({20, 3, 0});
    EnemyAI& near = makeTurret({0, 0, 0});
    EnemyAI& far = makeTurret({200, 0, 0});
    step(2);
    ASSERT_TRUE(near.playerInRange);
    ASSERT_FALSE(far.playerInRange);
    // The far turret updates after the near one, so it hides the bar the near one showed.
    EXPECT_FALSE(enemyBar->object().activeSelf());
    movePlayer({190, 3, 0});
    far.health->SetCurrentHealth(17);
    step(2);
    EXPECT_TRUE(enemyBar->object().activeSelf());
    EXPECT_FLOAT_EQ(enemyBar->value(), 17);
}

TEST_F(TurretTest, ADeathCountsOnceStopsNewShotsAndToppleTheTurret) {
    makeGround(0);
    makePlayer({20, 3, 0});
    level->Objectives = 2;
    EnemyAI& ai = makeTurret({0, 0, 0});
    EnemyCannons& gun = gunOf(ai);
    step(2);
    ASSERT_TRUE(gun.attacking);
    ai.health->TakeDamage(30);
    ai.Die();
    EXPECT_EQ(level->Objectives, 1);
    EXPECT_EQ(kills->kills, 1);
    RigidBody& rb = *ai._rigidBody;
    EXPECT_TRUE(rb.useGravity);
    EXPECT_EQ(rb.constraints, Constraints::none());
    EXPECT_FLOAT_EQ(rb.drag, 0.1f);
    EXPECT_FLOAT_EQ(rb.angularDrag, 0);
    const Vec3 weight = Vec3(0, 2, 0) + axis::right * EnemyAI::kToppleOffset;
    EXPECT_NEAR(glm::length(ai.deathCentreOfMass() - weight), 0, 1e-3f);
    // The shot taken before the death still goes; no new one starts.
    // The shot taken before the death still goes; no new one starts. The weight stays at its
    // world point while the turret tips toward it.
    seconds(3.2f);
    EXPECT_EQ(gun.shotsFired(), 1);
    EXPECT_FALSE(gun.attacking);
    // (Between steps it has fallen by one step's worth of speed, which the next step undoes.)
    const Vec3 held = rb.worldCenterOfMass();
    EXPECT_NEAR(held.x, weight.x, 0.05f);
    EXPECT_NEAR(held.z, weight.z, 0.05f);
    EXPECT_NEAR(held.y, weight.y, 1);
    EXPECT_GT(ai.transform().up().x, 0.3f) << "tipping to its right";
    // Once on its side it gets its own weight back and rests where it fell.
    seconds(6);
    EXPECT_EQ(gun.shotsFired(), 1);
    EXPECT_TRUE(ai.lying());
    EXPECT_LT(ai.transform().up().y, EnemyAI::kLyingUp);
    EXPECT_LT(glm::length(rb.velocity()), 0.05f);
    EXPECT_LT(glm::length(ai.transform().position() - Vec3(0, 1, 0)), 1.5f);
    EXPECT_LT(glm::length(rb.worldCenterOfMass() - ai.transform().position()), 0.1f);
    EXPECT_TRUE(ai.object().activeSelf());
    EXPECT_EQ(level->Objectives, 1);
    EXPECT_EQ(kills->kills, 1);
}

}  // namespace
}  // namespace iw
