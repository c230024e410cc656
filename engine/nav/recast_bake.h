// Bakes walkable geometry into Detour tiles with Recast: one tile per square of tileSize metres
// that holds geometry, so far-apart islands cost nothing between them.
#pragma once

#include "engine/nav/nav_cache.h"
#include "engine/nav/nav_geometry.h"
#include "engine/nav/nav_mesh_surface.h"

#include <string>

namespace iw {

// An empty mesh (no walkable place) is no error; `error` names what failed inside Recast.
BakedNavMesh bakeNavMesh(const NavGeometry& geometry, const NavMeshBuildSettings& settings,
                         std::string& error);

}  // namespace iw
