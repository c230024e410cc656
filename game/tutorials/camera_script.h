// The submarine level's intro shot: a title card, then a cut-away camera on the actors, then
// the player's ship with the pause button and the countdown; and the panel that reopens the
// level's information panel when it closes.
#pragma once

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

namespace iw {
class Canvas;
class CanvasGroup;
}  // namespace iw

class camerascript : public iw::Component {
public:
    static constexpr const char* typeName = "camerascript";
    static void describe(iw::TypeBuilder& t);

    static constexpr float kShotTime = 5;  // seconds of the title card and of the cut-away

    iw::Ref<iw::SceneObject> camera1, maincamera, person, person1, bomb, bomb1, pause, timer,
        text, Pilot_Ship, race;
    iw::Ref<iw::CanvasGroup> ondesk;
    iw::Ref<iw::Canvas> minimap2d;

    void onStart() override;

private:
    iw::Sequence cameranext();
};

// Scene type "close" (the C name would clash with the system call).
class ClosePanel : public iw::Component {
public:
    static constexpr const char* typeName = "close";
    static void describe(iw::TypeBuilder& t);

    iw::Ref<iw::SceneObject> InfoPanel;

    void onDisable() override;
};
