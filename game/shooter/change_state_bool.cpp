/*
 * Writes a chosen bool into the animator on entering a state, and can flip that value for the next
 * entry.
 */
#include "game/shooter/change_state_bool.h"

#include "engine/anim/animator.h"

namespace MTP {

void ChangeStateBool::describeRecord(iw::RecordBuilder<ChangeStateBool>& r) {
    r.field("stateName", &ChangeStateBool::stateName)
        .field("state", &ChangeStateBool::state)
        .field("resetOnExit", &ChangeStateBool::resetOnExit);
}

void ChangeStateBool::onStateEnter(iw::Animator& anim, const iw::AnimatorStateInfo&, int) {
    anim.setBool(stateName, state);
}

// The animator's parameter is left alone here; starting from true, successive entries write true,
// false, true.
void ChangeStateBool::onStateExit(iw::Animator&, const iw::AnimatorStateInfo&, int) {
    if (resetOnExit) state = !state;
}

}  // namespace MTP
