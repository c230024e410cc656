/*
 * Runs a quest from level start to finish. The manager switches on the quest object of the current
 * level, the quest switches on its first objective, and each update then polls the current
 * objective, writes its text and moves on once it is met. Objectives report through isComplete,
 * which the quest reads right after their check. The last one marks the quest completed and takes
 * one off the level's count.
 */
#include "game/objectives/quest.h"

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "game/session/game_manager.h"
#include "game/session/level_manager.h"

void QuestSystem::QuestInformation::describeRecord(iw::RecordBuilder<QuestInformation>& r) {
    r.field("name", &QuestInformation::name)
        .field("summary", &QuestInformation::summary)
        .field("hint", &QuestInformation::hint)
        .field("dialogue", &QuestInformation::dialogue)
        .field("questCompleted", &QuestInformation::questCompleted);
}

void QuestObjective::describe(iw::TypeBuilder& t) {
    t.field("name", &QuestObjective::name)
        .field("description", &QuestObjective::description)
        .field("descriptionEnd", &QuestObjective::descriptionEnd)
        .field("isComplete", &QuestObjective::isComplete)
        .field("isFailed", &QuestObjective::isFailed)
        .field("isBonus", &QuestObjective::isBonus);
}

void QuestObjective::onStart() {
    quest = object().getComponentInParent<QuestSystem::Quest>(true);
}

// Kinds set isComplete before calling this. Switching the object off does not hide the result from
// Quest::onUpdate, which reads the flag straight afterwards.
void QuestObjective::CheckProgress() {
    if (!isComplete) return;
    playCompletion();
    object().setActive(false);
}

void QuestObjective::playCompletion() {
    if (completionPlayed) return;
    // Set before the lookups below, so a missing level, audio service or clip uses up the one
    // chance to play.
    completionPlayed = true;
    LevelManager* level = LevelManager::instance.get();
    auto* audio = world().service<iw::Audio>();
    if (level && audio && level->SFX_Elements.LevelCompleteSFX)
        audio->playClipAtPoint(level->SFX_Elements.LevelCompleteSFX, transform().position());
}

namespace QuestSystem {

void Quest::describe(iw::TypeBuilder& t) {
    t.field("questInfo", &Quest::questInfo)
        .field("objectives", &Quest::objectives)
        .field("startQuest", &Quest::startQuest)
        .field("currentObjective", &Quest::currentObjective)
        .field("objectiveText", &Quest::objectiveText);
}

// Bonus objectives and empty references do not hold the quest back, and an empty list counts as
// done.
bool Quest::CheckOverAllProgess() const {
    for (const auto& o : objectives)
        if (o && !o->isComplete && !o->isBonus) return false;
    return true;
}

QuestObjective* Quest::current() const {
    if (currentObjective < 0 || currentObjective >= int(objectives.size())) return nullptr;
    return objectives[currentObjective].get();
}

void Quest::onStart() {
    // Any index stored with the scene is overwritten here, but the objectives' own isComplete
    // flags are kept.
    currentObjective = 0;
    if (objectives.empty()) {
        log().error("Quest " + object().path() + " has no objectives");
        return;
    }
    if (QuestObjective* first = current()) first->object().setActive(true);
    else log().error("Quest " + object().path() + ": objective 0 is missing");
}

void Quest::onUpdate() {
    // The first objective is already active before startQuest is set; it just isn't checked or
    // shown. A completed quest stops here, so it lowers the level's count once.
    if (questInfo.questCompleted || !startQuest) return;
    QuestObjective* objective = current();
    if (!objective) return;
    // Checked before it is shown, so the text carries the progress of this very update.
    objective->CheckProgress();
    showObjective(objective);
    if (objective->isComplete) UpdateObjective();
}

void Quest::UpdateObjective() {
    const int last = int(objectives.size()) - 1;
    // With three objectives last is 2: indexes 0 and 1 advance, index 2 finishes the quest.
    if (currentObjective >= last) {
        // Set ahead of OnLevelCheck, so whatever that call reaches already sees this quest as
        // completed.
        questInfo.questCompleted = true;
        if (LevelManager* level = LevelManager::instance.get()) {
            level->Objectives -= 1;
            level->OnLevelCheck();
        }
        log().info("QuestCompleted");
        if (objectiveText && current()) {
            const std::string& end = current()->descriptionEnd;
            // Without an end text the last progress stays on screen.
            if (!end.empty()) objectiveText->text = end;
        }
        return;
    }
    currentObjective += 1;
    // Clears the whole list, including objectives the scene left active, so that the next one runs
    // alone.
    for (auto& o : objectives)
        if (o) o->object().setActive(false);
    if (QuestObjective* next = current()) {
        next->object().setActive(true);
        showObjective(next);
    } else {
        log().error(iw::str("Quest ", object().path(), ": objective ", currentObjective,
                            " is missing"));
    }
}

// The objective must not be null. A description "Sink barges" with progress "3/5" reads "Sink
// barges 3/5".
void Quest::showObjective(const QuestObjective* objective) {
    if (!objectiveText) return;
    std::string progress = objective->ToString();
    objectiveText->text = progress.empty() ? objective->description
                                           : objective->description + " " + progress;
}

}  // namespace QuestSystem

void QuestManager::describe(iw::TypeBuilder& t) { t.field("quest", &QuestManager::quest); }

void QuestManager::onStart() {
    // Set before the early return, so Instance() also works in a level without a quest.
    _instance = this;
    const int level = GameManager::Instance().CurrentLevel;
    const int index = level - 1;
    if (index < 0 || index >= int(quest.size()) || !quest[index]) {
        log().info(iw::str("No quest for level ", level));
        return;
    }
    quest[index]->object().setActive(true);
}
