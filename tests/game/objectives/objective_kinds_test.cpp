/*
 * Takes the objective kinds one by one through the input that drives them: the player's position,
 * the camera's view, kill events on the event bus, or direct calls to `UpdateProgress`. A kind
 * records success in `isComplete`, and `CheckProgress`, called by a running quest or by the test
 * itself, acts on it. The rescue tests follow the outcome further, through the quest and the level
 * manager to the result dialog and the stored level. The last suite puts four kinds into a real
 * quest and counts their completion sounds.
 */
#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/render/camera.h"
#include "engine/scene/project.h"
#include "engine/ui/slider.h"
#include "game/naval/ai_battle_ship.h"
#include "game/naval/battle_ship.h"
#include "game/objectives/quest_target.h"
#include "game/session/health.h"
#include "tests/game/objectives/quest_fixture.h"

namespace iw {
namespace {

using QuestSystem::CollectionObjectives;
using QuestSystem::LocationObjectives;

class Objectives : public test::QuestWorld {};

// The limit is 20 units and belongs to the reach: a player at z 70 is exactly 20 from the buoy at
// z 50 and meets it, while 20.1 does not.
TEST_F(Objectives, ALocationIsReachedWithinItsDistanceAndNotBeyond) {
    struct Case {
        float distance;
        bool met;
    } cases[] = {{0, true}, {19.9f, true}, {20.0f, true}, {20.1f, false}, {300, false}};
    // A met objective switches itself off, so each case builds a new one with its own buoy.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        SceneObject& o = make("Reach");
        auto& reach = o.addComponent<LocationObjectives>();
        SceneObject& target = make("Buoy");
        target.transform().setPosition(Vec3(50, 0, 50));
        reach.targetLocation = Ref<Transform>(target.transform());
        player->transform().setPosition(Vec3(50, 0, 50 + c.distance));
        reach.CheckProgress();
        EXPECT_EQ(reach.isComplete, c.met);
        EXPECT_EQ(o.activeSelf(), !c.met);  // met, it switches itself off
    }
}

TEST_F(Objectives, ALocationMeasuresTheControllerThePlayerHasNow) {
    SceneObject& target = make("Buoy");
    target.transform().setPosition(Vec3(0, 0, 100));
    auto& reach = make<LocationObjectives>("Reach");
    reach.targetLocation = Ref<Transform>(target.transform());
    reach.CheckProgress();
    EXPECT_FALSE(reach.isComplete);
    SceneObject& robot = make("Robot");
    robot.transform().setPosition(Vec3(0, 0, 95));
    // The robot is 5 units from the buoy. Nothing else changes between the two checks, so the
    // second can succeed only by reading the current controller again.
    character->currentController = Ref<SceneObject>(robot);  // the player changed form
    reach.CheckProgress();
    EXPECT_TRUE(reach.isComplete);
    EXPECT_EQ(reach.player.get(), &robot);
}

// A camera and one crate on the interactive layer, for objectives met by keeping an object in
// view. The crate hangs below a holder, so that a test can see whether it was set free.
class LookAt : public test::QuestWorld {
protected:
    void SetUp() override {
        world.addService(std::make_unique<AnimationSystem>());
        QuestWorld::SetUp();
        std::string error;
        // Layer 11 gets its name here; the first test expects the objective's mask to be the bit
        // of that layer.
        auto project = Project::parse(R"({"scenes": [], "tags": ["Untagged", "MainCamera"],
            "layers": [{"number": 11, "name": "Interactive Objs"}]})", "project.json", error);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // the project.
        ASSERT_TRUE(project) << error;
        world.addService(std::move(project));
        SceneObject& c = make("Camera");
        c.tag = "MainCamera";
        c.addComponent<Camera>();
        cam = &c;
        SceneObject& holder = make("Hostage");
        crate = &make("Crate", &holder);
        crate->layer = 11;
        // The crate is half a unit wide, so its near side is at z 0.75, straight ahead of a camera
        // at the origin that looks along +z.
        crate->transform().setPosition(Vec3(0, 0, 1));
        crate->addComponent<BoxCollider>().size = Vec3(0.5f);
        animator = &crate->addComponent<Animator>();
        // Hands the crate's new position to the physics world now, so that a query finds it there
        // without waiting for a physics step.
        physics->syncTransforms();
    }
    TimedObjective& objective(float seconds) {
        auto& t = make<TimedObjective>("Look");
        t.totalPragress = seconds;
        return t;
    }
    void look(bool atCrate) {
        // The identity rotation looks along +z at the crate; the other looks along +x, where there
        // is nothing.
        cam->transform().setRotation(atCrate ? Quat(1, 0, 0, 0) : lookRotation(Vec3(1, 0, 0)));
    }
    // One frame of looking, with the check the quest would make.
    void frame(TimedObjective& t) {
        // These objectives belong to no quest, so nobody else calls `CheckProgress`. The step
        // comes first to let the frame's time pass before the check.
        step();
        t.CheckProgress();
    }

    SceneObject* cam = nullptr;
    SceneObject* crate = nullptr;
    Animator* animator = nullptr;
};

TEST_F(LookAt, LookingLongEnoughMeetsItAndFreesTheObject) {
    auto& t = objective(0.5f);
    EXPECT_EQ(t.interactiveLayer, layerBit(11));
    look(true);
    // At sixty frames a second, 25 frames are about 0.42 seconds, short of the 0.5 needed; the ten
    // that may follow bring it to about 0.58.
    for (int i = 0; i < 25; ++i) frame(t);
    EXPECT_FALSE(t.isComplete);
    for (int i = 0; i < 10 && !t.isComplete; ++i) frame(t);
    EXPECT_TRUE(t.isComplete);
    EXPECT_EQ(t.objectiveObject.get(), &crate->transform());
    // Meeting the objective detaches the crate from its holder.
    EXPECT_EQ(crate->parent(), nullptr);
    EXPECT_FALSE(t.object().activeSelf());
}

TEST_F(LookAt, LookingAwayForOneFrameStartsAgain) {
    auto& t = objective(0.5f);
    look(true);
    for (int i = 0; i < 25; ++i) frame(t);
    look(false);
    frame(t);
    EXPECT_EQ(t.currentTime, 0);
    look(true);
    // Before and after the glance away there are 50 frames of looking, about 0.83 seconds. They
    // would meet the 0.5 if the time were added up, so the objective stays open only because the
    // clock went back to zero.
    for (int i = 0; i < 25; ++i) frame(t);
    EXPECT_FALSE(t.isComplete);
    EXPECT_EQ(crate->parent()->name, "Hostage");
}

TEST_F(LookAt, NothingInViewDoesNotCountAndAZeroTimeMeetsItWithNothingTouched) {
    auto& slow = objective(0.2f);
    look(false);
    // Thirty frames are about half a second, well over the 0.2 asked for, yet no time counts
    // without an object in view.
    for (int i = 0; i < 30; ++i) frame(slow);
    EXPECT_FALSE(slow.isComplete);
    auto& instant = objective(0);
    frame(instant);
    EXPECT_TRUE(instant.isComplete);
    // The camera still looks away, so the objective is met with no object recorded, and the step
    // that frees the object has to cope with an empty reference.
    EXPECT_FALSE(instant.objectiveObject);
    EXPECT_EQ(crate->parent()->name, "Hostage");
}

TEST_F(LookAt, AnObjectLookedAtThenDestroyedIsNotTouched) {
    auto& t = objective(0.3f);
    look(true);
    for (int i = 0; i < 5; ++i) frame(t);
    // The object is recorded while it is being looked at, long before the time is up.
    ASSERT_TRUE(t.objectiveObject);
    destroy(*crate);
    // With no time left to wait for, the next check completes the objective, although the crate it
    // recorded is gone. The reference must read as empty by then.
    t.totalPragress = 0;
    frame(t);
    EXPECT_TRUE(t.isComplete);
    EXPECT_FALSE(t.objectiveObject);
}

TEST_F(LookAt, ThePlayerIsReadAgainAfterAFormSwitch) {
    auto& t = objective(1);
    look(true);
    frame(t);
    EXPECT_EQ(t.player.get(), player);
    SceneObject& robot = make("Robot");
    character->currentController = Ref<SceneObject>(robot);
    // The old player is destroyed as well, so a reference kept from the first frame would be of no
    // use in the second.
    destroy(*player);
    frame(t);
    EXPECT_EQ(t.player.get(), &robot);
}

class Kills : public test::QuestWorld {};

TEST_F(Kills, KillsCountOnlyWhileTheObjectiveIsOn) {
    struct Case {
        // `before` counts kills raised while the objective is switched off, `during` those raised
        // while it is on. Needing 3, with five before and two during, stays at 2 and is not met.
        // Needing 0 is met by the first kill but not without one, because the comparison is made
        // when a kill arrives.
        int needed, before, during;
        bool met;
    } cases[] = {{2, 0, 2, true}, {2, 0, 1, false}, {3, 5, 2, false}, {0, 0, 1, true}, {0, 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.needed << " " << c.before << " " << c.during);
        SceneObject& o = make("Kill");
        // The component is added to an inactive object, so it does not listen until the object is
        // switched on below.
        o.setActive(false);
        auto& kill = o.addComponent<KillEnemyObjective>();
        kill.killAmount = c.needed;
        for (int i = 0; i < c.before; ++i) EventManager::TriggerEvent("EnemyKilled");
        o.setActive(true);
        for (int i = 0; i < c.during; ++i) EventManager::TriggerEvent("EnemyKilled");
        EXPECT_EQ(kill.currentKill, c.during);
        EXPECT_EQ(kill.isComplete, c.met);
        kill.CheckProgress();
        EXPECT_EQ(o.activeSelf(), !c.met);  // met, it switches itself off
        destroy(o);
        // Lets the removal finish, so that the old objective does not hear the next case's kills.
        step();
    }
}

// A quest with a single rescue objective: three kills needed, an ally with 80 hit points, and a
// bar that is hidden until the objective starts.
class Rescue : public test::QuestWorld {
protected:
    void SetUp() override {
        QuestWorld::SetUp();
        SceneObject& bar = make("AllyBar");
        bar.setActive(false);
        character->allyHealthSlider = Ref<Slider>(bar.addComponent<Slider>());
        SceneObject& ally = make("Ally");
        allyHealth = &ally.addComponent<Health>();
        allyHealth->startingHealth = 80;
        allyHealth->currentHealth = 80;
        // The helper returns the objective switched off. Its kill count and ally are filled in
        // before the step, in which the quest switches it on.
        rescue = quest<RescueAlly>(1)[0];
        rescue->killAmount = 3;
        rescue->Ally = Ref<SceneObject>(ally);
        step();
    }
    Slider& bar() { return *character->allyHealthSlider; }

    Health* allyHealth = nullptr;
    RescueAlly* rescue = nullptr;
};

TEST_F(Rescue, ThreeKillsWithTheAllyAfloatCompleteTheLevel) {
    EXPECT_EQ(bar().maxValue(), 80);
    EXPECT_TRUE(bar().object().activeSelf());
    allyHealth->currentHealth = 30;
    step();
    EXPECT_EQ(bar().value(), 30);
    for (int i = 0; i < 3; ++i) EventManager::TriggerEvent("EnemyKilled");
    step();
    EXPECT_TRUE(theQuest->questInfo.questCompleted);
    // Longer than the two seconds of the result window, so the dialog is up and the next level has
    // been stored.
    playSeconds(2.5f);
    EXPECT_TRUE(resultShown(lm->Game_Elements.LevelComplete));
    EXPECT_EQ(settings->getInt("level", 1), 2);
}

// The moments at which the ally can be lost, measured against the three kills that would complete
// the objective.
enum class AllyLoss { BeforeKills, WithLastKill, InResultWindow, HealthOnlyRunsOut };

class RescueLoss : public Rescue, public testing::WithParamInterface<AllyLoss> {};

// However the ally's loss arrives, before the kills, with the last kill, inside the two
// seconds of a completion, or only as its hit points running out, the level is lost and
// nothing unlocks.
TEST_P(RescueLoss, LosingTheAllyLosesTheLevel) {
    const AllyLoss when = GetParam();
    // Brings the hit points to zero in all cases. The events are left out for HealthOnlyRunsOut,
    // where the objective has to notice the empty health by itself.
    auto allyDies = [&] {
        allyHealth->currentHealth = 0;
        if (when != AllyLoss::HealthOnlyRunsOut) {
            EventManager::TriggerEvent("EnemyKilled");  // a ship's death may also count as a kill
            EventManager::TriggerEvent("AllyKilled");
        }
    };
    if (when == AllyLoss::BeforeKills || when == AllyLoss::HealthOnlyRunsOut) allyDies();
    step();
    // Two kills come here and the third below. With the last kill, the third is the one raised by
    // `allyDies`, and the loss follows it before any frame runs. When the ally dies first, its own
    // event makes four kills in all, more than enough, and the level must still be lost.
    for (int i = 0; i < 2; ++i) EventManager::TriggerEvent("EnemyKilled");
    if (when == AllyLoss::WithLastKill) allyDies();
    else EventManager::TriggerEvent("EnemyKilled");
    step();
    if (when == AllyLoss::InResultWindow) {
        EXPECT_TRUE(lm->resultStarted());
        // One second into the two, so the completion is under way but not yet shown.
        playSeconds(1);
        allyDies();
    }
    playSeconds(3);
    EXPECT_TRUE(rescue->isFailed);
    EXPECT_TRUE(GameManager::Instance().isLost());
    EXPECT_TRUE(resultShown(lm->Game_Elements.LevelFailed));
    EXPECT_FALSE(resultShown(lm->Game_Elements.LevelComplete));
    // Still the first level: the completion that had begun must not have stored the next one.
    EXPECT_EQ(settings->getInt("level", 1), 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, RescueLoss,
                         testing::Values(AllyLoss::BeforeKills, AllyLoss::WithLastKill,
                                         AllyLoss::InResultWindow, AllyLoss::HealthOnlyRunsOut));

TEST_F(Rescue, TheEnemyShipsBelowItGoForTheAllyAndTheAlliedOnesDoNot) {
    SceneObject& holder = make("Attack");
    // The holder stays off until the ships below it have their types and references, because the
    // objective hands out targets when it starts.
    holder.setActive(false);
    auto& objective = holder.addComponent<RescueAlly>();
    objective.Ally = rescue->Ally;
    std::vector<AIBattleShip*> ais;
    for (auto type : {BattleShip::ShipType::Enemy, BattleShip::ShipType::Ally, BattleShip::ShipType::Enemy}) {
        SceneObject& s = make("Ship", &holder);
        auto& ship = s.addComponent<BattleShip>();
        ship.Type = type;
        auto& ai = s.addComponent<AIBattleShip>();
        ai.battleShip = Ref<BattleShip>(ship);
        ais.push_back(&ai);
    }
    holder.setActive(true);
    step();
    EXPECT_EQ(ais[0]->target.get(), &rescue->Ally->transform());
    EXPECT_FALSE(ais[1]->target);
    EXPECT_EQ(ais[2]->target.get(), &rescue->Ally->transform());
}

TEST_F(Rescue, SwitchedOffItHidesTheBarAndHearsNoMore) {
    // No step follows, so the bar and the event listeners have to be dealt with at the moment of
    // switching off.
    rescue->object().setActive(false);
    EXPECT_FALSE(bar().object().activeSelf());
    EventManager::TriggerEvent("AllyKilled");
    EventManager::TriggerEvent("EnemyKilled");
    EXPECT_FALSE(rescue->isFailed);
    EXPECT_EQ(rescue->currentKill, 0);
}

class Collections : public test::QuestWorld {};

// `UpdateProgress` alone counts and completes here, with no quest and no `CheckProgress`. The flag
// is read before each call, so completion at the fourth item would be caught.
TEST_F(Collections, FiveItemsNeededShowTheCountAndTheFifthMeetsIt) {
    auto& gather = make<CollectionObjectives>("Gather");
    gather.collectionAmount = 5;
    EXPECT_EQ(gather.ToString(), "0/5");
    for (int i = 1; i <= 5; ++i) {
        EXPECT_FALSE(gather.isComplete) << i;
        gather.UpdateProgress();
        EXPECT_EQ(gather.ToString(), std::to_string(i) + "/5");
    }
    EXPECT_TRUE(gather.isComplete);
    // A failure reported after completion is still recorded.
    gather.ObjectiveFailed();
    EXPECT_TRUE(gather.IsFailed());
}

enum class Kind { Location, Kill, Rescue, Collection };

class Completions : public test::QuestWorld, public testing::WithParamInterface<Kind> {
protected:
    // Point sounds of the completion clip started so far.
    int completionSounds() const {
        int n = 0;
        // A voice that has become free no longer counts, so the number is meaningful only shortly
        // after the sound started.
        for (const AudioVoice& v : audio->voices())
            if (v.state != VoiceState::Free && v.atPoint && v.clip == lm->SFX_Elements.LevelCompleteSFX.asset) ++n;
        return n;
    }
};

// Every kind, once met, plays the completion sound at the objective exactly once; all but the
// rescue then switch themselves off (the rescue still hears the ally's loss until the result).
TEST_P(Completions, AMetObjectivePlaysTheCompletionSoundOnce) {
    const Kind kind = GetParam();
    SceneObject& root = make("Quest");
    auto& q = root.addComponent<QuestSystem::Quest>();
    q.startQuest = true;
    SceneObject& o = make("Objective", &root);
    // Stays off while the switch below fills it in; the quest turns it on during the first steps.
    o.setActive(false);
    QuestObjective* objective = nullptr;
    QuestTarget* target = nullptr;
    SceneObject& ally = make("Ally");
    ally.addComponent<Health>().startingHealth = 50;
    switch (kind) {
        case Kind::Location: {
            auto& reach = o.addComponent<LocationObjectives>();
            // The target is the player's own transform, so the distance is 0 and the objective is
            // met without further input.
            reach.targetLocation = Ref<Transform>(player->transform());
            objective = &reach;
            break;
        }
        case Kind::Kill: {
            objective = &o.addComponent<KillEnemyObjective>();
            static_cast<KillEnemyObjective*>(objective)->killAmount = 1;
            // The barge sits below its objective, which switches itself off once met. That would
            // hide the barge too if it did not move out first.
            SceneObject& barge = make("Barge", &o);
            barge.addComponent<Health>().startingHealth = 5;
            target = &barge.addComponent<QuestTarget>();
            break;
        }
        case Kind::Rescue: {
            auto& rescue = o.addComponent<RescueAlly>();
            rescue.killAmount = 1;
            rescue.Ally = Ref<SceneObject>(ally);
            objective = &rescue;
            break;
        }
        case Kind::Collection:
            objective = &o.addComponent<CollectionObjectives>();
            static_cast<CollectionObjectives*>(objective)->collectionAmount = 1;
            break;
    }
    q.objectives.emplace_back(*objective);
    step(3);
    // Only the location can be met by now; the others are still waiting for their one kill or
    // item.
    EXPECT_EQ(completionSounds(), kind == Kind::Location ? 1 : 0);
    if (kind == Kind::Kill) target->object().getComponent<Health>()->TakeDamage(10);
    if (kind == Kind::Rescue) EventManager::TriggerEvent("EnemyKilled");
    if (kind == Kind::Collection) objective->UpdateProgress();
    // More frames than completion needs, so a sound started again on a later frame would show in
    // the count.
    step(5);
    EXPECT_TRUE(objective->isComplete);
    EXPECT_TRUE(q.questInfo.questCompleted);
    EXPECT_EQ(completionSounds(), 1);
    EXPECT_EQ(o.activeSelf(), kind == Kind::Rescue);
    if (target) {
        // The sunk target leaves its objective and still goes down in its own time.
        EXPECT_TRUE(target->object().activeInHierarchy());
        // The barge stays visible after sinking for a while and has to be gone within 2.1 seconds.
        playSeconds(2.1f);
        EXPECT_FALSE(target->object().activeInHierarchy());
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, Completions,
                         testing::Values(Kind::Location, Kind::Kill, Kind::Rescue, Kind::Collection));

}  // namespace
}  // namespace iw
