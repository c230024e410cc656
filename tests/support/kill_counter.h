// A test component that counts "EnemyKilled" while enabled, as the kill objectives do.
#pragma once

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "game/session/event_manager.h"

namespace iw::test {

struct KillCounter : Component {
    static constexpr const char* typeName = "KillCounter";
    static void describe(TypeBuilder& t) { t.method("OnEnemyKilled", &KillCounter::OnEnemyKilled); }
    int kills = 0;
    void onEnable() override { EventManager::StartListening("EnemyKilled", *this, "OnEnemyKilled"); }
    void onDisable() override { EventManager::StopListening("EnemyKilled", *this, "OnEnemyKilled"); }
    void OnEnemyKilled() { ++kills; }
};

}  // namespace iw::test
