// Registers every component type of the game, for scene files.
#pragma once

namespace iw {
class TypeRegistry;
}

void registerGameTypes(iw::TypeRegistry& types);
