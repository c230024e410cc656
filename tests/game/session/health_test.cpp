/*
 * Follows damage from Health to the level's objective count. When hit points reach zero or less, a
 * controller that implements IKillable gets the death and does its own counting; without one,
 * Health lowers the count itself. The fixture starts a level with three objective steps, so the
 * one or two deaths counted here never complete it.
 */
#include "game/naval/object_damage_control.h"
#include "game/session/health.h"
#include "tests/game/session/gameplay_fixture.h"

namespace iw {
namespace {

// An enemy's controller: its death counts one objective step, as enemy ships do.
struct EnemyController : Component, IKillable {
    static constexpr const char* typeName = "EnemyController";
    static void describe(TypeBuilder&) {}
    int deaths = 0;
    // The count must drop before the check, which would otherwise judge the level by the old
    // number.
    void Die() override {
        ++deaths;
        LevelManager::instance->Objectives -= 1;
        LevelManager::instance->OnLevelCheck();
    }
    void Revive() override {}
};

// The player's form: dying never counts toward the level.
struct PlayerController : Component, IKillable {
    static constexpr const char* typeName = "PlayerController";
    static void describe(TypeBuilder&) {}
    int deaths = 0;
    void Die() override { ++deaths; }
    void Revive() override {}
};

class Damage : public test::Gameplay {
protected:
    // The instruction opens during the first frame and stops time, so it can be closed only after
    // that step.
    void SetUp() override {
        build({{3}});
        step();
        lm->HideInstruction();
    }
    // The starting value must be set before the step, in which Health takes it over as its current
    // value.
    Health& actor(float hp) {
        auto& h = make<Health>("actor");
        h.startingHealth = hp;
        step();
        return h;
    }
};

// Three hits of 40 take 100 to 60, 20 and -20: the value is not held at zero. The fourth hit must
// not report a second death.
TEST_F(Damage, ThirdHitKillsOnceAndLaterHitsChangeNothing) {
    Health& h = actor(100);
    auto& enemy = h.object().addComponent<EnemyController>();
    EXPECT_EQ(h.CurrentHealth(), 100);
    h.TakeDamage(40);
    h.TakeDamage(40);
    EXPECT_FALSE(h.IsDead());
    h.TakeDamage(40);
    EXPECT_TRUE(h.IsDead());
    EXPECT_FLOAT_EQ(h.CurrentHealth(), -20);
    h.TakeDamage(40);
    EXPECT_EQ(enemy.deaths, 1);
    EXPECT_EQ(lm->Objectives, 2);  // one kill, one step: not two
}

TEST_F(Damage, DeathOfThePlayerNeverAdvancesTheLevel) {
    Health& h = actor(10);
    // The controller sits on a child object, so Health has to look below its own object to find
    // it.
    auto& player = make("form", &h.object()).addComponent<PlayerController>();
    h.TakeDamage(10);  // exactly the remaining hit points
    EXPECT_TRUE(h.IsDead());
    EXPECT_EQ(player.deaths, 1);
    EXPECT_EQ(lm->Objectives, 3);
}

TEST_F(Damage, DeathsNoControllerHandlesCountHere) {
    Health& plain = actor(5);
    plain.TakeDamage(6);
    EXPECT_EQ(lm->Objectives, 2);
    Health& barrel = actor(5);
    // This component does not take the death over, so Health still counts it and the objective
    // goes from 2 to 1.
    barrel.object().addComponent<ObjectDamageControl>();
    barrel.TakeDamage(5);
    EXPECT_EQ(lm->Objectives, 1);
}

TEST_F(Damage, ThePositionOverloadKillsWithoutBookkeeping) {
    Health& h = actor(10);
    auto& enemy = h.object().addComponent<PlayerController>();
    Health& plain = actor(10);
    // This overload still tells the controller but leaves the count alone, even for the actor
    // without a controller. PlayerController adds nothing itself, so a change from 3 could come
    // only from Health.
    h.TakeDamage(20, Vec3(1, 2, 3));
    plain.TakeDamage(20, Vec3(0));
    EXPECT_EQ(enemy.deaths, 1);
    EXPECT_EQ(lm->Objectives, 3);
}

// Repair adds its amount at once and may add it again on later frames. From 90, one call gives
// 120, above the starting 100, and further frames add nothing. From 0, two calls of 10 give 20 at
// once and 40 after a frame.
TEST_F(Damage, RepairRunsAFrameAtATimeAndSideBySide) {
    Health& h = actor(100);
    h.SetCurrentHealth(90);
    h.Repair(30);
    step();
    EXPECT_FLOAT_EQ(h.CurrentHealth(), 120);
    step(3);
    EXPECT_FLOAT_EQ(h.CurrentHealth(), 120);
    // The first repair must have ended by now, or its 30 would show up in the sums below.
    h.SetCurrentHealth(0);
    h.Repair(10);
    h.Repair(10);
    EXPECT_FLOAT_EQ(h.CurrentHealth(), 20);
    step();
    EXPECT_FLOAT_EQ(h.CurrentHealth(), 40);
}

}  // namespace
}  // namespace iw
