/*
 * Blends the ship and robot forms by scale and spin, following the progress of the show animator's
 * current state. In any other state it returns early and the forms keep their last pose.
 */
#include "game/player/show_morph.h"

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "game/player/form_figure.h"

void ShowMorph::describe(iw::TypeBuilder& t) {
    t.field("show", &ShowMorph::show)
        .field("shipForm", &ShowMorph::shipForm)
        .field("robotForm", &ShowMorph::robotForm)
        .field("turns", &ShowMorph::turns);
}

void ShowMorph::onLateUpdate() {
    // Retried each frame until the robot's figure has an animator.
    if (!show && robotForm)
        if (auto* figure = robotForm->object().getComponentInChildren<FormFigure>(true))
            show = figure->animator();
    if (!show || !show->controller()) return;
    const iw::AnimatorStateInfo state = show->currentState(0);
    const float t = iw::clamp01(state.normalizedTime);
    if (state.isName("ShipToRobot")) share = t;
    else if (state.isName("RobotToShip")) share = 1 - t;
    else return;
    const float spin = 360 * turns * t;
    // A little of each form stays, so neither pops in or out at the ends.
    const float ship = 0.05f + 0.95f * (1 - share), robot = 0.05f + 0.95f * share;
    // Halfway, both scales are 0.525.
    if (shipForm) {
        shipForm->setLocalScale(iw::Vec3(ship));
        shipForm->setLocalRotation(iw::angleAxis(spin, iw::axis::up));
    }
    if (robotForm) {
        robotForm->setLocalScale(iw::Vec3(robot));
        robotForm->setLocalRotation(iw::angleAxis(-spin, iw::axis::up));
    }
}
