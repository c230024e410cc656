// Builds an animated figure of the art kit (the robot) below its object when created, so a
// form's scene data names the figure instead of spelling out its bones and parts.
#pragma once

#include "engine/core/component.h"

#include <string>

namespace iw {
class Animator;
}

class FormFigure : public iw::Component {
public:
    static constexpr const char* typeName = "FormFigure";
    static void describe(iw::TypeBuilder& t);

    std::string kind = "Robot";       // "Robot" or "Soldier"
    std::string side = "Friend";      // "Friend" or "Foe"
    std::string controller = "RobotAnimator";

    void onCreate() override;
    iw::Animator* animator() const;

private:
    iw::Ref<iw::SceneObject> figure;
};
