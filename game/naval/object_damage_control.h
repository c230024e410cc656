// A killable that ignores death: objects that can be shot to pieces without a controller of
// their own (barrels, targets) carry it so their hit points count as a plain kill.
#pragma once

#include "engine/core/component.h"
#include "game/session/health.h"

class ObjectDamageControl : public iw::Component, public IKillable {
public:
    static constexpr const char* typeName = "ObjectDamageControl";
    static void describe(iw::TypeBuilder&) {}
    void Die() override {}
    void Revive() override {}
};
