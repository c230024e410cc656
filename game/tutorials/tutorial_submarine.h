// The submarine cockpit walkthrough: a pointing hand leads from the engine button to the
// screen button to the race button, which hands over to the gameplay camera and controls.
#pragma once

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

namespace iw {
class Canvas;
class CanvasGroup;
}  // namespace iw

class tutorial_submarine : public iw::Component {
public:
    static constexpr const char* typeName = "tutorial_submarine";
    static void describe(iw::TypeBuilder& t);

    static constexpr float kDialogueTime = 4;  // seconds the closing dialogue stays

    int index = 0;
    iw::Ref<iw::SceneObject> hand, hand1, hand2, button, button1, button2, CameraGame,
        submarinecam, race, lightRed, lightGreen, dialogue_box, instruction;
    iw::Ref<iw::CanvasGroup> ondesk;
    iw::Ref<iw::Canvas> minimap2d;

    void onStart() override;
    void onBottonClickEngine();
    void onBottonClickLCD();
    void onBottonClickRACE();
};
