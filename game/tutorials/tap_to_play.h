// The title screen's way into the game: a full-screen button (taptoplay) or a button or
// animation event (TaptoPlayScript) that loads the main menu.
#pragma once

#include "engine/core/component.h"

class taptoplay : public iw::Component {
public:
    static constexpr const char* typeName = "taptoplay";
    static void describe(iw::TypeBuilder& t);

    // Loads scene 1, the main menu.
    void tap();
    // Space or Return does what a tap does, for players at a keyboard.
    void onUpdate() override;
};

class TaptoPlayScript : public iw::Component {
public:
    static constexpr const char* typeName = "TaptoPlayScript";
    static void describe(iw::TypeBuilder& t);

    // Loads the scene named "MainMenu".
    void LoadMenuScene();
};
