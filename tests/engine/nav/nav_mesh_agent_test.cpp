/*
 * Walks agents over flat box islands in fixed steps of 0.02 s and checks where they end up, how
 * fast they go and what they report about their path. A test lays out its ground first, then
 * places agents, gives them destinations and steps the world. A path is worked out during the step
 * after the request, so path state is read only after stepping. Distances and times rest on a
 * walking speed of 3.5 m/s, braking at 8 m/s^2 and an agent radius of 0.5 m, so a change to those
 * defaults moves many of the limits here.
 */
#include "tests/engine/nav/nav_fixture.h"

#include <cmath>
#include <limits>

namespace iw::test {
namespace {

using AgentTest = NavTest;

struct ArrivalCase {
    bool autoBraking;
    float stoppingDistance;
};

class ArrivalTest : public NavTest, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(ArrivalTest, ReachesTheDestinationAndStopsWithinTheStoppingDistance) {
    const ArrivalCase c = GetParam();
    island("Ground", 0, 0, 40, 40);
    NavMeshAgent& a = agent("Walker", {-10, 0, 0});
    a.autoBraking = c.autoBraking;
    a.stoppingDistance = c.stoppingDistance;
    const Vec3 goal{10, 0, 0};
    ASSERT_TRUE(a.setDestination(goal));
    // 20 m at 3.5 m/s takes just under 6 s, so the agent has been standing for some time when it
    // is checked.
    seconds(12);

    const Vec3 at = a.transform().position();
    const float left = flatDistance(at, goal);
    EXPECT_LE(left, c.stoppingDistance + 0.1f);
    // Braking takes at most v^2 / 2a = 0.77 m beyond the stopping point.
    EXPECT_GE(left, c.stoppingDistance - 0.8f);
    EXPECT_NEAR(at.y, 0, 0.25f);
    EXPECT_LT(glm::length(a.velocity()), 0.05f);
    // Arriving does not drop the path: it stays, with the stopping distance still left on it.
    EXPECT_TRUE(a.hasPath());
    EXPECT_LE(a.remainingDistance(), c.stoppingDistance + 0.1f);
    EXPECT_EQ(a.pathStatus(), NavPathStatus::Complete);
}

INSTANTIATE_TEST_SUITE_P(Cases, ArrivalTest,
                         ::testing::Values(ArrivalCase{true, 0}, ArrivalCase{false, 0},
                                           ArrivalCase{true, 2}, ArrivalCase{false, 2}));

class BrakingTest : public NavTest {
protected:
    // Speed as the agent passes half a metre short of its stopping point.
    float speedNearStop(NavMeshAgent& a, Vec3 goal) {
        // Gives up after 1000 steps, which is 20 s of walking.
        for (int i = 0; i < 1000; ++i) {
            // Read before stepping. One step at full speed covers 0.07 m, so the speed is taken at
            // most that far inside the half metre.
            if (flatDistance(a.transform().position(), goal) < a.stoppingDistance + 0.5f)
                return glm::length(a.velocity());
            steps(1);
        }
        // A negative speed fails the caller's checks, so an agent that never gets there cannot
        // pass as one that braked well.
        return -1;
    }
};

TEST_F(BrakingTest, AutoBrakingSlowsBeforeTheStoppingPointAndWithoutItTheAgentArrivesAtSpeed) {
    island("Ground", 0, 0, 60, 20);
    // The two walk in lanes 10 m apart, so neither has to avoid the other.
    NavMeshAgent& braking = agent("Braking", {-20, 0, -5});
    NavMeshAgent& running = agent("Running", {-20, 0, 5});
    running.autoBraking = false;
    for (NavMeshAgent* a : {&braking, &running}) a->stoppingDistance = 3;
    ASSERT_TRUE(braking.setDestination({20, 0, -5}));
    ASSERT_TRUE(running.setDestination({20, 0, 5}));

    // Both agents move while this call steps the world. The running one is therefore almost at its
    // own measuring point when the next call begins, and is read before it stops.
    float slowed = speedNearStop(braking, {20, 0, -5});
    float fast = speedNearStop(running, {20, 0, 5});
    // Braking at 8 m/s^2 leaves sqrt(2 * 8 * 0.5) = 2.8 m/s there; full speed is 3.5.
    EXPECT_GT(slowed, 0);
    EXPECT_LT(slowed, 3.0f);
    EXPECT_GT(fast, 3.4f);
}

TEST_F(AgentTest, PathIsPendingUntilTheNextStepThenFollowed) {
    island("Ground", 0, 0, 40, 40);
    NavMeshAgent& a = agent("Walker", {-10, 0, 0});
    EXPECT_FALSE(a.pathPending());
    EXPECT_FALSE(a.hasPath());
    // With no destination asked for, the distance is 0. While a path is pending it is infinite, so
    // a caller testing for a small remaining distance does not take a fresh request for an
    // arrival.
    EXPECT_EQ(a.remainingDistance(), 0);

    ASSERT_TRUE(a.setDestination({10, 0, 0}));
    EXPECT_TRUE(a.pathPending());
    EXPECT_FALSE(a.hasPath());
    EXPECT_EQ(a.remainingDistance(), std::numeric_limits<float>::infinity());

    steps(1);
    EXPECT_FALSE(a.pathPending());
    EXPECT_TRUE(a.hasPath());
    // The tolerance takes in the little the agent may have moved in that one step.
    EXPECT_NEAR(a.remainingDistance(), 20, 0.5f);
    EXPECT_NEAR(a.destination().x, 10, 0.01f);
}

// A level that starts paused behind its instructions must not bake in its first step of play.
TEST_F(AgentTest, AnAgentThatJoinsWhileTimeStandsStillHasItsMeshMadeAtTheFrameEnd) {
    island("Ground", 0, 0, 40, 40);
    world.setTimeScale(0);
    steps(1);
    EXPECT_EQ(nav->source(), NavMesh::Source::None) << "no agent, no bake";

    NavMeshAgent& a = agent("Walker", {-10, 0, 0});
    // Time scale 0 still runs the frame, and the agent now present is enough to have the mesh
    // baked.
    steps(1);
    EXPECT_EQ(nav->source(), NavMesh::Source::Baked);
    // The version tells one mesh from the next, so an equal number later proves that no second
    // bake took place.
    const uint64_t made = nav->version();

    world.setTimeScale(1);
    ASSERT_TRUE(a.setDestination({10, 0, 0}));
    seconds(1);
    EXPECT_EQ(nav->version(), made) << "the first steps of play bake nothing again";
    EXPECT_GT(a.object().transform().position().x, -9.5f);
}

TEST_F(AgentTest, RemainingDistanceFollowsThePathAroundAWallAndFallsAsItWalks) {
    SceneObject& ground = island("Ground", 0, 0, 40, 40);
    // A wall across the straight line, open only at its far end.
    wall(ground, {0, 1, -4}, {1, 2, 30});
    NavMeshAgent& a = agent("Walker", {-8, 0, 0});
    ASSERT_TRUE(a.setDestination({8, 0, 0}));
    steps(1);
    // Around the end of the wall at z = 11 and back: far longer than the 16 m straight line.
    const float first = a.remainingDistance();
    // The path turns near x = -1 and x = 1 at z = 11.5, so it is about 13.5 + 2 + 13.5 = 29 m
    // long.
    EXPECT_GT(first, 28);
    EXPECT_LT(first, 40);

    float last = first;
    // At most 10 s of walking. The strict fall is asked for only while more than half a metre is
    // left, as the distance settles once the agent arrives.
    for (int i = 0; i < 40 && a.remainingDistance() > 0.5f; ++i) {
        seconds(0.25f);
        const float now = a.remainingDistance();
        EXPECT_LT(now, last) << "after " << (i + 1) * 0.25f << " s";
        last = now;
        // Never through the wall: the wall's face is at x = -0.5 .. 0.5 for z below 11.
        Vec3 p = a.transform().position();
        // The limit is 10.5 and not 11, which leaves the agent some room to cut the corner at the
        // wall's end.
        EXPECT_FALSE(std::abs(p.x) < 0.5f && p.z < 10.5f) << p.x << ", " << p.z;
    }
    seconds(6);
    EXPECT_LT(flatDistance(a.transform().position(), {8, 0, 0}), 0.1f);
}

TEST_F(AgentTest, StoppedFlagHaltsTheAgentOnItsPathAndClearingItWalksOn) {
    island("Ground", 0, 0, 40, 40);
    NavMeshAgent& a = agent("Walker", {-15, 0, 0});
    ASSERT_TRUE(a.setDestination({15, 0, 0}));
    seconds(1.5f);
    a.isStopped = true;
    seconds(1);  // brakes from 3.5 m/s at 8 m/s^2 within half a second
    // Taken after the braking is over, so any later movement is drift and not the rest of the
    // stop.
    const Vec3 held = a.transform().position();
    seconds(1);
    EXPECT_LT(glm::distance(a.transform().position(), held), 0.01f);
    EXPECT_LT(glm::length(a.velocity()), 0.01f);
    EXPECT_TRUE(a.hasPath());
    // About 5 m walked and under 1 m of braking leave some 24 of the 30 m, so the path is kept and
    // still measured from where the agent stands.
    EXPECT_GT(a.remainingDistance(), 20);

    a.isStopped = false;
    seconds(1);
    EXPECT_GT(a.transform().position().x, held.x + 2);
    seconds(10);
    EXPECT_LT(flatDistance(a.transform().position(), {15, 0, 0}), 0.1f);
}

TEST_F(AgentTest, DestinationOffTheMeshGoesToTheNearestPointOnIt) {
    island("Ground", 0, 0, 20, 20);
    NavMeshAgent& a = agent("Walker", {0, 0, -5});
    // The request is accepted and the destination itself is moved onto the mesh, which is why the
    // path below counts as complete and not partial.
    ASSERT_TRUE(a.setDestination({0, 3, 40}));  // 30 m past the edge, above the sea
    // The mesh ends half a metre (the agent radius) inside the edge at z = 10.
    EXPECT_NEAR(a.destination().z, 9.5f, 0.15f);
    seconds(8);
    // Avoiding the mesh's edge as a wall holds it a little short of a point right on it.
    EXPECT_NEAR(a.transform().position().z, 9.5f, 0.3f);
    EXPECT_EQ(a.pathStatus(), NavPathStatus::Complete);
}

TEST_F(AgentTest, UnreachableDestinationGivesThePartialPathToTheNearestReachablePoint) {
    island("West", -20, 0, 20, 20);  // x from -30 to -10
    island("East", 20, 0, 20, 20);   // across 20 m of sea
    NavMeshAgent& a = agent("Walker", {-25, 0, 0});
    // This goal lies on the mesh, so it is not moved, but no polygons join the two islands. The
    // request still succeeds, and the path status alone shows that the goal is out of reach.
    ASSERT_TRUE(a.setDestination({20, 0, 0}));
    seconds(8);
    EXPECT_EQ(a.pathStatus(), NavPathStatus::Partial);
    // The west island ends at x = -10, less the agent radius of 0.5 m.
    EXPECT_NEAR(a.transform().position().x, -10.5f, 0.3f);
    EXPECT_NEAR(a.transform().position().z, 0, 0.2f);
    EXPECT_LT(glm::length(a.velocity()), 0.05f);
}

TEST_F(AgentTest, AgentOffTheMeshLogsOneErrorAndStaysPut) {
    island("Ground", 0, 0, 20, 20);
    // 50 m beyond the island's edge at z = 10.
    NavMeshAgent& a = agent("Swimmer", {0, 0, 60});
    seconds(1);
    EXPECT_FALSE(a.setDestination({0, 0, 0}));
    EXPECT_FALSE(a.setDestination({1, 0, 0}));
    seconds(1);
    // Two seconds of steps and two refused requests must not repeat the message.
    EXPECT_EQ(linesWith(world.log(), "is not close enough to the navigation mesh"), 1);
    EXPECT_EQ(linesWith(world.log(), "Swimmer"), 1);
    EXPECT_EQ(a.transform().position(), Vec3(0, 0, 60));
    EXPECT_FALSE(a.isOnNavMesh());
    EXPECT_EQ(nav->crowdSize(), 0);

    // Warping onto the mesh makes the agent usable at once: it is on the mesh and takes a
    // destination before another step has run.
    ASSERT_TRUE(a.warp({2, 0, 2}));
    EXPECT_TRUE(a.isOnNavMesh());
    ASSERT_TRUE(a.setDestination({-5, 0, 2}));
    seconds(5);
    EXPECT_LT(flatDistance(a.transform().position(), {-5, 0, 2}), 0.1f);
}

TEST_F(AgentTest, TwoAgentsCrossingHeadOnDoNotOverlap) {
    island("Ground", 0, 0, 40, 20);
    NavMeshAgent& a = agent("A", {-8, 0, 0});
    // The 0.1 m offset keeps the meeting from being perfectly symmetrical.
    NavMeshAgent& b = agent("B", {8, 0, 0.1f});
    ASSERT_TRUE(a.setDestination({8, 0, 0}));
    ASSERT_TRUE(b.setDestination({-8, 0, 0.1f}));
    float closest = 1e9f;
    // 12 s for a walk of 16 m, which leaves time for the detour. The gap is checked after each
    // step, so a brief overlap is not missed.
    for (int i = 0; i < 600; ++i) {
        steps(1);
        closest = std::min(closest, flatDistance(a.transform().position(), b.transform().position()));
    }
    // Two radii of 0.5 m: avoidance keeps them apart, with a little give.
    EXPECT_GT(closest, 0.85f);
    EXPECT_LT(flatDistance(a.transform().position(), {8, 0, 0}), 0.3f);
    EXPECT_LT(flatDistance(b.transform().position(), {-8, 0, 0.1f}), 0.3f);
}

enum class Removal { Disable, Deactivate, Destroy };

class RemovalTest : public NavTest, public ::testing::WithParamInterface<Removal> {};

TEST_P(RemovalTest, AgentTakenAwayMidWalkLeavesTheCrowdAtOnce) {
    island("Ground", 0, 0, 40, 20);
    NavMeshAgent& a = agent("A", {-8, 0, 0});
    NavMeshAgent& b = agent("B", {8, 0, 0});
    ASSERT_TRUE(a.setDestination({8, 0, 0}));
    ASSERT_TRUE(b.setDestination({-8, 0, 0}));
    // Each has walked about 3.5 m, so some 9 m still lie between them and neither has begun to
    // swerve.
    seconds(1);
    ASSERT_EQ(nav->crowdSize(), 2);
    // Disabling and deactivating must take effect with no step in between; destroying needs the
    // end of a frame.
    switch (GetParam()) {
        case Removal::Disable:
            b.setEnabled(false);
            break;
        case Removal::Deactivate:
            b.object().setActive(false);
            break;
        case Removal::Destroy:
            world.destroy(b.object());
            steps(1);  // destruction takes effect at the end of the frame
            break;
    }
    EXPECT_EQ(nav->crowdSize(), 1);
    // With B gone, A walks the straight line where B would have made it swerve.
    float widest = 0;
    for (int i = 0; i < 400; ++i) {
        steps(1);
        widest = std::max(widest, std::abs(a.transform().position().z));
    }
    EXPECT_LT(widest, 0.05f);
    EXPECT_LT(flatDistance(a.transform().position(), {8, 0, 0}), 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Ways, RemovalTest,
                         ::testing::Values(Removal::Disable, Removal::Deactivate, Removal::Destroy));

TEST_F(AgentTest, ReenabledAgentRejoinsTheCrowdWhereItStands) {
    island("Ground", 0, 0, 40, 20);
    NavMeshAgent& a = agent("A", {-8, 0, 0});
    ASSERT_TRUE(a.setDestination({8, 0, 0}));
    seconds(1);
    a.setEnabled(false);
    // Leaving the crowd is immediate, while rejoining is checked after a step.
    EXPECT_EQ(nav->crowdSize(), 0);
    const Vec3 left = a.transform().position();
    a.setEnabled(true);
    steps(1);
    EXPECT_EQ(nav->crowdSize(), 1);
    // The path does not survive being disabled, so the agent stands still until it gets a new
    // destination.
    EXPECT_FALSE(a.hasPath());
    EXPECT_LT(flatDistance(a.transform().position(), left), 0.01f);
}

TEST_F(AgentTest, AgentWithARigidBodyWalksOnTheMeshAndAHugeDragChangesNothing) {
    island("Ground", 0, 0, 40, 20);
    NavMeshAgent& a = agent("Soldier", {-8, 0, 0});
    RigidBody& body = a.object().addComponent<RigidBody>();
    a.object().addComponent<CapsuleCollider>().center = {0, 1, 0};
    ASSERT_TRUE(a.setDestination({8, 0, 0}));
    seconds(2);
    EXPECT_NEAR(a.transform().position().y, 0, 0.15f);  // gravity does not pull it off the mesh
    EXPECT_GT(a.transform().position().x, -3);
    // The body reports the agent's velocity although the agent does the moving, so code that reads
    // the body sees the real motion.
    EXPECT_NEAR(body.velocity().x, a.velocity().x, 0.01f);

    // The huge drag is in force while the agent is stopped, and it is lowered again before the
    // walk goes on.
    body.drag = 50000;
    a.isStopped = true;
    seconds(1);
    const Vec3 held = a.transform().position();
    seconds(1);
    EXPECT_LT(glm::distance(a.transform().position(), held), 0.01f);
    body.drag = 0.05f;
    a.isStopped = false;
    seconds(6);
    EXPECT_LT(flatDistance(a.transform().position(), {8, 0, 0}), 0.1f);
    EXPECT_NEAR(a.transform().position().y, 0, 0.15f);
}

TEST_F(AgentTest, AgentTurnsTowardWhereItWalksAtItsAngularSpeed) {
    island("Ground", 0, 0, 40, 40);
    NavMeshAgent& a = agent("Walker", {0, 0, 0});
    a.angularSpeed = 90;
    ASSERT_TRUE(a.setDestination({10, 0, 0}));  // along +x: a quarter turn right of +z forward
    // Half a second at 90 degrees per second gives about 45 degrees, and the limits leave room on
    // both sides.
    seconds(0.5f);
    const float halfway = a.transform().eulerAngles().y;
    EXPECT_GT(halfway, 20);
    EXPECT_LT(halfway, 70);
    // The turn needs 1 s. At 2.5 s in all the agent is still on its 10 m walk, so it still has a
    // direction to face.
    seconds(2);
    EXPECT_NEAR(a.transform().eulerAngles().y, 90, 1);
}

}  // namespace
}  // namespace iw::test
