// Registers every component type of the game, for scene files.
#pragma once

namespace iw {
class TypeRegistry;
class World;
}  // namespace iw

void registerGameTypes(iw::TypeRegistry& types);
// The game's shared data asset kinds (the soldier's weapons and speeds) and the animation-state
// behaviours its controller assets name; needs the world's asset store for the assets. Also
// has the scene manager build only the played level and player form of the gameplay scene.
void registerGameAssets(iw::World& world);
