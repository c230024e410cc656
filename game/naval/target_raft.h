// A practice target afloat (a raft or a buoy): when its hit points run out it bursts into
// flames, counts as one objective step, its marker goes and it sinks out of sight.
#pragma once

#include "engine/core/component.h"
#include "game/session/health.h"

class TargetRaft : public iw::Component, public IKillable {
public:
    static constexpr const char* typeName = "TargetRaft";
    static void describe(iw::TypeBuilder& t);

    iw::Ref<iw::SceneObject> marker;  // the floating mark that shows where it is
    float sinkTime = 2;               // seconds until it is gone

    void Die() override;
    void Revive() override {}
    bool sunk() const { return down; }

private:
    iw::Sequence Sink();
    bool down = false;
};
