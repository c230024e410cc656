// Registers every physics component type by name, for scene files.
#pragma once

namespace iw {

class TypeRegistry;

void registerPhysicsTypes(TypeRegistry& registry);

}  // namespace iw
