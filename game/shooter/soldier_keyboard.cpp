/*
 * Translates key and button edges into InputHadler calls each frame, keeping no state of its own
 * and waiting until the handler's InitGame has run.
 */
#include "game/shooter/soldier_keyboard.h"

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "game/shooter/input_hadler.h"

namespace MTP {

void SoldierKeyboard::describe(iw::TypeBuilder& t) { t.field("handler", &SoldierKeyboard::handler); }

void SoldierKeyboard::onCreate() {
    if (!handler) handler = object().getComponent<InputHadler>();
}

void SoldierKeyboard::onUpdate() {
    auto* input = world().service<iw::Input>();
    if (!input || !handler || !handler->isInit) return;
    InputHadler& h = *handler;
    // Press is handled before release, so a tap that begins and ends within one frame leaves fire
    // off.
    if (input->buttonDown("Fire1")) h.InputFIRE1(true);
    if (input->buttonUp("Fire1")) h.InputFIRE1(false);
    if (input->buttonDown("Fire2")) {
        // Both are toggles, so they are called as a pair to keep the soldier's aim and the camera
        // in step.
        h.MyInputAim();
        h.ChangeCameraState();
    }
    if (input->buttonDown("Fire3")) h.InputFIRE3(true);
    if (input->buttonUp("Fire3")) h.InputFIRE3(false);
    if (input->keyDown("X")) h.InputSWIM(true);
    if (input->keyUp("X")) h.InputSWIM(false);
    if (input->keyDown("1")) h.SwitchMainWeapon();
    if (input->keyDown("2")) h.SwitchSecondaryWeapon();
}

}  // namespace MTP
