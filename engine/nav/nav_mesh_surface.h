// What the navigation mesh is baked from. A `NavMeshSurface` marks an object (and, by default,
// its children) as walkable geometry: its static colliders and its meshes, whether the objects
// are active or not, since one scene may hold several levels of which one is shown at a time.
// A `NavMeshSettings` component in the scene gives the bake its settings.
#pragma once

#include "engine/core/component.h"

#include <string>

namespace iw {

struct NavMeshBuildSettings {
    static void describeRecord(RecordBuilder<NavMeshBuildSettings>& r);

    float agentRadius = 0.5f;   // metres kept clear of walls and edges
    float agentHeight = 2.0f;   // metres of headroom a walkable place needs
    float stepHeight = 0.4f;    // metres an agent climbs as a step
    float maxSlope = 45;        // degrees; steeper ground is not walkable
    float cellSize = 0.25f;     // metres, the sampling grid across the ground
    float cellHeight = 0.1f;    // metres, the sampling grid upwards
    float tileSize = 32;        // metres; only tiles holding geometry are baked
    float minRegionArea = 2;    // square metres; smaller scraps of floor are dropped

    // Why these settings cannot bake a mesh, or "".
    std::string check() const;
    bool operator==(const NavMeshBuildSettings&) const = default;
};

class NavMeshSurface : public Component {
public:
    static constexpr const char* typeName = "NavMeshSurface";
    static void describe(TypeBuilder& t);

    bool includeChildren = true;
    bool useColliders = true;  // static, solid colliders (no rigid body above them)
    bool useMeshes = true;     // meshes of mesh filters

    // A surface made or destroyed changes the geometry: the mesh is baked again when next used.
    void onCreate() override;
    void onDestroy() override;
};

class NavMeshSettings : public Component {
public:
    static constexpr const char* typeName = "NavMeshSettings";
    static void describe(TypeBuilder& t);

    NavMeshBuildSettings settings;
};

}  // namespace iw
