// The soldier's visible model, as its template is cloned: the art kit's soldier figure built
// below this object (bones, parts and an animator), without the kit's own rifle since the
// soldier carries guns of its own, and a ragdoll of one body, one collider and one joint per
// limb on the bone objects, kinematic triggers until the soldier dies.
#pragma once

#include "engine/core/component.h"

#include <string>

namespace MTP {

class SoldierModel : public iw::Component {
public:
    static constexpr const char* typeName = "MTP.SoldierModel";
    static void describe(iw::TypeBuilder& t);

    std::string side = "Friend";  // "Friend" or "Foe"
    std::string controller = "TPSAnimatorContoller";
    bool ragdoll = true;

    void onCreate() override;

private:
    void removeKitRifle(iw::SceneObject& figure);
    void buildRagdoll(iw::SceneObject& figure);
};

}  // namespace MTP
