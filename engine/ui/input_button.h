// An on-screen button that holds a virtual button ("Fire1", "Jump" ...) down while a finger
// presses it, so game code reads it as it reads a key.
#pragma once

#include "engine/ui/pointer.h"

#include "engine/core/component.h"

#include <string>

namespace iw {

class InputButton : public Component, public PointerHandler {
public:
    static constexpr const char* typeName = "InputButton";
    static void describe(TypeBuilder& t);

    std::string buttonName = "Fire1";

    void pointerDown(const PointerEvent& e) override;
    void pointerUp(const PointerEvent& e) override;
    void onDisable() override;

private:
    void hold(bool on);

    bool holding = false;
};

}  // namespace iw
