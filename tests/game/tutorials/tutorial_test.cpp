/*
 * Runs the training's steps under their manager, then the numbered message panels. Steps are made
 * while the manager is inactive; activating it and stepping the world shows the step of order 0,
 * and each finished step hands over to the next order. Progress comes from input axes, from the
 * recorded current key and from events on the bus. Completion writes level and coins to the stored
 * settings, which the tests read back directly. Many tests add a second step that cannot finish,
 * so that its text reveals when the first one is done.
 */
#include "engine/input/input.h"
#include "engine/ui/text.h"
#include "game/player/input_manager.h"
#include "game/session/event_manager.h"
#include "game/tutorials/tutorial.h"
#include "tests/game/session/gameplay_fixture.h"

namespace iw {
namespace {

class Tutorials : public test::Gameplay {
protected:
    void clearScene() {
        // The roots are copied first, so the loop stays valid even if destroying an object changes
        // the scene's own list.
        for (SceneObject* root : std::vector<SceneObject*>(world.scene().roots())) destroy(*root);
        step();
    }
    void SetUp() override {
        input = &world.addService(std::make_unique<Input>());
        make<EventManager>("Events");
        keys = &make<InputManager>("Input");
        Preferences::Instance().Load();
        // The status lives in a singleton that outlasts a test, so a loss set by one test would
        // otherwise carry over into the next.
        GameManager::Instance().GameStatus.reset();
    }

    // The manager's object, inactive so that its creation has not run while steps register.
    TutorialManager& manager() {
        SceneObject& o = make("Tutorials");
        o.setActive(false);
        auto& m = o.addComponent<TutorialManager>();
        m.expText = Ref<Text>(make<Text>("Explanation"));
        SceneObject& loading = make("Loading");
        loading.setActive(false);
        m.loading = Ref<SceneObject>(loading);
        SceneObject& reward = make("Reward");
        reward.setActive(false);
        m.reward = Ref<SceneObject>(reward);
        return m;
    }
    template <class T>
    T& stepOf(int order, const std::string& text = "") {
        T& t = make<T>("Step" + std::to_string(order));
        // Order and text are filled in after the component is made, so the manager cannot rely on
        // them at the moment a step is created. Without a text, order 0 shows as "step 0", which
        // some checks compare against.
        t.order = order;
        t.explanation = text.empty() ? "step " + std::to_string(order) : text;
        return t;
    }
    // Empties the scene and puts back the event bus and the input record.
    void reset() {
        clearScene();
        // The old input record was destroyed with the scene, so the pointer has to be renewed
        // before a test writes to it again.
        keys = &make<InputManager>("Input");
        make<EventManager>("Events");
    }
    const std::string& shown(TutorialManager& m) const { return m.expText->text; }
    // Reads the settings store and not the values Preferences holds in memory, so a reward that
    // was never saved would show up here.
    int storedCoins() const { return settings->getInt("coins", 0); }
    // One-shots of the level flow's completion clip started so far.
    int completionSounds() const {
        int n = 0;
        for (const AudioVoice& v : audio->voices())
            if (v.state != VoiceState::Free && v.oneShot && v.clip == lm->SFX_Elements.LevelCompleteSFX.asset) ++n;
        return n;
    }
    int storedLevel() const { return settings->getInt("level", 1); }

    Input* input = nullptr;
    InputManager* keys = nullptr;
};

TEST_F(Tutorials, FourStepsRunByOrderThenTheTrainingPaysAndLeaves) {
    TutorialManager& m = manager();
    // Created out of order, before the manager's own creation.
    auto& pick = stepOf<PickUpTutorial>(2, "Pick up the ammunition");
    auto& move = stepOf<MovementTutorial>(0, "Sail forward");
    move.movementTime = 0.5f;
    auto& destroyShips = stepOf<DestroyEnemyShip>(3, "Sink two ships");
    destroyShips.EnemyToDestroy = 2;
    auto& press = stepOf<KeyTutorial>(1, "Press T");
    press.keys = {"T"};
    m.object().setActive(true);
    // No step has run yet: the manager's own creation must keep the steps that were made before
    // it.
    EXPECT_EQ(m.tutorials.size(), 4u);
    step();
    EXPECT_EQ(shown(m), "Sail forward");
    input->setAxis("Vertical", 1);
    playSeconds(0.6f);
    input->setAxis("Vertical", 0);
    EXPECT_EQ(shown(m), "Press T");
    keys->currentInput = "T";
    step(2);
    EXPECT_EQ(shown(m), "Pick up the ammunition");
    EventManager::TriggerEvent("AmmoPick");
    step();
    EXPECT_TRUE(world.log().contains("Ammo Picked"));
    EXPECT_EQ(shown(m), "Sink two ships");
    EventManager::TriggerEvent("EnemyKilled");
    step();
    EXPECT_EQ(shown(m), "Sink two ships");
    EventManager::TriggerEvent("EnemyKilled");
    step();
    EXPECT_EQ(shown(m), TutorialManager::kCompletedText);
    EXPECT_EQ(storedLevel(), 2);
    EXPECT_EQ(storedCoins(), 50);
    // The loading panel is due 5 s after completion. It must still be off after 4.8 s and on after
    // 5.1 s, and the checks that follow show that the wait paid nothing further.
    playSeconds(4.8f);
    EXPECT_FALSE(m.loading->activeSelf());
    playSeconds(0.3f);
    EXPECT_TRUE(m.loading->activeSelf());
    EXPECT_EQ(storedCoins(), 50);
    EXPECT_EQ(storedLevel(), 2);
    (void)pick;
}

// The training pays once whatever the stored level was and whoever unlocked first: the level
// flow's unlock of a kill at the same moment neither loses the coins nor pays them twice.
TEST_F(Tutorials, TheTrainingPaysItsCoinsExactlyOnce) {
    struct Case {
        const char* name;
        int storedAtStart;
        bool flowUnlocksFirst;
        bool flowUnlocksAfter;
        int level, coins;
    } cases[] = {{"first time", 1, false, false, 2, 50},
                 {"flow unlocked first", 1, true, false, 2, 50},
                 {"flow unlocks after", 1, false, true, 2, 50},
                 {"second time", 2, false, false, 2, 0},
                 {"far ahead", 7, false, false, 7, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stored level and coins are set before the level flow and the manager are made, so
        // both begin from the row's values.
        Preferences::Instance().SetLevelAndCoins(c.storedAtStart, 0);
        build({{1}, {1}});
        step();
        TutorialManager& m = manager();
        stepOf<DestroyEnemyShip>(0).EnemyToDestroy = 1;
        m.object().setActive(true);
        step();
        lm->HideInstruction();
        EventManager::TriggerEvent("EnemyKilled");
        // Here the stored level is already 2 when the manager sees the kill, yet 50 coins are due.
        // The payment therefore cannot hang on the stored level at completion; a training that
        // started at level 2 pays nothing.
        if (c.flowUnlocksFirst) lm->UpdateLevel();
        step(3);  // the last step keeps reporting done
        if (c.flowUnlocksAfter) lm->UpdateLevel();
        EXPECT_EQ(storedLevel(), c.level);
        EXPECT_EQ(storedCoins(), c.coins);
        EXPECT_EQ(Preferences::Instance().Coins(), c.coins);
        EXPECT_EQ(m.reward->activeSelf(), c.coins > 0) << "the reward shows only when paid";
        EXPECT_EQ(completionSounds(), 1);
        reset();
    }
}

TEST_F(Tutorials, ALostTrainingNeitherPaysNorLeaves) {
    Preferences::Instance().SetLevelAndCoins(1, 0);
    build({{1}, {1}});
    step();
    TutorialManager& m = manager();
    stepOf<DestroyEnemyShip>(0, "Sink one ship").EnemyToDestroy = 1;
    m.object().setActive(true);
    step();
    lm->HideInstruction();
    // The loss is set before the kill is reported, so the step's goal is reached in a game already
    // lost.
    GameManager::Instance().GameStatus = "Loose";  // sunk with the last ship
    EventManager::TriggerEvent("EnemyKilled");
    // Six seconds is longer than the 5 s after which a completed training shows the loading panel.
    playSeconds(6);
    EXPECT_FALSE(m.completed());
    EXPECT_EQ(shown(m), "Sink one ship");
    EXPECT_FALSE(m.loading->activeSelf());
    EXPECT_EQ(storedCoins(), 0);
    EXPECT_EQ(storedLevel(), 1);
}

TEST_F(Tutorials, EachStepsPointerShowsOnlyWhileItIsCurrent) {
    TutorialManager& m = manager();
    std::vector<SceneObject*> pointers;
    for (int order = 0; order < 2; ++order) {
        auto& press = stepOf<KeyTutorial>(order);
        press.keys = {order == 0 ? "T" : "Fire1"};
        SceneObject& p = make("Pointer" + std::to_string(order));
        p.setActive(false);
        press.pointer = Ref<SceneObject>(p);
        pointers.push_back(&p);
    }
    m.object().setActive(true);
    step();
    EXPECT_TRUE(pointers[0]->activeSelf());
    EXPECT_FALSE(pointers[1]->activeSelf());
    keys->currentInput = "T";
    step();
    // The first pointer goes and the second appears in the same step, so the two are not seen
    // together.
    EXPECT_FALSE(pointers[0]->activeSelf());
    EXPECT_TRUE(pointers[1]->activeSelf());
    keys->currentInput = "Fire1";
    step();
    EXPECT_TRUE(m.completed());
    EXPECT_FALSE(pointers[0]->activeSelf());
    EXPECT_FALSE(pointers[1]->activeSelf());
}

TEST_F(Tutorials, AKeyStepNeedsEveryListedActionInAnyOrder) {
    struct Case {
        std::vector<std::string> pressed;
        bool done;
    } cases[] = {{{"T", "Fire1"}, true}, {{"Fire1", "T"}, true}, {{"T"}, false},
                 {{"Fire2", "T", "Fire2"}, false}, {{"Fire1", "Fire2", "T"}, true}};
    // The keys are fed one per frame, each replacing the last, so the step has to remember what it
    // has seen. Fire2, T, Fire2 fails although three keys were pressed, because Fire1 is missing;
    // an unlisted key between the right ones does no harm.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.pressed));
        TutorialManager& m = manager();
        auto& press = stepOf<KeyTutorial>(0);
        press.keys = {"T", "Fire1"};
        // No row presses this key, so the second step stays current and its text marks the first
        // as done.
        stepOf<KeyTutorial>(1, "next").keys = {"never"};
        m.object().setActive(true);
        keys->currentInput.clear();
        step();
        for (const auto& k : c.pressed) {
            keys->currentInput = k;
            step();
        }
        EXPECT_EQ(shown(m) == "next", c.done);
        reset();
    }
}

TEST_F(Tutorials, AMovementStepCountsOnlyRightOrForwardInPieces) {
    TutorialManager& m = manager();
    auto& move = stepOf<MovementTutorial>(0);
    move.movementTime = 2;
    stepOf<KeyTutorial>(1, "next").keys = {"never"};
    m.object().setActive(true);
    step();
    const std::pair<const char*, float> pushes[] = {{"Horizontal", 1}, {"Vertical", -1},
                                                    {"Horizontal", -1}, {"Vertical", 0.5f}};
    for (auto [axis, value] : pushes) {
        input->setAxis(axis, value);
        playSeconds(0.9f);
        // The axis is let go before the pause, otherwise the pause would count as movement as
        // well.
        input->setAxis(axis, 0);
        playSeconds(0.5f);  // a pause keeps what was gathered
    }
    // Two of the four pushes count, 0.9 s each, which makes 1.8 s. The half-strength push counts
    // in full, since time is gathered and not distance.
    EXPECT_NEAR(move.timer, 1.8f, 0.05f);
    EXPECT_EQ(shown(m), "step 0");
    input->setAxis("Horizontal", 0.3f);
    // 1.8 s + 0.3 s passes the required 2 s, even with a push of only 0.3.
    playSeconds(0.3f);
    EXPECT_EQ(shown(m), "next");
}

TEST_F(Tutorials, ADestroyStepWithNothingToDestroyIsDoneAtOnce) {
    TutorialManager& m = manager();
    stepOf<DestroyEnemyShip>(0).EnemyToDestroy = 0;
    stepOf<KeyTutorial>(1, "next").keys = {"never"};
    m.object().setActive(true);
    step();
    EXPECT_EQ(shown(m), "next");
}

TEST_F(Tutorials, AGapInTheOrderStopsTheSequenceAndAMissingFirstStepKeepsTheText) {
    TutorialManager& m = manager();
    m.expText->text = "Welcome aboard";
    stepOf<DestroyEnemyShip>(1);
    m.object().setActive(true);
    step(5);
    EXPECT_EQ(shown(m), "Welcome aboard");
    // The only step has order 1, so there is no order 0 to begin with. The manager then has no
    // current step, and that must not be taken for a completed training.
    EXPECT_FALSE(m.currentTutorial);
    EXPECT_FALSE(m.completed());
}

TEST_F(Tutorials, AStepWithoutAManagerRegistersNowhere) {
    auto& lonely = stepOf<DestroyEnemyShip>(0);
    step(3);
    EXPECT_TRUE(world.log().contains("No Tutorial Manager Instance In The Scene"));
    // The step reports the absent manager in the log and otherwise does nothing, even over several
    // frames.
    EXPECT_EQ(lonely.currentEnemies, 0);
    EXPECT_EQ(storedCoins(), 0);
}

TEST_F(Tutorials, AManagerGoneWithItsSceneIsNotFoundAgain) {
    TutorialManager& m = manager();
    m.object().setActive(true);
    EXPECT_EQ(TutorialManager::Instance(), &m);
    clearScene();
    // The lookup must give null once the object is destroyed, not the address of the old manager.
    EXPECT_EQ(TutorialManager::Instance(), nullptr);
}

// Sets up three hidden messages and their panel, wired before the owner becomes active. The first
// message is then shown without any call.
class MessagePanels : public test::Gameplay {
protected:
    void SetUp() override {
        SceneObject& o = make("Messages");
        o.setActive(false);
        messages = &o.addComponent<GameTutorial>();
        panel = &make("Panel");
        panel->setActive(false);
        messages->MsgPanel = Ref<SceneObject>(*panel);
        for (int i = 0; i < 3; ++i) {
            SceneObject& m = make("Message" + std::to_string(i + 1));
            m.setActive(false);
            messages->Instruction.emplace_back(m);
        }
        o.setActive(true);
        step();
    }
    // Messages are numbered from 1 but stored from 0.
    bool showing(int n) const { return messages->Instruction[n - 1]->activeSelf(); }

    GameTutorial* messages = nullptr;
    SceneObject* panel = nullptr;
};

TEST_F(MessagePanels, MessagesAdvanceOnlyByTheirOwnNumber) {
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(showing(1));
    // A number other than that of the message on screen is ignored.
    messages->ShowInstruction(2);
    EXPECT_TRUE(showing(1));
    EXPECT_EQ(messages->x, 1);
    messages->ShowInstruction(1);
    EXPECT_FALSE(showing(1));
    EXPECT_FALSE(panel->activeSelf());
    // Message 1 has just been dismissed and message 2 comes 3 s later. This early call neither
    // skips message 2 nor restarts the wait: it is still hidden at 2.9 s and visible at 3.1 s.
    messages->ShowInstruction(2);  // not shown yet
    playSeconds(2.9f);
    EXPECT_FALSE(showing(2));
    playSeconds(0.2f);
    EXPECT_TRUE(showing(2));
    EXPECT_TRUE(panel->activeSelf());
    messages->ShowInstruction(2);
    playSeconds(3.1f);
    messages->ShowInstruction(3);
    // Longer than the 3 s gap between messages, so a fourth one would have brought the panel back
    // by now.
    playSeconds(4);
    EXPECT_FALSE(panel->activeSelf());
    for (int n = 1; n <= 3; ++n) EXPECT_FALSE(showing(n)) << n;
    // Neither number has a message behind it, and both calls must pass without effect once the
    // last message is dismissed.
    messages->ShowInstruction(4);
    messages->ShowInstruction(0);
    EXPECT_EQ(messages->x, 4);
}

}  // namespace
}  // namespace iw
