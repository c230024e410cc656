/*
 * Plays the Patrol soldier in a small world with a nav mesh, animations, a player and a level. The
 * tests cover its round of waypoints, the change between Run, Chase and Attack by distance, the
 * firing of its gun and its two ways to die. Most build the island first, then the player, then
 * the soldier, and step some frames before they read states, shots, damage and log. Tests that run
 * a table of cases call freshScene for each, so that no soldier or count is carried over.
 */
#include "game/enemies/patrol.h"

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_surface.h"
#include "engine/render/line_renderer.h"
#include "engine/scene/asset_store.h"
#include "game/art/figure_kit.h"
#include "game/art/figure_rig.h"
#include "game/enemies/gun_script.h"
#include "tests/support/assets_dir.h"
#include "tests/support/enemy_world.h"

#include <cstdlib>

namespace iw {
namespace {

class PatrolTest : public test::EnemyWorld {
protected:
    // navCache is filled in the initializer list, so the path is ready when the body hands it to
    // NavMesh.
    PatrolTest() : navCache(test::freshFolder()) {
        world.addService(std::make_unique<NavMesh>(navCache));
        auto& store = world.addService(std::make_unique<AssetStore>(iw::test::assetsDir()));
        registerAnimAssets(store);
        world.addService(std::make_unique<AnimationSystem>());
    }
    ~PatrolTest() override {
        // With an error code remove_all reports a failure instead of throwing, and an exception
        // leaving a destructor would end the whole test run.
        std::error_code ec;
        std::filesystem::remove_all(navCache, ec);
    }

    // A walkable island 200 x 200 with its top at 0.
    void makeIsland() {
        BoxCollider& ground = makeGround(0);
        ground.object().addComponent<NavMeshSurface>();
    }
    // A soldier at `at` (AttackRange 8, StartChaseDistance 15, LoseDistance 25) with 50 hit
    // points and, when `animated`, the patrol figure playing PatrolSoldierAnimator.
    Patrol& makeSoldier(Vec3 at, Patrol::EnemyType type = Patrol::EnemyType::Range, bool animated = true) {
        SceneObject& o = make("Soldier");
        // Kept inactive until the fields are set and the figure is attached; the switch at the end
        // then starts a complete soldier.
        o.setActive(false);
        o.tag = "Enemy";
        o.layer = 8;
        o.transform().setPosition(at);
        o.addComponent<NavMeshAgent>();
        auto& body = o.addComponent<RigidBody>();
        // Kinematic, so gravity and pushes do not move the body and the walking is left to the nav
        // agent.
        body.isKinematic = true;
        auto& capsule = o.addComponent<CapsuleCollider>();
        // The object's origin is at its feet, so the centre goes up by 0.9, half the height of a
        // 1.8 soldier.
        capsule.center = {0, 0.9f, 0};
        o.addComponent<Health>().startingHealth = 50;
        auto& patrol = o.addComponent<Patrol>();
        patrol.AttackRange = 8;
        patrol.StartChaseDistance = 15;
        patrol.LoseDistance = 25;
        patrol.enemytype = type;
        o.addComponent<GunScript>().Damage = 10;
        if (animated) art::makeFigure(world.scene(), art::FigureKind::Soldier, art::Side::Foe, "PatrolSoldierAnimator", &o);
        o.setActive(true);
        return patrol;
    }
    // Soldiers that cannot walk, so distances stay as the test set them.
    Patrol& makeStandingSoldier(Vec3 at, Patrol::EnemyType type = Patrol::EnemyType::Range, bool animated = true) {
        Patrol& p = makeSoldier(at, type, animated);
        p.walkspeed = p.runspeed = 0;
        return p;
    }
    // A started soldier at the origin, far from the player, in a level three steps from done.
    Patrol& makeLoneSoldier() {
        makeIsland();
        // About 127 units from the origin (90 along both x and z), far beyond the 15 at which a
        // chase starts.
        makePlayer({90, 2, 90});
        // With three to go, one counted death leaves 2, and a death counted twice would show as 1.
        level->Objectives = 3;
        Patrol& p = makeSoldier({0, 0, 0});
        step(2);
        return p;
    }
    // Works only while the soldier still has its gun: a weapon contact takes the GunScript away by
    // the next frame.
    GunScript& gunOf(Patrol& p) { return *p.object().getComponent<GunScript>(); }
    // The damage taken so far, as the difference between the starting and the current health.
    float playerHit() const { return playerHealth->startingHealth - playerHealth->CurrentHealth(); }

    std::filesystem::path navCache;
};

TEST_F(PatrolTest, FourWaypointsAreVisitedInOrderAndWrapAround) {
    makeIsland();
    makePlayer({90, 2, 90});
    Patrol& p = makeSoldier({0, 0, 0});
    const Vec3 corners[] = {{10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {-10, 0, 0}};
    for (const Vec3& c : corners) {
        SceneObject& w = make("Waypoint");
        w.transform().setPosition(c);
        p.points.emplace_back(&w.transform());
    }
    step();
    // Six calls over four points: the round wraps once, after point 3.
    for (int expected : {0, 1, 2, 3, 0, 1}) {
        p.GotoNextPoint();
        EXPECT_NEAR(glm::length(p.agent->destination() - corners[expected]), 0, 0.3f) << expected;
    }
    // destPoint already names the point after the current one: the last call went to 1, so it is
    // 2.
    EXPECT_EQ(p.destPoint, 2);
}

TEST_F(PatrolTest, APatrolWalksTheLoopUntilThePlayerComesClose) {
    makeIsland();
    makePlayer({90, 2, 90});
    Patrol& p = makeSoldier({0, 0, 0});
    SceneObject& a = make("A");
    a.transform().setPosition({12, 0, 0});
    SceneObject& b = make("B");
    b.transform().setPosition({12, 0, 12});
    p.points = {Ref<Transform>(&a.transform()), Ref<Transform>(&b.transform())};
    step(2);
    EXPECT_EQ(p.AIState, Patrol::State::Run);
    // Six seconds at 60 frames each. A lies at z = 0 and B at z = 12, so a z above 1 can only come
    // from the second leg.
    step(60 * 6);
    // It reached A and now heads for B at walking speed.
    EXPECT_GT(p.transform().position().z, 1);
    EXPECT_FLOAT_EQ(p.agent->speed, p.walkspeed);
    EXPECT_TRUE(p.anim->getBool("Walk"));
    // 12 is inside StartChaseDistance (15) but outside AttackRange (8), so the soldier must chase
    // and not yet attack.
    movePlayer(p.transform().position() + Vec3(0, 0, 12));
    step(2);
    EXPECT_EQ(p.AIState, Patrol::State::Chase);
    EXPECT_FLOAT_EQ(p.agent->speed, p.runspeed);
    EXPECT_FLOAT_EQ(p.agent->stoppingDistance, p.AttackRange);
    EXPECT_TRUE(p.anim->getBool("Run"));
}

TEST_F(PatrolTest, TheStatesFollowTheDistanceToThePlayer) {
    using S = Patrol::State;
    struct Case {
        S from;
        float distance;
        S to;
    };
    // Between two limits the answer depends on the state it came from. At 16 a patrol goes on
    // patrolling, yet at 24 a chase goes on, as it is given up only beyond 25. An attack starts
    // below 8 but is left only beyond 8 + 1 = 9, so 8.5 keeps it and 9.01 ends it. These gaps stop
    // a soldier from flickering between states when the player hovers at a limit.
    const Case cases[] = {
        {S::Run, 16, S::Run},        {S::Run, 14.9f, S::Chase},   {S::Run, 7, S::Attack},
        {S::Chase, 24, S::Chase},    {S::Chase, 26, S::Run},      {S::Chase, 7.9f, S::Attack},
        {S::Attack, 8.5f, S::Attack}, {S::Attack, 9.01f, S::Chase}, {S::Attack, 3, S::Attack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.from) << " at " << c.distance);
        freshScene();
        makeIsland();
        makePlayer({c.distance, 0, 0});
        Patrol& p = makeStandingSoldier({0, 0, 0});
        step(2);
        // The first two frames may already have changed the state, so the wanted one is forced
        // only now, with the stopping distance that belongs to it.
        p.AIState = c.from;
        p.agent->stoppingDistance = c.from == S::Run ? 0 : p.AttackRange;
        step(2);
        EXPECT_EQ(p.AIState, c.to);
    }
}

TEST_F(PatrolTest, TheGunFiresAtTheFireRateOnlyFromTheShootState) {
    struct Case {
        const char* what;
        Patrol::EnemyType type;
        bool animated;
        int shots;
    };
    const Case cases[] = {
        {"a ranged soldier", Patrol::EnemyType::Range, true, 3},
        {"a melee soldier stands", Patrol::EnemyType::Melee, true, 0},
        {"without its animation it never reaches the Shoot state", Patrol::EnemyType::Range, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshScene();
        // The shout is counted below, so each case must begin with an empty log.
        world.log().clear();
        makeIsland();
        makePlayer({5, 0, 0});
        Patrol& p = makeStandingSoldier({0, 0, 0}, c.type, c.animated);
        GunScript& gun = gunOf(p);
        // The clock starts at the scene's first frame; the first shot may come after 0.5 s.
        step(int(0.45f * 60));
        EXPECT_EQ(gun.shotsFired(), 0);
        seconds(2.8f);  // to 3.25 s
        EXPECT_EQ(gun.shotsFired(), c.shots);
        // Every shot hits at this distance: 3 shots of 10 take 30 hit points.
        EXPECT_FLOAT_EQ(playerHit(), 10.0f * float(c.shots));
        // The shout comes once in all three cases, even from soldiers that never fire, so it is
        // not tied to a shot.
        EXPECT_EQ(world.log().count("Heyyyyyaaaahhhhhhh Fire In the HOLE"), 1);
    }
}

TEST_F(PatrolTest, EachShotFlashesATracerToWhereItStruck) {
    makeIsland();
    makePlayer({5, 0, 0});
    Patrol& p = makeStandingSoldier({0, 0, 0});
    GunScript& gun = gunOf(p);
    SceneObject& line = make("Tracer");
    line.setParent(&p.object());
    // Handed over before the first step, by the end of which the gun must have hidden the line.
    gun.Tracer = &line.addComponent<LineRenderer>();
    step(2);
    EXPECT_FALSE(gun.Tracer->enabled()) << "hidden until the first shot";
    // Waits at most two seconds and stops in the very frame of the shot. A fixed wait could run
    // past the flash, which is gone again within 0.2 s.
    for (int i = 0; i < 120 && gun.shotsFired() == 0; ++i) step();
    ASSERT_EQ(gun.shotsFired(), 1);
    EXPECT_TRUE(gun.Tracer->enabled());
    ASSERT_EQ(gun.Tracer->positionCount(), 2);
    // It ends on the player's body, not at the end of the rifle's range.
    EXPECT_LT(glm::length(gun.Tracer->getPosition(1) - playerForm->transform().position()), 2.5f);
    seconds(0.2f);
    EXPECT_FALSE(gun.Tracer->enabled());
}

// At AttackRange and up to a unit beyond it a soldier that took its stand holds it without firing.
TEST_F(PatrolTest, AtTheEdgeOfItsRangeASoldierStandsWithoutFiring) {
    struct Case {
        float distance;
        bool fires;
    };
    // At 7.9 it fires, at exactly 8 it does not, so the limit for firing is strict. 8.9 is still
    // below the 9 at which the stand is given up.
    for (const Case& c : {Case{7.9f, true}, Case{8, false}, Case{8.9f, false}}) {
        SCOPED_TRACE(testing::Message() << "at " << c.distance);
        freshScene();
        makeIsland();
        makePlayer({7, 0, 0});
        Patrol& p = makeStandingSoldier({0, 0, 0});
        // Four frames bring it into Attack but are far shorter than the 0.5 s before a first shot,
        // so no shot has been fired when the player moves away.
        step(4);
        ASSERT_EQ(p.AIState, Patrol::State::Attack);
        movePlayer({c.distance, 0, 0});
        // Long enough for a first shot, so a silent gun means that it holds its fire and not that
        // it is still waiting.
        seconds(2);
        EXPECT_EQ(p.AIState, Patrol::State::Attack);
        EXPECT_EQ(gunOf(p).shotsFired() > 0, c.fires);
        EXPECT_EQ(playerHit() > 0, c.fires);
    }
}

TEST_F(PatrolTest, AChasingSoldierDoesNotAttackADeadPlayer) {
    makeIsland();
    makePlayer({5, 0, 0});
    Patrol& p = makeStandingSoldier({0, 0, 0});
    step(2);
    playerHealth->SetIsDead(true);
    // The soldier may already be attacking after two frames, so it is put back to Chase. The
    // player stands at 5, well within range, so only the death can hold the attack back.
    p.AIState = Patrol::State::Chase;
    p.agent->stoppingDistance = p.AttackRange;
    step(30);
    EXPECT_EQ(p.AIState, Patrol::State::Chase);
    EXPECT_EQ(gunOf(p).shotsFired(), 0);
}

// Weapon contacts: a "Weapon" collider, under a parent with the given tag (none: no parent).
TEST_F(PatrolTest, OneWeaponContactKillsOnceAndCountsOneStep) {
    struct Case {
        const char* parentTag;
        bool kills;
    };
    // A weapon held by another enemy does no harm; one held by the player, or by nobody, kills.
    for (const Case& c : {Case{"Enemy", false}, Case{"Player", true}, Case{nullptr, true}}) {
        SCOPED_TRACE(c.parentTag ? c.parentTag : "no parent");
        freshScene();
        Patrol& p = makeLoneSoldier();
        SceneObject& soldier = p.object();
        SceneObject& blade = make("Blade");
        blade.tag = "Weapon";
        if (c.parentTag) {
            SceneObject& owner = make("Owner");
            owner.tag = c.parentTag;
            blade.setParent(&owner);
        }
        auto& edge = blade.addComponent<BoxCollider>();
        // The contact is reported by a direct call, so no physics has to bring the two colliders
        // together.
        p.onTriggerEnter(edge);
        EXPECT_EQ(p.isDead, c.kills);
        EXPECT_EQ(level->Objectives, c.kills ? 2 : 3);
        EXPECT_EQ(kills->kills, c.kills ? 1 : 0);
        // The soldier lives on after a fellow enemy's weapon, so there is no death to look at.
        if (!c.kills) continue;
        EXPECT_TRUE(world.log().contains("hideeee"));
        EXPECT_FALSE(soldier.getComponent<CapsuleCollider>()->enabled());
        // A second contact and a later hit through its hit points change nothing.
        p.onTriggerEnter(edge);
        // The two ways to die must share one guard: hit points running out after a weapon kill may
        // not count a second step.
        soldier.getComponent<Health>()->TakeDamage(100);
        EXPECT_EQ(level->Objectives, 2);
        EXPECT_EQ(kills->kills, 1);
        // The scripts are gone after this frame, so p must not be used from here on.
        step();
        EXPECT_EQ(soldier.getComponent<Patrol>(), nullptr);
        EXPECT_EQ(soldier.getComponent<GunScript>(), nullptr);
        // A Ref turns empty when its object is destroyed, while the plain reference would dangle.
        Ref<SceneObject> body(&soldier);
        seconds(5.2f);
        EXPECT_FALSE(body) << "gone 5 s after its death";
    }
}

TEST_F(PatrolTest, AKillThroughHitPointsCountsOnceAndLeavesTheBodyLying) {
    Patrol& p = makeLoneSoldier();
    SceneObject& soldier = p.object();
    Health& hp = *soldier.getComponent<Health>();
    // Exactly its 50 hit points, so this one hit is deadly.
    hp.TakeDamage(50);
    EXPECT_EQ(level->Objectives, 2);
    EXPECT_EQ(kills->kills, 1);
    EXPECT_TRUE(world.log().contains("Trying to call Die - Patrol"));
    // Further calls on a dead soldier, by either method, must leave both counts as they are.
    p.Die();
    p.OnHit();
    EXPECT_EQ(level->Objectives, 2);
    EXPECT_EQ(kills->kills, 1);
    // Unlike after a weapon contact, the scripts are only switched off, so p and its animator can
    // still be read below.
    EXPECT_FALSE(p.enabled());
    EXPECT_FALSE(gunOf(p).enabled());
    EXPECT_FALSE(soldier.getComponent<CapsuleCollider>()->enabled()) << "the body lying there stops no shot";
    step();
    EXPECT_EQ(soldier.getComponent<NavMeshAgent>(), nullptr);
    EXPECT_TRUE(p.anim->currentState(0).isName("Death"));
    Ref<SceneObject> body(&soldier);
    // Longer than the 5 s after which a soldier killed by a weapon contact disappears.
    seconds(6);
    ASSERT_TRUE(body);
    EXPECT_TRUE(body->activeSelf());
}

}  // namespace
}  // namespace iw
