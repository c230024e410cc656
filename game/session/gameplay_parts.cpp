#include "game/session/gameplay_parts.h"

#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"
#include "game/session/game_manager.h"
#include "game/session/level_manager.h"

// What LevelManager's start will activate, read before it runs; a scene without a level flow
// (the menus) or a level out of range builds nothing.
void chooseGameplayParts(iw::Scene& scene, iw::OnDemandParts& parts) {
    const LevelManager* flow = scene.findFirst<LevelManager>(true);
    const Level_Data* level = flow ? flow->levelAt(GameManager::Instance().CurrentLevel) : nullptr;
    if (!level) return;
    if (level->LevelObject && !parts.build(*level->LevelObject)) return;
    int form = LevelManager::formOf(*level);
    if (form >= 0 && form < int(flow->players.size()) && flow->players[form])
        parts.build(*flow->players[form]);
}

void installGameplayParts(iw::World& world) {
    if (auto* scenes = world.service<iw::SceneManager>()) scenes->chooseParts = chooseGameplayParts;
}
