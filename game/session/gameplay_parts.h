// Which parts of the gameplay scene a load builds: of the levels and player forms it holds
// (built on demand), only the level the session plays and the form it is played with.
#pragma once

namespace iw {
class Scene;
class OnDemandParts;
class World;
}  // namespace iw

void chooseGameplayParts(iw::Scene& scene, iw::OnDemandParts& parts);
// Has the world's scene manager, if it has one, choose with chooseGameplayParts.
void installGameplayParts(iw::World& world);
