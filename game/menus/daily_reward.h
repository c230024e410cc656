// The daily reward: offers its dialog at most once per elapsed day and pays coins for it,
// following a run of consecutive days (24 to 48 hours apart) that starts again after a longer
// gap or at the end of its list of days.
#pragma once

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/services/clock.h"

#include <optional>
#include <vector>

namespace iw {
class Button;
class StoredSettings;
}  // namespace iw

class DailyReward : public iw::Component {
public:
    static constexpr const char* typeName = "DailyReward";
    static void describe(iw::TypeBuilder& t);

    iw::Ref<iw::SceneObject> DailyRewardDilog;
    std::vector<iw::Ref<iw::Button>> DaysButton;  // one per day of the run
    int dayCount = 0;                             // today's reward, from 0
    std::vector<int> DayReward;                   // coins for each day

    void onStart() override;
    // Pays today's reward once per showing of the dialog.
    void GetReward();
    void setReward();
    bool rewardPending() const { return pending; }

    // The date and time of the last collection, when the stored keys form one.
    static std::optional<iw::DateTime> lastCollection(const iw::StoredSettings& settings);

private:
    int storedRun(const iw::StoredSettings& settings) const;

    bool pending = false;
};
