/*
 * Exercises the AI ship's steering, its choice of target and the events its death raises. The AI
 * turns the position of its target into throttle, rudder, aim and fire values in the input record
 * of the BattleShip on the same object, and the tests read that record after stepping the world. A
 * target is either given by the test or, for an enemy ship, picked up when the player's body
 * enters the lookout around it. Deaths are followed through EventManager to a counting component.
 */
#include "game/naval/ai_battle_ship.h"

#include "game/naval/battle_ship.h"
#include "game/naval/bullet_time.h"
#include "game/naval/float_object_script.h"
#include "game/player/character.h"
#include "game/session/event_manager.h"
#include "game/session/health.h"
#include "tests/support/naval_world.h"

namespace iw {
namespace {

// Counts the events the bus carries for one name.
class EventCounter : public Component {
public:
    static constexpr const char* typeName = "EventCounter";
    // Listeners are registered with the text "Count", so the method must be described under
    // exactly that name.
    static void describe(TypeBuilder& t) { t.method("Count", &EventCounter::Count); }
    int count = 0;
    void Count() { ++count; }
};

class AIShipTest : public test::NavalWorld {
protected:
    // The type is made known before any test adds an EventCounter to an object.
    AIShipTest() { world.types().add<EventCounter>(); }

    // A floating AI ship without gravity, so it stays where it is put.
    AIBattleShip& makeAI(Vec3 at, BattleShip::ShipType type = BattleShip::ShipType::Enemy) {
        physics->setGravity(Vec3(0));
        SceneObject& o = make("AIShip");
        // The object stays inactive while it is assembled, so the ship and its AI start with the
        // body, hit points and Type already in place.
        o.setActive(false);
        o.tag = type == BattleShip::ShipType::Enemy ? "Enemy" : "Untagged";
        o.transform().setPosition(at);
        // A kinematic body is not pushed by forces or contacts, which keeps the distances in the
        // tests exact.
        o.addComponent<RigidBody>().isKinematic = true;
        o.addComponent<BoxCollider>().size = {2, 1, 6};
        o.addComponent<FLoatObjectScript>();
        o.addComponent<Health>().startingHealth = 10;
        auto& ship = o.addComponent<BattleShip>();
        ship.Type = type;
        auto& ai = o.addComponent<AIBattleShip>();
        o.setActive(true);
        return ai;
    }
    // The player's vessel: a solid body tagged as the player's ship.
    SceneObject& makePlayer(Vec3 at) {
        SceneObject& p = make("PlayerShip");
        p.tag = "Player";
        p.transform().setPosition(at);
        p.addComponent<RigidBody>().isKinematic = true;
        // The lookout works through physics contacts, so the player needs a collider as well as
        // the tag.
        p.addComponent<BoxCollider>().size = {2, 1, 6};
        return p;
    }
};

// The rudder is 1 or -1 and has no middle position. Only the sideways part of the offset counts:
// {-1, 40, -30} lies 1 to the left, so it gives -1 whatever its height. With no sideways part, as
// dead ahead, dead astern or at the same point, the choice falls to the right.
TEST_F(AIShipTest, TheRudderGoesHardOverTowardTheTarget) {
    struct Case { Vec3 toTarget; float rudder; const char* what; };
    const Vec3 forward = axis::forward, up = axis::up;
    for (const Case& c : {Case{{10, 0, 10}, 1, "right"}, Case{{-10, 0, 10}, -1, "left"},
                          Case{{0, 0, 50}, 1, "dead ahead"}, Case{{0, 0, -50}, 1, "dead astern"},
                          Case{{-1, 40, -30}, -1, "left, high above"}, Case{{0, 0, 0}, 1, "on top"}})
        EXPECT_EQ(AIBattleShip::rudderToward(forward, up, c.toTarget), c.rudder) << c.what;
}

// The limit itself still belongs to the chase: at 100 the ship sails on, at 99.9 it stops and
// fires. Within range the rudder is released together with the throttle.
TEST_F(AIShipTest, ChasesBeyondAttackRangeAndStopsToFireWithin) {
    struct Case { float distance; float throttle; bool fire; };
    for (const Case& c : {Case{150, 1, false}, Case{100, 1, false}, Case{99.9f, 0, true}, Case{20, 0, true}}) {
        AIBattleShip& ai = makeAI({0, 0, 0});
        SceneObject& goal = make("Goal");
        // 0.6 and 0.8 form a direction of length 1, so the goal is exactly c.distance away: 150
        // gives {90, 0, 120}. It also lies to the right in every case, which fixes the expected
        // rudder.
        goal.transform().setPosition({c.distance * 0.6f, 0, c.distance * 0.8f});
        ai.SetDefualtTarget(goal.transform());
        step();
        const InputHandler& in = ai.battleShip->input;
        EXPECT_FLOAT_EQ(in.vertical, c.throttle) << c.distance;
        EXPECT_FLOAT_EQ(in.horizontal, c.throttle) << c.distance;  // target to the right
        EXPECT_EQ(in.fire, c.fire) << c.distance;
        EXPECT_EQ(in.aiming, c.fire) << c.distance;
        EXPECT_EQ(ai.inAttackRange, c.fire) << c.distance;
        world.destroy(ai.object());
        world.destroy(goal);
        // The extra step lets the destroyed ship and goal go before the next case builds its own
        // at the same place.
        step();
    }
}

TEST_F(AIShipTest, WithoutATargetTheRecordIsLeftAlone) {
    AIBattleShip& ai = makeAI({0, 0, 0}, BattleShip::ShipType::Ally);
    // The AI tests see only 0 or 1 as throttle, so 0.25 would show any write, including a reset to
    // zero.
    ai.battleShip->input.vertical = 0.25f;
    makePlayer({0, 0, 10});
    step(5);
    EXPECT_FALSE(ai.target);  // an ally never picks the player up
    EXPECT_FLOAT_EQ(ai.battleShip->input.vertical, 0.25f);
    EXPECT_FALSE(ai.battleShip->input.fire);
}

// The lookout reaches somewhere between 40 and 80 units. Leaving it clears playerInrange but keeps
// the target, and at 300 the player is beyond attack range, so the ship goes full ahead.
TEST_F(AIShipTest, AnEnemyPicksUpThePlayerInsideItsLookoutAndKeepsChasing) {
    AIBattleShip& ai = makeAI({0, 0, 0});
    SceneObject& player = makePlayer({0, 0, 80});
    step(3);
    EXPECT_FALSE(ai.target);
    player.transform().setPosition({0, 0, 40});
    // Contacts are found by the physics step, so moving the player has no effect on the AI until
    // the world has run.
    step(3);
    ASSERT_TRUE(ai.target);
    EXPECT_EQ(ai.target.get(), &player.transform());
    EXPECT_TRUE(ai.playerInrange);
    player.transform().setPosition({0, 0, 300});
    step(3);
    EXPECT_FALSE(ai.playerInrange);
    EXPECT_EQ(ai.target.get(), &player.transform());
    EXPECT_FLOAT_EQ(ai.battleShip->input.vertical, 1);
}

// The player is well inside the lookout at 20, yet a target that is already set takes precedence.
TEST_F(AIShipTest, AGivenTargetIsNotReplacedByThePlayer) {
    AIBattleShip& ai = makeAI({0, 0, 0});
    SceneObject& ally = make("Ally");
    ai.SetDefualtTarget(ally.transform());
    makePlayer({0, 0, 20});
    step(3);
    EXPECT_EQ(ai.target.get(), &ally.transform());
}

// Shell and lookout are both triggers that overlap here. A shell that took the lookout for a hit
// would explode 30 units from the hull and never reach a ship.
TEST_F(AIShipTest, TheLookoutNeverSetsOffAShell) {
    AIBattleShip& ai = makeAI({0, 0, 0});
    SceneObject& shell = make("Shell");
    shell.setActive(false);
    shell.transform().setPosition({0, 0, 30});  // inside the sphere, far from the hull
    shell.addComponent<RigidBody>().isKinematic = true;
    auto& sphere = shell.addComponent<SphereCollider>();
    sphere.isTrigger = true;
    sphere.radius = 0.5f;
    shell.addComponent<BulletTime>();
    shell.setActive(true);
    // The handle turns empty when the object is destroyed, whereas the plain reference would
    // dangle and could not be tested.
    Ref<SceneObject> handle(&shell);
    step(10);
    EXPECT_TRUE(handle) << "the shell went off in the lookout";
    EXPECT_FALSE(world.log().contains("Collided - "));
    EXPECT_FLOAT_EQ(ai.myHealth->currentHealth, 10);
}

// One death, one event: a second call of Die past the guard raises nothing more.
TEST_F(AIShipTest, EachDeathRaisesItsEventOnce) {
    struct Case { BattleShip::ShipType type; const char* event; const char* other; };
    for (const Case& c : {Case{BattleShip::ShipType::Enemy, "EnemyKilled", "AllyKilled"},
                          Case{BattleShip::ShipType::Ally, "AllyKilled", "EnemyKilled"}}) {
        SceneObject& bus = make("Bus");
        bus.addComponent<EventManager>();
        SceneObject& root = make("Player");
        // An ally's death only goes through while the player's controller type is "Ship", so the
        // second case depends on this line.
        root.addComponent<Character>().currenctControllerType = "Ship";
        auto& heard = make<EventCounter>("Heard");
        auto& wrong = make<EventCounter>("Wrong");
        EventManager::StartListening(c.event, heard, "Count");
        EventManager::StartListening(c.other, wrong, "Count");
        AIBattleShip& ai = makeAI({0, 0, 0}, c.type);
        step();
        // The first hit takes all 10 hit points. The second hit and the direct call to Die() are
        // the repeats that must stay silent.
        ai.myHealth->TakeDamage(50);
        ai.myHealth->TakeDamage(50);
        ai.battleShip->Die();
        EXPECT_EQ(heard.count, 1) << c.event;
        EXPECT_EQ(wrong.count, 0) << c.event;
        // The bus and both listeners go too, so a count from the first case cannot leak into the
        // second.
        for (SceneObject* o : {&bus, &root, &heard.object(), &wrong.object(), &ai.object()}) world.destroy(*o);
        step();
    }
}

}  // namespace
}  // namespace iw
