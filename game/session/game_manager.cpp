/*
 * Reaches the session record through the current world, which holds it.
 */
#include "game/session/game_manager.h"

#include "engine/core/world.h"

GameManager& GameManager::Instance() { return iw::World::current().record<GameManager>(); }
