// An enemy soldier on foot: walks a loop of waypoints on the navigation mesh, runs after the
// player who comes close, stops and shoots in range, and gives up when the player gets away.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/session/health.h"

#include <vector>

namespace iw {
class Animator;
class NavMeshAgent;
class RigidBody;
}  // namespace iw

class Patrol : public iw::Component, public IKillable {
public:
    static constexpr const char* typeName = "Patrol";
    static void describe(iw::TypeBuilder& t);

    enum class State { Idle = 0, walk = 1, Run = 2, Attack = 3, Die = 4, Chase = 5, Retrieve = 6 };
    enum class EnemyType { Melee = 0, Range = 1 };

    static constexpr int kHitCost = 100;          // health one weapon contact takes
    static constexpr float kPinnedDrag = 50000;   // holds the body still while it shoots
    static constexpr float kMovingDrag = 0.05f;
    static constexpr float kArrivalDistance = 0.5f;
    static constexpr float kDeathDelay = 5;       // seconds a soldier killed by contact stays

    float walkspeed = 2.5f;
    float runspeed = 4.5f;
    std::vector<iw::Ref<iw::Transform>> points;
    int destPoint = 0;
    iw::Ref<iw::NavMeshAgent> agent;
    float StartChaseDistance = 0;
    float LoseDistance = 0;
    float AttackRange = 0;
    int health = 100;
    EnemyType enemytype = EnemyType::Melee;
    State AIState = State::Idle;
    iw::Ref<iw::Animator> anim;
    bool isDead = false;

    void onStart() override;
    void onPhysicsStep() override;
    void onTriggerEnter(iw::Collider& other) override;

    void GotoNextPoint();
    void Chase();
    void FindState();
    void RangeAttacks();
    void OnHit();
    void Die() override;
    void Revive() override {}

    // The player's active form, which distances are measured to; none without a player.
    static iw::SceneObject* playerForm();
    // The object the soldiers run at and shoot at: the player's active form when there is
    // one, else the registry's player root.
    static iw::SceneObject* playerTarget();
    float distanceToPlayer() const;

private:
    void startChase();
    void startAttack();
    void resumeChase();
    void countKill();
    void lieDown();
    void setBool(const char* name, bool on);
    bool died = false;  // counted and announced once, by whichever path came first
};

template <>
struct iw::EnumNames<Patrol::State> {
    static constexpr const char* names[] = {"Idle", "walk", "Run", "Attack", "Die", "Chase", "Retrieve"};
};

template <>
struct iw::EnumNames<Patrol::EnemyType> {
    static constexpr const char* names[] = {"Melee", "Range"};
};

// A scene component with no fields and no behaviour, kept for scene data that names it.
class AIRobotCharacter : public iw::Component {
public:
    static constexpr const char* typeName = "AIRobotCharacter";
    static void describe(iw::TypeBuilder&) {}
};
