// Quests: an ordered list of objectives met one after another; a finished quest is one
// objective step of its level. The quest manager switches on the quest of the level played.
#pragma once

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

#include <string>
#include <vector>

namespace iw {
class Text;
}

namespace QuestSystem {

class Quest;

class IQuestObjective {
public:
    virtual ~IQuestObjective() = default;
    virtual std::string Name() const = 0;
    virtual std::string Description() const = 0;
    virtual bool IsComplete() const = 0;
    virtual bool IsFailed() const = 0;
    virtual bool IsBonus() const = 0;
    virtual void UpdateProgress() = 0;
    virtual void CheckProgress() = 0;
};

class IQuestInformation {
public:
    virtual ~IQuestInformation() = default;
    virtual std::string Name() const = 0;
    virtual std::string Summary() const = 0;
    virtual std::string Hint() const = 0;
    virtual std::string Dialogue() const = 0;
};

struct QuestInformation : IQuestInformation {
    static void describeRecord(iw::RecordBuilder<QuestInformation>& r);

    std::string name, summary, hint, dialogue;
    bool questCompleted = false;

    std::string Name() const override { return name; }
    std::string Summary() const override { return summary; }
    std::string Hint() const override { return hint; }
    std::string Dialogue() const override { return dialogue; }
    bool QuestCompleted() const { return questCompleted; }
};

}  // namespace QuestSystem

// The base of every objective kind: its texts and state, and the check that plays the
// completion sound and switches a met objective off.
class QuestObjective : public iw::Component, public QuestSystem::IQuestObjective {
public:
    static constexpr const char* typeName = "QuestObjective";
    static void describe(iw::TypeBuilder& t);

    std::string name;
    std::string description;
    std::string descriptionEnd;
    bool isComplete = false;
    bool isFailed = false;
    bool isBonus = false;
    iw::Ref<QuestSystem::Quest> quest;

    std::string Name() const override { return name; }
    std::string Description() const override { return description; }
    std::string DescriptionEnd() const { return descriptionEnd; }
    bool IsComplete() const override { return isComplete; }
    bool IsFailed() const override { return isFailed; }
    bool IsBonus() const override { return isBonus; }
    void UpdateProgress() override {}
    // The shared completion: once met, the completion sound plays at the objective and the
    // objective switches itself off. Every kind ends its own check here.
    void CheckProgress() override;
    // The progress as the player reads it (3/5); empty for kinds without a count.
    virtual std::string ToString() const { return ""; }

    void onStart() override;

protected:
    // The completion sound at the objective's position, the first time only.
    void playCompletion();

private:
    bool completionPlayed = false;
};

namespace QuestSystem {

class Quest : public iw::Component {
public:
    static constexpr const char* typeName = "Quest";
    static void describe(iw::TypeBuilder& t);

    QuestInformation questInfo;
    std::vector<iw::Ref<QuestObjective>> objectives;
    bool startQuest = false;
    int currentObjective = 0;
    // Where the current objective's text and progress are shown; none shows nothing.
    iw::Ref<iw::Text> objectiveText;

    const QuestInformation& QuestInfo() const { return questInfo; }
    bool CheckOverAllProgess() const;
    void NextObjective() {}

    void onStart() override;
    void onUpdate() override;

private:
    void UpdateObjective();
    void showObjective(const QuestObjective* objective);
    QuestObjective* current() const;
};

}  // namespace QuestSystem

// Holds one quest per level (level n at index n - 1) and switches on the one being played.
class QuestManager : public iw::Component {
public:
    static constexpr const char* typeName = "QuestManager";
    static void describe(iw::TypeBuilder& t);

    static QuestManager* Instance() { return _instance.get(); }

    std::vector<iw::Ref<QuestSystem::Quest>> quest;

    void onStart() override;

private:
    static inline iw::Ref<QuestManager> _instance;
};
