// Remembers the name of the player's last input action ("T", "Fire1", "Fire2"), which the key
// tutorial reads.
#pragma once

#include "engine/core/component.h"

#include <string>

class InputManager : public iw::Component {
public:
    static constexpr const char* typeName = "InputManager";
    static void describe(iw::TypeBuilder& t);

    // The scene's input record, searched for when none is cached or the cached one is gone.
    static InputManager* Instance();

    std::string currentInput;

private:
    static inline iw::Ref<InputManager> _instance;
};
