/*
 * Finds and caches the scene's input record; if there is none, Instance logs an error and returns
 * null.
 */
#include "game/player/input_manager.h"

#include "engine/core/world.h"

void InputManager::describe(iw::TypeBuilder& t) {
    t.field("currentInput", &InputManager::currentInput);
}

InputManager* InputManager::Instance() {
    if (!_instance) _instance = iw::World::current().scene().findFirst<InputManager>();
    if (!_instance) iw::World::current().log().error("Has No InputManager In The Scene");
    return _instance.get();
}
