// The look of the transformation show: as the show's animation state runs, one form folds
// away and the other unfolds (shrinking, growing and turning), so the switch reads as a change.
#pragma once

#include "engine/core/component.h"

namespace iw {
class Animator;
}

class ShowMorph : public iw::Component {
public:
    static constexpr const char* typeName = "ShowMorph";
    static void describe(iw::TypeBuilder& t);

    iw::Ref<iw::Animator> show;
    iw::Ref<iw::Transform> shipForm;
    iw::Ref<iw::Transform> robotForm;
    float turns = 1;  // whole turns of the folding forms over the show

    void onLateUpdate() override;
    // How far the show has gone from the ship toward the robot, 0 to 1.
    float robotShare() const { return share; }

private:
    float share = 0;
};
