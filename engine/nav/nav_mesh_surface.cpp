/*
 * Exposes the bake settings and the two navigation components to reflection, tests whether
 * settings can bake a mesh, and reports changes of source geometry. The settings are described as
 * one record, which NavMeshSettings then holds as a single field. A surface bakes nothing itself:
 * creation and destruction both just notify the world's NavMesh service.
 */
#include "engine/nav/nav_mesh_surface.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh.h"

#include <cmath>

namespace iw {

void NavMeshBuildSettings::describeRecord(RecordBuilder<NavMeshBuildSettings>& r) {
    r.field("agentRadius", &NavMeshBuildSettings::agentRadius)
        .field("agentHeight", &NavMeshBuildSettings::agentHeight)
        .field("stepHeight", &NavMeshBuildSettings::stepHeight)
        .field("maxSlope", &NavMeshBuildSettings::maxSlope)
        .field("cellSize", &NavMeshBuildSettings::cellSize)
        .field("cellHeight", &NavMeshBuildSettings::cellHeight)
        .field("tileSize", &NavMeshBuildSettings::tileSize)
        .field("minRegionArea", &NavMeshBuildSettings::minRegionArea);
}

std::string NavMeshBuildSettings::check() const {
    // Finiteness is tested first because ordered comparisons with NaN are false, so a NaN would
    // pass the range tests below.
    auto bad = [](float v) { return !std::isfinite(v); };
    if (bad(agentRadius) || bad(agentHeight) || bad(stepHeight) || bad(maxSlope) ||
        bad(cellSize) || bad(cellHeight) || bad(tileSize) || bad(minRegionArea))
        return "a setting is not a finite number";
    if (cellSize < 0.01f || cellHeight < 0.01f) return "cellSize and cellHeight must be at least 0.01";
    if (agentRadius < 0 || stepHeight < 0 || minRegionArea < 0)
        return "agentRadius, stepHeight and minRegionArea may not be negative";
    if (agentHeight < cellHeight) return "agentHeight must be at least one cellHeight";
    if (maxSlope < 0 || maxSlope > 90) return "maxSlope must be between 0 and 90 degrees";
    // Tiles of more than 2048 cells a side overflow the mesh's 16-bit vertex coordinates.
    if (tileSize < cellSize * 16 || tileSize > cellSize * 2048)
        return "tileSize must be between 16 and 2048 cells";
    return "";
}

void NavMeshSurface::describe(TypeBuilder& t) {
    t.field("includeChildren", &NavMeshSurface::includeChildren)
        .field("useColliders", &NavMeshSurface::useColliders)
        .field("useMeshes", &NavMeshSurface::useMeshes);
}

void NavMeshSurface::onCreate() {
    // A world without a NavMesh service has no mesh to mark as stale, so the notice is skipped.
    if (auto* nav = world().service<NavMesh>()) nav->geometryChanged();
}

void NavMeshSurface::onDestroy() {
    if (auto* nav = world().service<NavMesh>()) nav->geometryChanged();
}

void NavMeshSettings::describe(TypeBuilder& t) { t.field("settings", &NavMeshSettings::settings); }

}  // namespace iw
