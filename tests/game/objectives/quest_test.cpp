/*
 * Steps a quest frame by frame and checks how it walks its list of objectives. In a frame a
 * started quest looks only at the current one; when that is met it moves the index on and switches
 * the objects to match, and after the last it takes one objective off the level's count. Most
 * tests set `isComplete` by hand on plain objectives, so the order of steps is the only thing that
 * matters. The closing test covers the manager, which picks one quest from a list by the level
 * played.
 */
#include "engine/ui/text.h"
#include "tests/game/objectives/quest_fixture.h"

namespace iw {
namespace {

class Quests : public test::QuestWorld {};

TEST_F(Quests, AQuestOfThreeCompletesOnceAfterTheThirdAndStaysDone) {
    auto objectives = quest<QuestObjective>(3);
    // The helper leaves all objectives switched off; this first frame makes number 0 current.
    step();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(theQuest->currentObjective, i);
        // The whole quest is one objective to the level, so the count stays at 1 through all three
        // and drops to 0 only at the end.
        EXPECT_EQ(lm->Objectives, 1);
        objectives[i]->isComplete = true;
        step();
    }
    EXPECT_TRUE(theQuest->QuestInfo().QuestCompleted());
    EXPECT_EQ(lm->Objectives, 0);
    // Thirty more frames would push the count below zero or log the completion again if the quest
    // did not stop.
    step(30);
    EXPECT_EQ(lm->Objectives, 0);
    EXPECT_EQ(world.log().count("QuestCompleted"), 1);
    EXPECT_TRUE(lm->resultStarted());
}

TEST_F(Quests, AQuestNotStartedNeverChecksItsObjectives) {
    auto objectives = quest<QuestObjective>(1);
    theQuest->startQuest = false;
    objectives[0]->isComplete = true;
    step(10);
    EXPECT_FALSE(theQuest->questInfo.questCompleted);
    EXPECT_EQ(lm->Objectives, 1);
    // The helper made this object inactive, so being active also shows that the first objective is
    // switched on even in a quest not started.
    EXPECT_TRUE(objectives[0]->object().activeSelf());  // the base check never ran
}

TEST_F(Quests, MovingOnSwitchesTheObjectsWhateverTheirState) {
    auto objectives = quest<QuestObjective>(3);
    step();
    objectives[2]->object().setActive(true);  // scene data left a later one on
    objectives[0]->isComplete = true;
    step();
    EXPECT_EQ(theQuest->currentObjective, 1);
    EXPECT_FALSE(objectives[0]->object().activeSelf());
    EXPECT_TRUE(objectives[1]->object().activeSelf());
    // Number 2 was on already and goes off, so each object is set from its place in the list and
    // not merely toggled.
    EXPECT_FALSE(objectives[2]->object().activeSelf());
}

TEST_F(Quests, ALaterObjectiveMetEarlyCountsAtOnceWhenItBecomesCurrent) {
    auto objectives = quest<QuestObjective>(2);
    step();
    objectives[1]->isComplete = true;
    // Objective 1 is met, but the quest does not look past objective 0, so the index stays at 0.
    step(3);
    EXPECT_EQ(theQuest->currentObjective, 0);
    objectives[0]->isComplete = true;
    step();  // objective 0 met, objective 1 current
    step();  // objective 1 counts on its first frame
    EXPECT_TRUE(theQuest->questInfo.questCompleted);
    EXPECT_EQ(lm->Objectives, 0);
}

TEST_F(Quests, ASingleObjectiveQuestCompletesOnTheFrameItIsMet) {
    auto objectives = quest<QuestObjective>(1);
    step();
    objectives[0]->isComplete = true;
    step();
    EXPECT_TRUE(theQuest->questInfo.questCompleted);
    EXPECT_EQ(lm->Objectives, 0);
}

TEST_F(Quests, AQuestWithoutObjectivesDoesNothing) {
    quest<QuestObjective>(0);
    step(10);
    EXPECT_FALSE(theQuest->questInfo.questCompleted);
    EXPECT_EQ(lm->Objectives, 1);
    // The second "Quest" is the name of the quest's object.
    EXPECT_TRUE(world.log().contains("Quest Quest has no objectives"));
}

TEST_F(Quests, AMissingObjectiveEntryStopsTheQuestWithoutACrash) {
    auto objectives = quest<QuestObjective>(1);
    theQuest->objectives.emplace_back();  // a reference scene data left empty
    step();
    objectives[0]->isComplete = true;
    step(5);
    // The index does move on to the empty entry and stays there. The quest can neither check nor
    // skip it, so it never completes.
    EXPECT_EQ(theQuest->currentObjective, 1);
    EXPECT_FALSE(theQuest->questInfo.questCompleted);
    EXPECT_TRUE(world.log().contains("Quest Quest: objective 1 is missing"));
}

TEST_F(Quests, TheObjectiveTextFollowsTheCurrentObjectiveAndItsCount) {
    SceneObject& q = make("Quest");
    auto& quest = q.addComponent<QuestSystem::Quest>();
    quest.startQuest = true;
    quest.objectiveText = Ref<Text>(make<Text>("ObjectiveText"));
    SceneObject& a = make("Reach", &q);
    auto& first = a.addComponent<QuestObjective>();
    first.description = "Reach the buoy";
    SceneObject& b = make("Gather", &q);
    b.setActive(false);
    auto& second = b.addComponent<QuestSystem::CollectionObjectives>();
    second.description = "Gather crates";
    second.descriptionEnd = "All crates gathered";
    second.collectionAmount = 2;
    // The first objective's object is already on and the second is off, the state a quest starts
    // from.
    quest.objectives = {Ref<QuestObjective>(first), Ref<QuestObjective>(second)};
    step();
    EXPECT_EQ(quest.objectiveText->text, "Reach the buoy");
    first.isComplete = true;
    step();
    // The text changes in the same step that moves the quest on. A collection adds its count after
    // the description, and once met it shows its closing text instead.
    EXPECT_EQ(quest.objectiveText->text, "Gather crates 0/2");
    second.UpdateProgress();
    step();
    EXPECT_EQ(quest.objectiveText->text, "Gather crates 1/2");
    second.UpdateProgress();
    step();
    EXPECT_EQ(quest.objectiveText->text, "All crates gathered");
}

class QuestManagers : public test::QuestWorld {};

// The manager switches on the quest of the level played; a level without one gets nothing.
TEST_F(QuestManagers, OnlyTheQuestOfTheLevelPlayedIsSwitchedOn) {
    // Levels count from 1 and the list from 0, so level 2 takes index 1. The remaining rows are
    // levels past the end, at zero or below, an empty list, and an entry without a quest.
    struct Case {
        int level;
        int listed;      // quests in the list
        bool gap;        // the level's entry is left empty
        int switchedOn;  // index switched on, or -1
    } cases[] = {{1, 2, false, 0}, {2, 2, false, 1}, {3, 2, false, -1}, {0, 2, false, -1},
                 {-4, 2, false, -1}, {1, 0, false, -1}, {2, 2, true, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " of " << c.listed);
        // Set before the holder is switched on, since the manager chooses its quest when it
        // starts.
        GameManager::Instance().CurrentLevel = c.level;
        SceneObject& holder = make("Quests");
        holder.setActive(false);
        auto& manager = holder.addComponent<QuestManager>();
        std::vector<SceneObject*> quests;
        for (int i = 0; i < c.listed; ++i) {
            SceneObject& q = make("Quest" + std::to_string(i));
            q.setActive(false);
            auto& quest = q.addComponent<QuestSystem::Quest>();
            manager.quest.emplace_back(quest);
            quests.push_back(&q);
        }
        if (c.gap) manager.quest[c.level - 1] = {};
        holder.setActive(true);
        step();
        EXPECT_EQ(QuestManager::Instance(), &manager);
        // With -1 no index matches, so all the quests must have stayed off.
        for (int i = 0; i < c.listed; ++i) EXPECT_EQ(quests[i]->activeSelf(), i == c.switchedOn) << i;
        if (c.switchedOn < 0) EXPECT_TRUE(world.log().contains("No quest for level " + std::to_string(c.level)));
        destroy(holder);
        for (auto* q : quests) destroy(*q);
        // Lets the old manager and quests go before the next case makes its own, and the cleared
        // log keeps an earlier warning from satisfying a later case.
        step();
        world.log().clear();
    }
}

}  // namespace
}  // namespace iw
