// The world fixture for enemies: the naval world with the level flow on "GameController", the
// event bus with a counter of "EnemyKilled", and a player (Character) whose active form is a
// solid "Player" body with hit points.
#pragma once

#include "engine/physics/collider.h"
#include "engine/ui/slider.h"
#include "game/player/character.h"
#include "game/session/event_manager.h"
#include "game/session/health.h"
#include "game/session/level_manager.h"
#include "tests/support/kill_counter.h"
#include "tests/support/naval_world.h"

namespace iw::test {

class EnemyWorld : public NavalWorld {
protected:
    EnemyWorld() { makeLevelFlow(); }

    // A new empty scene with only the level flow, for each row of a table of cases.
    void freshScene() {
        world.replaceScene(world.makeScene());
        makeLevelFlow();
    }
    void makeLevelFlow() {
        SceneObject& gc = make("GameController");
        gc.setActive(false);
        level = &gc.addComponent<LevelManager>();
        gc.addComponent<EventManager>();
        kills = &gc.addComponent<KillCounter>();
        gc.setActive(true);
    }

    // The player root with its hit points, and its form at `at`: a 2 x 4 x 2 box tagged
    // "Player" on layer "Player".
    Character& makePlayer(Vec3 at, float hitPoints = 100) {
        SceneObject& root = make("PlayerRoot");
        root.setActive(false);
        SceneObject& form = make("PlayerForm", &root);
        form.tag = "Player";
        form.layer = 9;  // "Player", as the game puts its forms
        form.transform().setPosition(at);
        form.addComponent<BoxCollider>().size = {2, 4, 2};
        auto& body = form.addComponent<RigidBody>();
        body.useGravity = false;
        body.isKinematic = true;
        playerHealth = &root.addComponent<Health>();
        playerHealth->startingHealth = hitPoints;
        player = &root.addComponent<Character>();
        player->submarineController = &form;
        player->currenctControllerType = "Ship";
        enemyBar = &make<Slider>("EnemyBar");
        enemyBar->setMaxValue(1000);
        player->enemyHealthSlider = enemyBar;
        root.setActive(true);
        playerForm = &form;
        return *player;
    }
    void movePlayer(Vec3 to) { playerForm->transform().setPosition(to); }
    void seconds(float s) { step(int(s * 60 + 0.5f)); }

    LevelManager* level = nullptr;
    KillCounter* kills = nullptr;
    Character* player = nullptr;
    SceneObject* playerForm = nullptr;
    Health* playerHealth = nullptr;
    Slider* enemyBar = nullptr;
};

}  // namespace iw::test
