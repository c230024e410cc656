/*
 * Turns the kind and side names from the scene data into a figure built at creation. An unknown
 * kind is logged and builds nothing, so animator() then returns null and callers have to check for
 * it.
 */
#include "game/player/form_figure.h"

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "game/art/figure_rig.h"

void FormFigure::describe(iw::TypeBuilder& t) {
    t.field("kind", &FormFigure::kind)
        .field("side", &FormFigure::side)
        .field("controller", &FormFigure::controller);
}

void FormFigure::onCreate() {
    if (kind != "Robot" && kind != "Soldier") {
        log().error("FormFigure on " + object().name + ": no figure of the kind \"" + kind + "\"");
        return;
    }
    const art::FigureKind k = kind == "Robot" ? art::FigureKind::Robot : art::FigureKind::Soldier;
    // Any side other than "Foe" gives a friend, without an error.
    const art::Side s = side == "Foe" ? art::Side::Foe : art::Side::Friend;
    figure = &art::makeFigure(scene(), k, s, controller, &object());
}

iw::Animator* FormFigure::animator() const {
    return figure ? figure->getComponent<iw::Animator>() : nullptr;
}
