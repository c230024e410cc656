/*
 * Runs a timed intro by switching scene objects on and off. onStart sets the opening state and
 * starts cameranext, which waits kShotTime twice: the cut to camera1 comes at 5 seconds and the
 * change to Pilot_Ship at 10. The sequence runs on this object, which must stay active until the
 * last switch. ClosePanel is separate and only reacts to being disabled.
 */
#include "game/tutorials/camera_script.h"

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "game/tutorials/scene_switches.h"

using switches::setActive;
using switches::showControls;

void camerascript::describe(iw::TypeBuilder& t) {
    t.field("camera1", &camerascript::camera1)
        .field("maincamera", &camerascript::maincamera)
        .field("person", &camerascript::person)
        .field("person1", &camerascript::person1)
        .field("bomb", &camerascript::bomb)
        .field("bomb1", &camerascript::bomb1)
        .field("pause", &camerascript::pause)
        .field("timer", &camerascript::timer)
        .field("text", &camerascript::text)
        .field("Pilot_Ship", &camerascript::Pilot_Ship)
        .field("race", &camerascript::race)
        .field("ondesk", &camerascript::ondesk)
        .field("minimap2d", &camerascript::minimap2d)
        // After the level flow and the form switcher, so nothing they show comes back on.
        .startOrder(100);
}

void camerascript::onStart() {
    if (minimap2d) minimap2d->setEnabled(false);
    setActive(text, true);
    // race goes off here and cameranext does not bring it back. The person and bomb objects are
    // not touched until the cut-away, so the scene data decides whether they show before it.
    for (auto* o : {&camera1, &maincamera, &pause, &timer, &Pilot_Ship, &race}) setActive(*o, false);
    showControls(ondesk.get(), false);
    startSequence(cameranext());
}

iw::Sequence camerascript::cameranext() {
    co_await iw::WaitSeconds{kShotTime};
    setActive(text, false);
    for (auto* o : {&camera1, &person, &person1, &bomb, &bomb1}) setActive(*o, true);
    co_await iw::WaitSeconds{kShotTime};
    setActive(camera1, false);
    setActive(Pilot_Ship, true);
    // camera1 serves this one shot, so it is removed and not just switched off.
    if (camera1) world().destroy(*camera1);
    // The last switches come before this object goes inactive, which would end the sequence.
    setActive(maincamera, false);
    setActive(pause, true);
    setActive(timer, true);
    object().setActive(false);
}

void ClosePanel::describe(iw::TypeBuilder& t) { t.field("InfoPanel", &ClosePanel::InfoPanel); }

// Uses the disable hook, so the panel needs no separate call to bring InfoPanel up.
void ClosePanel::onDisable() { setActive(InfoPanel, true); }
