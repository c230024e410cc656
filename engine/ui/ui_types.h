// Registers the UI's component types for scene files.
#pragma once

namespace iw {

class TypeRegistry;

void registerUiTypes(TypeRegistry& registry);

}  // namespace iw
