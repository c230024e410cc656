// A walker on the navigation mesh: give it a destination and the crowd takes it there along
// the mesh, around other agents, writing its object's position (and, with updateRotation, its
// heading) after every physics step. Moving the transform in code does not move the agent: the
// next step puts the object back where its agent stands; use warp() to place it elsewhere.
//
// Reading it:
//   pathPending        a destination was set and its path is still being searched;
//   hasPath            a path is being followed (also once arrived, and while stopped);
//   remainingDistance  0 without a destination, +infinity while the path is pending, else
//                      the length of the path left to its end;
//   pathStatus         Partial when the destination cannot be reached: the path then ends at
//                      the reachable point nearest to it.
// Arrival: once the path left is within stoppingDistance the agent holds still there. With
// autoBraking it slows at its acceleration so as to stop at that point; without, it walks at
// full speed until it gets there and then brakes (running on a little).
// isStopped brakes at the agent's acceleration and keeps the path; clearing it walks on.
//
// With a dynamic RigidBody on its object the agent is in charge: each step it places the body
// where the agent stands and gives it the agent's velocity, so gravity, drag and pushes do not
// build up (a drag that pins the body changes nothing while the agent stands still).
// A kinematic body simply follows the transform.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/nav/detour_backend.h"
#include "engine/nav/nav_mesh.h"

#include <cstdint>
#include <string>
#include <vector>

namespace iw {

class NavMeshAgent : public Component {
public:
    static constexpr const char* typeName = "NavMeshAgent";
    static void describe(TypeBuilder& t);

    float speed = 3.5f;           // metres per second, at most
    float angularSpeed = 120;     // degrees per second the heading turns
    float acceleration = 8;       // metres per second squared, speeding up and braking
    float stoppingDistance = 0;   // metres short of the destination where it stops
    bool autoBraking = true;
    bool isStopped = false;
    float radius = 0.5f;          // metres, kept from other agents
    float height = 2;             // metres
    float baseOffset = 0;         // metres from the mesh up to the object's position
    bool updateRotation = true;   // turn the object toward where it walks

    // Heads for the mesh point nearest to `target`. False (with one error until it works
    // again) when the agent is not on the mesh or no mesh is near the target.
    bool setDestination(Vec3 target);
    // The mesh point it heads for, or its own position without a destination.
    Vec3 destination() const;
    void resetPath();
    bool pathPending() const;
    bool hasPath() const;
    float remainingDistance() const;
    NavPathStatus pathStatus() const;
    Vec3 velocity() const;
    bool isOnNavMesh() const { return crowdIndex >= 0; }
    // Places the agent at the mesh point nearest to `position` and drops its path; false
    // (and one error) when no mesh is near.
    bool warp(Vec3 position);
    // The corners of the path left, from where it stands.
    std::vector<Vec3> pathCorners() const;

    void onEnable() override;
    void onDisable() override;

private:
    friend class NavMesh;

    NavMesh* service() const;
    void reportOnce(bool& flag, const std::string& text);

    int crowdIndex = -1;
    bool placeTried = false;
    bool hasGoal = false;
    bool arrived = false;
    Vec3 goalPoint{0};
    uint64_t goalPoly = 0;
    Vec3 wrotePosition{0};
    nav::CrowdAgentParams sent;  // what the crowd has
    bool reportedDestination = false;
    bool reportedInactive = false;
    bool reportedNoService = false;
    mutable uint64_t remainingStep = ~uint64_t(0);
    mutable float remainingCache = 0;
};

template <>
struct EnumNames<NavPathStatus> {
    static constexpr const char* names[] = {"Complete", "Partial", "Invalid"};
};

}  // namespace iw
