// The sea mine: anything that sails into it sets it off and loses the level.
#pragma once

#include "engine/core/component.h"

class blast : public iw::Component {
public:
    static constexpr const char* typeName = "blast";
    static void describe(iw::TypeBuilder& t);

    static constexpr float kRemoveAfter = 2;  // seconds the wreck stays after the blast

    iw::Ref<iw::SceneObject> explosion;

    void onTriggerEnter(iw::Collider& other) override;
    bool triggered() const { return fired; }

private:
    bool fired = false;
};
