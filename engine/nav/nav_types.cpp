/*
 * Adds the three navigation component types to the registry the caller passes in, keeping no state
 * of its own.
 */
#include "engine/nav/nav_types.h"

#include "engine/core/reflection.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/nav/nav_mesh_surface.h"

namespace iw {

void registerNavTypes(TypeRegistry& registry) {
    registry.add<NavMeshAgent>();
    registry.add<NavMeshSurface>();
    registry.add<NavMeshSettings>();
}

}  // namespace iw
