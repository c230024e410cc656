// A pressable UI control: when interactable, a press and release over it runs its onClick
// calls; onPress and onRelease run when a finger goes down on it and comes up again (held
// controls such as a fire button bind those).
#pragma once

#include "engine/ui/pointer.h"
#include "engine/ui/ui_call.h"

#include "engine/core/component.h"

namespace iw {

class Button : public Component, public PointerHandler {
public:
    static constexpr const char* typeName = "Button";
    static void describe(TypeBuilder& t);

    bool interactable = true;
    std::vector<UICall> onClick;
    std::vector<UICall> onPress;
    std::vector<UICall> onRelease;

    // Its own flag, enabled, on an active object, and allowed by its canvas groups.
    bool isInteractable() const;
    // What a finished press does: runs onClick when interactable.
    void click();
    std::string checkBindings() const;

    void pointerDown(const PointerEvent& e) override;
    void pointerUp(const PointerEvent& e) override;
    void pointerClick(const PointerEvent& e) override;
    void onDisable() override;

private:
    bool pressed = false;  // a press that ran onPress waits for its release
    bool clickArmed = false;  // pressed while interactable: a release on it clicks
};

}  // namespace iw
