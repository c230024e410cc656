#include "game/naval/blast.h"

#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "game/session/game_manager.h"
#include "game/session/level_manager.h"
#include "game/session/shared_players.h"

void blast::describe(iw::TypeBuilder& t) { t.field("explosion", &blast::explosion); }

void blast::onTriggerEnter(iw::Collider&) {
    if (fired) return;  // one mine, one blast; the level flow ignores repeated failures anyway
    fired = true;
    if (explosion) explosion->setActive(true);
    if (SoundManager* sounds = SoundManager::Instance()) sounds->PlayEffect(sounds->blast.get());
    log().info("If Submaine Blast ");
    GameManager::Instance().GameStatus = "Loose";
    // Without the check a timed level would play on after the mine went off.
    if (LevelManager* level = LevelManager::instance.get()) level->OnLevelCheck();
    iw::destroy(object(), kRemoveAfter);
}
