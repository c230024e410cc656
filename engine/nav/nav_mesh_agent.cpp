/*
 * The agent's side of the crowd: it checks requests, passes them to the NavMesh service and
 * answers questions about the walk from the crowd's state. The movement itself happens in the
 * service's physics step, which reads the public fields and writes the transform. A destination
 * needs an enabled agent with a crowd slot, so setDestination() has the agent placed first.
 * Queries without a goal or a slot return neutral values and do not touch the backend.
 */
#include "engine/nav/nav_mesh_agent.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

#include <limits>

namespace iw {

void NavMeshAgent::describe(TypeBuilder& t) {
    t.field("speed", &NavMeshAgent::speed)
        .field("angularSpeed", &NavMeshAgent::angularSpeed)
        .field("acceleration", &NavMeshAgent::acceleration)
        .field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .field("autoBraking", &NavMeshAgent::autoBraking)
        .field("isStopped", &NavMeshAgent::isStopped)
        .field("radius", &NavMeshAgent::radius)
        .field("height", &NavMeshAgent::height)
        .field("baseOffset", &NavMeshAgent::baseOffset)
        .field("updateRotation", &NavMeshAgent::updateRotation);
    t.method("ResetPath", &NavMeshAgent::resetPath);
}

NavMesh* NavMeshAgent::service() const { return world().service<NavMesh>(); }

// Logs while the flag is down, then raises it. Only reportedDestination is lowered again, by a
// destination that works; the other two report once in the agent's life.
void NavMeshAgent::reportOnce(bool& flag, const std::string& text) {
    if (!flag) log().error(str("The navigation agent of \"", object().path(), "\" ", text));
    flag = true;
}

void NavMeshAgent::onEnable() {
    if (NavMesh* nav = service()) nav->join(*this);
    else reportOnce(reportedNoService, "has no navigation service to walk with");
}

// Leaving gives up the crowd slot, and the goal goes too, so an agent enabled again stands still
// until it gets a new destination.
void NavMeshAgent::onDisable() {
    if (NavMesh* nav = service()) nav->leave(*this);
    hasGoal = false;
    arrived = false;
}

bool NavMeshAgent::setDestination(Vec3 target) {
    NavMesh* nav = service();
    if (!nav) {
        reportOnce(reportedNoService, "has no navigation service to walk with");
        return false;
    }
    if (!isActiveAndEnabled()) {
        reportOnce(reportedInactive, "is given a destination while it is not active");
        return false;
    }
    // Comes before the goal because it rebuilds a changed mesh and provides the slot requestGoal()
    // writes to. The target is thus searched on the current mesh.
    if (!nav->place(*this)) return false;
    if (!nav->requestGoal(*this, target)) {
        reportOnce(reportedDestination, str("finds no navigation mesh within ", NavMesh::kNearestReach,
                                            " m of its destination"));
        return false;
    }
    reportedDestination = false;
    // No step has this number, so the next remainingDistance() measures the new path even within
    // the same step.
    remainingStep = ~uint64_t(0);
    return true;
}

Vec3 NavMeshAgent::destination() const {
    return hasGoal ? goalPoint : transform().position() - Vec3(0, baseOffset, 0);
}

void NavMeshAgent::resetPath() {
    // Both flags are cleared even without a slot: a goal left standing would be requested again
    // when the agent is next placed.
    hasGoal = false;
    arrived = false;
    NavMesh* nav = service();
    if (nav && crowdIndex >= 0) nav->backend->clearTarget(crowdIndex);
}

bool NavMeshAgent::pathPending() const {
    if (!hasGoal || crowdIndex < 0) return false;
    return service()->backend->agent(crowdIndex).target == nav::TargetState::Pending;
}

bool NavMeshAgent::hasPath() const {
    if (!hasGoal || crowdIndex < 0) return false;
    return service()->backend->agent(crowdIndex).target == nav::TargetState::Valid;
}

float NavMeshAgent::remainingDistance() const {
    if (!hasGoal || crowdIndex < 0) return 0;
    const NavMesh* nav = service();
    nav::TargetState s = nav->backend->agent(crowdIndex).target;
    // A failed search also reads as infinity, so a test such as "less than 1 m left" cannot take
    // it for arrival.
    if (s == nav::TargetState::Pending || s == nav::TargetState::Failed)
        return std::numeric_limits<float>::infinity();
    // Measured at most once per physics step, however often game code asks. The result runs to the
    // path's end; stoppingDistance is not subtracted.
    if (remainingStep != nav->stepCount) {
        remainingCache = nav->backend->remainingDistance(crowdIndex);
        remainingStep = nav->stepCount;
    }
    return remainingCache;
}

NavPathStatus NavMeshAgent::pathStatus() const {
    if (!hasGoal || crowdIndex < 0) return NavPathStatus::Invalid;
    nav::CrowdAgentState s = service()->backend->agent(crowdIndex);
    if (s.target == nav::TargetState::Failed || s.lastPoly == 0) return NavPathStatus::Invalid;
    // A path counts as complete when its last polygon is the goal's own: a partial one ends on
    // another polygon.
    return s.lastPoly == goalPoly ? NavPathStatus::Complete : NavPathStatus::Partial;
}

Vec3 NavMeshAgent::velocity() const {
    if (crowdIndex < 0) return Vec3(0);
    return service()->backend->agent(crowdIndex).velocity;
}

bool NavMeshAgent::warp(Vec3 position) {
    NavMesh* nav = service();
    if (!nav) {
        reportOnce(reportedNoService, "has no navigation service to walk with");
        return false;
    }
    // ready() may rebuild the mesh and reset this agent's slot, so it has to run before the spot
    // is searched.
    if (!isActiveAndEnabled() || !nav->ready()) return false;
    nav::Nearest spot = nav->nearest(position, nav->placementExtents());
    if (!spot.poly) {
        log().error(str("The navigation agent of \"", object().path(), "\" cannot be warped to (",
                        position.x, ", ", position.y, ", ", position.z,
                        "): it is not close enough to the navigation mesh"));
        return false;
    }
    hasGoal = false;
    // Counts as this agent's try, so if the crowd is full the next step does not repeat the
    // attempt and its error.
    placeTried = true;
    if (!nav->placeAt(*this, spot)) return false;
    // Written at once, so code that reads the transform before the next step already sees the new
    // place.
    transform().setPosition(spot.point + Vec3(0, baseOffset, 0));
    return true;
}

std::vector<Vec3> NavMeshAgent::pathCorners() const {
    if (!hasGoal || crowdIndex < 0) return {};
    return service()->backend->agentCorners(crowdIndex);
}

}  // namespace iw
