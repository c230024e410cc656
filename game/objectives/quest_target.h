// A moored enemy target a quest sends the player to destroy (a supply barge, a gun platform):
// when its hit points run out it raises "EnemyKilled" once, its marker and the enemy health
// bar go, it leaves its objective and it is gone after sinkTime.
#pragma once

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "game/session/health.h"

class QuestTarget : public iw::Component, public IKillable {
public:
    static constexpr const char* typeName = "QuestTarget";
    static void describe(iw::TypeBuilder& t);

    iw::Ref<iw::SceneObject> marker;
    float sinkTime = 2;  // seconds until it is gone

    void Die() override;
    void Revive() override {}
    void Sunk();
    bool isDown() const { return down; }

private:
    bool down = false;
};
