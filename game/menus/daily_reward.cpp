#include "game/menus/daily_reward.h"

#include "engine/core/world.h"
#include "engine/services/stored_settings.h"
#include "engine/ui/button.h"
#include "game/menus/menu_common.h"
#include "game/session/preferences.h"

#include <algorithm>

namespace {

constexpr const char* kFirstTimeKey = "isFirstTime";
constexpr const char* kRunKey = "continuesDaysPlaying";
constexpr const char* kYear = "olddateyear";
constexpr const char* kMonth = "olddatemonth";
constexpr const char* kDay = "olddateday";
constexpr const char* kHour = "olddatehour";
constexpr const char* kMinute = "olddateminit";
constexpr const char* kSecond = "olddatesec";

iw::SettingsBatch& writeDate(iw::SettingsBatch& batch, const iw::DateTime& at) {
    return batch.setInt(kYear, at.year())
        .setInt(kMonth, at.month())
        .setInt(kDay, at.day())
        .setInt(kHour, at.hour())
        .setInt(kMinute, at.minute())
        .setInt(kSecond, at.second());
}

}  // namespace

void DailyReward::describe(iw::TypeBuilder& t) {
    t.field("DailyRewardDilog", &DailyReward::DailyRewardDilog)
        .field("DaysButton", &DailyReward::DaysButton)
        .field("dayCount", &DailyReward::dayCount)
        .field("DayReward", &DailyReward::DayReward)
        .method("GetReward", &DailyReward::GetReward)
        .method("setReward", &DailyReward::setReward);
}

std::optional<iw::DateTime> DailyReward::lastCollection(const iw::StoredSettings& s) {
    for (const char* key : {kYear, kMonth, kDay, kHour, kMinute, kSecond})
        if (!s.hasKey(key)) return std::nullopt;
    return iw::DateTime::fromParts(s.getInt(kYear, 0), s.getInt(kMonth, 0), s.getInt(kDay, 0),
                                   s.getInt(kHour, 0), s.getInt(kMinute, 0), s.getInt(kSecond, 0));
}

int DailyReward::storedRun(const iw::StoredSettings& settings) const {
    return settings.getInt(kRunKey, 0);
}

void DailyReward::onStart() {
    auto* settings = world().service<iw::StoredSettings>();
    auto* clock = world().service<iw::Clock>();
    if (!settings || !clock) return;
    if (settings->getInt(kFirstTimeKey, 0) != 1) {
        settings->setInt(kFirstTimeKey, 1);
        setReward();
        return;
    }
    // Dates never written (the first dialog left without collecting) or not a real date
    // count as a first start.
    std::optional<iw::DateTime> then = lastCollection(*settings);
    if (!then) {
        setReward();
        return;
    }
    const iw::DateTime now = clock->now();
    if (now < *then) {
        // The clock was set back: nothing is paid, and the run counts from now.
        iw::SettingsBatch anchor;
        settings->commit(writeDate(anchor, now));
        return;
    }
    std::int64_t days = iw::wholeDaysBetween(*then, now);
    if (days < 1) return;
    if (days > 1) {
        settings->setInt(kRunKey, 0);
        setReward();
        return;
    }
    int run = storedRun(*settings);
    int lastDay = int(DaysButton.size()) - 1;
    // The run's last day is never paid: reaching it starts the run again, as does a stored
    // run that lies outside the list of days.
    if (run < 0 || run >= lastDay) {
        run = 0;
        settings->setInt(kRunKey, 0);
    }
    dayCount = run;
    setReward();
}

void DailyReward::setReward() {
    log().info(std::to_string(dayCount));
    menus::setActive(DailyRewardDilog, true);
    for (int i = 0; i <= dayCount && i < int(DaysButton.size()); ++i)
        if (DaysButton[i]) DaysButton[i]->interactable = true;
    pending = true;
}

void DailyReward::GetReward() {
    if (!pending) return;
    pending = false;
    auto* settings = world().service<iw::StoredSettings>();
    auto* clock = world().service<iw::Clock>();
    if (!settings || !clock) return;
    int reward = 0;
    if (dayCount >= 0 && dayCount < int(DayReward.size()))
        reward = std::max(0, DayReward[dayCount]);
    else
        log().error(iw::str("DailyReward: no reward for day ", dayCount, " among ",
                            DayReward.size()));
    // The date, the run and the coins land together, from one reading of the clock.
    iw::SettingsBatch batch;
    writeDate(batch, clock->now())
        .setInt(kRunKey, menus::saturatingAdd(std::max(0, storedRun(*settings)), 1));
    Preferences& prefs = Preferences::Instance();
    if (!prefs.SetCoinsWith(menus::saturatingAdd(prefs.Coins(), reward), batch)) {
        // Nothing was kept: the dialog stays, so the reward can be collected again.
        pending = true;
        return;
    }
    menus::setActive(DailyRewardDilog, false);
}
