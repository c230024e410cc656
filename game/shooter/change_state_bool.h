// Attached by the soldier's controller assets to a state: sets a bool parameter when the state
// is entered; with resetOnExit the value it writes flips each time the state is left.
#pragma once

#include "engine/anim/state_behaviour.h"

#include <string>

namespace MTP {

class ChangeStateBool : public iw::StateBehaviour {
public:
    static constexpr const char* typeName = "ChangeStateBool";
    static void describeRecord(iw::RecordBuilder<ChangeStateBool>& r);

    std::string stateName;
    bool state = false;
    bool resetOnExit = false;

    void onStateEnter(iw::Animator& anim, const iw::AnimatorStateInfo&, int) override;
    void onStateExit(iw::Animator&, const iw::AnimatorStateInfo&, int) override;
};

}  // namespace MTP
