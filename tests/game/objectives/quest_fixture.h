// A gameplay scene with the event bus and a player character whose current controller is a
// plain object the tests move, for quests, objectives and pick-ups.
#pragma once

#include "game/objectives/objective_kinds.h"
#include "game/objectives/quest.h"
#include "game/player/character.h"
#include "game/session/event_manager.h"
#include "tests/game/session/gameplay_fixture.h"

namespace iw::test {

class QuestWorld : public Gameplay {
protected:
    void SetUp() override {
        make<EventManager>("Events");
        SceneObject& root = make("PlayerRoot");
        character = &root.addComponent<Character>();
        player = &make("PlayerShip", &root);
        character->currentController = Ref<SceneObject>(*player);
        build({{1}, {1}});
        step();
        lm->HideInstruction();
    }

    // A quest below `parent` with objectives of kind T below it; all but the first inactive.
    template <class T>
    std::vector<T*> quest(int count, SceneObject* parent = nullptr) {
        SceneObject& q = make("Quest", parent);
        theQuest = &q.addComponent<QuestSystem::Quest>();
        theQuest->startQuest = true;
        std::vector<T*> out;
        for (int i = 0; i < count; ++i) {
            SceneObject& o = make("Objective" + std::to_string(i), &q);
            o.setActive(false);
            T& objective = o.addComponent<T>();
            objective.description = "Objective " + std::to_string(i);
            theQuest->objectives.emplace_back(objective);
            out.push_back(&objective);
        }
        return out;
    }
    bool resultShown(const Ref<SceneObject>& dialog) const { return dialog && dialog->activeSelf(); }

    Character* character = nullptr;
    SceneObject* player = nullptr;
    QuestSystem::Quest* theQuest = nullptr;
};

}  // namespace iw::test
