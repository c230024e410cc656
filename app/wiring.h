// Wires the layers together for a run of the game: every component type in the registry and
// every engine service in the world, as the options ask.
#pragma once

#include "app/options.h"

#include <filesystem>
#include <string>

namespace iw {

class World;
class TypeRegistry;

void registerAllTypes(TypeRegistry& types);
// Returns an error message for the player when the run cannot start (a bad input script).
std::string addEngineServices(World& world, const Options& options,
                              const std::filesystem::path& assets);

}  // namespace iw
