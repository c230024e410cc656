// The training's ordered steps: each step registers itself with the tutorial manager, which
// shows the current step's explanation, asks it every frame whether the player has done it,
// and after the last one congratulates, unlocks the next level, pays the training's coins
// once and leaves for the vehicle selection. GameTutorial shows a numbered series of messages.
#pragma once

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

#include <string>
#include <vector>

namespace iw {
class Text;
}

class Tutorial : public iw::Component {
public:
    static constexpr const char* typeName = "Tutorial";
    static void describe(iw::TypeBuilder& t);

    int order = 0;
    std::string explanation;
    // What to press or where to go, shown while the step is current; none shows nothing.
    iw::Ref<iw::SceneObject> pointer;

    void onCreate() override;
    virtual void CheckIfHappening() {}
};

// Done after movementTime seconds, in total, of pushing the stick right or forward.
class MovementTutorial : public Tutorial {
public:
    static constexpr const char* typeName = "MovementTutorial";
    static void describe(iw::TypeBuilder& t);

    float movementTime = 0;
    float timer = 0;

    void CheckIfHappening() override;
};

// Done once every listed input action has been the last one.
class KeyTutorial : public Tutorial {
public:
    static constexpr const char* typeName = "KeyTutorial";
    static void describe(iw::TypeBuilder& t);

    std::vector<std::string> keys;

    void CheckIfHappening() override;
};

// Done once "AmmoPick" has been raised.
class PickUpTutorial : public Tutorial {
public:
    static constexpr const char* typeName = "PickUpTutorial";
    static void describe(iw::TypeBuilder& t);

    int ammoId = 0;
    bool picked = false;

    void onEnable() override;
    void onDisable() override;
    void OnAmmoPicked();
    void CheckIfHappening() override;
};

// Done once "EnemyKilled" has been raised EnemyToDestroy times.
class DestroyEnemyShip : public Tutorial {
public:
    static constexpr const char* typeName = "DestroyEnemyShip";
    static void describe(iw::TypeBuilder& t);

    int EnemyToDestroy = 0;
    int currentEnemies = 0;

    void onEnable() override;
    void onDisable() override;
    void OnEnemyKilled();
    void CheckIfHappening() override;
};

class TutorialManager : public iw::Component {
public:
    static constexpr const char* typeName = "TutorialManager";
    static void describe(iw::TypeBuilder& t);

    static constexpr int kCoins = 50;
    static constexpr const char* kCompletedText = "You Have Completed The \n\n Training";

    // The scene's manager, found even before its own creation hook has run; none (and an
    // error line) when the scene has none.
    static TutorialManager* Instance();

    std::vector<iw::Ref<Tutorial>> tutorials;
    iw::Ref<iw::Text> expText;
    iw::Ref<iw::SceneObject> loading;
    // Shown with the congratulation when the training pays its coins; none shows nothing.
    iw::Ref<iw::SceneObject> reward;
    int Current = 0;
    iw::Ref<Tutorial> currentTutorial;

    void onStart() override;
    void onUpdate() override;

    Tutorial* GetTutorialByOrder(int order) const;
    void CompleteTutorial();
    void SetNextTutorial(int currentOrder);
    void CompleteAllTutorials();
    void UpdateLevel();
    bool completed() const { return done; }

private:
    iw::Sequence CompleteT();
    void setCurrent(Tutorial* step);
    void setText(const std::string& text);
    void playCompletion();

    static inline iw::Ref<TutorialManager> _instance;
    int levelAtStart = 0;  // the stored level when the training began
    bool done = false;
    bool paid = false;
};

// A numbered series of message panels; scene data acknowledges each by its number.
class GameTutorial : public iw::Component {
public:
    static constexpr const char* typeName = "GameTutorial";
    static void describe(iw::TypeBuilder& t);

    std::vector<iw::Ref<iw::SceneObject>> Instruction;
    iw::Ref<iw::SceneObject> MsgPanel;
    bool nextMsg = false;
    int x = 0;

    void onStart() override;
    void ShowInstruction(int count);

private:
    iw::Sequence ShowNextMsg(int count);
};
