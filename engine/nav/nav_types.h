// Registers the navigation component types by name, for scene files.
#pragma once

namespace iw {

class TypeRegistry;

void registerNavTypes(TypeRegistry& registry);

}  // namespace iw
