// The soldier's keyboard: keys and the desktop's virtual buttons press the same targets as the
// on-screen buttons, only on their edges, so a finger on a button and a key never fight.
// Fire "Fire1" (Space), aim "Fire2" (E, also turns the camera), run "Fire3" (Shift), swim X,
// guns 1 and 2; crouch is "Jump" (C), which the input handler reads itself.
#pragma once

#include "engine/core/component.h"

namespace MTP {

class InputHadler;

class SoldierKeyboard : public iw::Component {
public:
    static constexpr const char* typeName = "MTP.SoldierKeyboard";
    static void describe(iw::TypeBuilder& t);

    iw::Ref<InputHadler> handler;

    void onCreate() override;
    void onUpdate() override;
};

}  // namespace MTP
