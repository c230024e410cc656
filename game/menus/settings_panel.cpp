/*
 * Keeps one working copy of the game settings in step with the sliders, labels, stored settings
 * and PlayerSettings. Enabling the panel loads the copy and sets the sliders from it; after that
 * each update polls the sliders for differences. Slider moves take effect at once but are stored
 * only after a rest, while the buttons store immediately. Both go through changed(), and the dirty
 * flag marks what still has to be written.
 */
#include "game/menus/settings_panel.h"

#include "engine/core/world.h"
#include "engine/render/render_settings.h"
#include "engine/services/stored_settings.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

#include <cmath>

namespace {

// Indexed by graphicsQuality, so the order and the count of three must match the cycle in
// NextQuality.
const char* const kQualityNames[] = {"Low", "Medium", "High"};

void setText(const iw::Ref<iw::Text>& t, const std::string& s) {
    if (t) t->text = s;
}

// A slider's value as a whole number, or `fallback` without a slider.
int read(const iw::Ref<iw::Slider>& s, int fallback) {
    // Rounds to the nearest whole number, so 49.6 reads as 50. Callers pass the current setting as
    // the fallback, which makes a missing slider look unmoved.
    return s ? int(std::lround(s->value())) : fallback;
}

// The limits go in before the value, so the value is set against this panel's range and not the
// one the slider had before.
void prepare(const iw::Ref<iw::Slider>& s, int low, int high, int value) {
    if (!s) return;
    s->setMinValue(float(low));
    s->setMaxValue(float(high));
    s->setWholeNumbers(true);
    s->setValue(float(value));
}

}  // namespace

void SettingsPanel::describe(iw::TypeBuilder& t) {
    t.field("musicSlider", &SettingsPanel::musicSlider)
        .field("effectsSlider", &SettingsPanel::effectsSlider)
        .field("sensitivitySlider", &SettingsPanel::sensitivitySlider)
        .field("musicValue", &SettingsPanel::musicValue)
        .field("effectsValue", &SettingsPanel::effectsValue)
        .field("sensitivityValue", &SettingsPanel::sensitivityValue)
        .field("muteLabel", &SettingsPanel::muteLabel)
        .field("handLabel", &SettingsPanel::handLabel)
        .field("qualityLabel", &SettingsPanel::qualityLabel)
        .field("saveDelay", &SettingsPanel::saveDelay)
        .method("ToggleMute", &SettingsPanel::ToggleMute)
        .method("ToggleLeftHanded", &SettingsPanel::ToggleLeftHanded)
        .method("NextQuality", &SettingsPanel::NextQuality)
        .method("Close", &SettingsPanel::Close);
}

void SettingsPanel::onEnable() {
    auto* st = world().service<iw::StoredSettings>();
    settings = st ? GameSettings::load(*st) : GameSettings{};
    // The panel shows the quality the game runs at, which the launch may have chosen for the
    // machine (Low on a software renderer) before the player ever picked one.
    if (const auto* render = world().service<iw::RenderSettings>())
        settings.graphicsQuality = int(render->graphics().quality);
    prepare(musicSlider, 0, 100, settings.musicVolume);
    prepare(effectsSlider, 0, 100, settings.effectsVolume);
    prepare(sensitivitySlider, GameSettings::kMinSensitivity, GameSettings::kMaxSensitivity,
            settings.lookSensitivity);
    // Loading is not a change: opening and closing the panel without touching it writes nothing.
    dirty = false;
    showLabels();
}

void SettingsPanel::onDisable() {
    // Catches a slider move made less than saveDelay before the panel went away, which onUpdate
    // can no longer write.
    if (dirty) save();
}

void SettingsPanel::onUpdate() {
    // Only the three slider values can differ in this copy, so the comparison below detects a
    // slider move and nothing else.
    GameSettings moved = settings;
    moved.musicVolume = read(musicSlider, settings.musicVolume);
    moved.effectsVolume = read(effectsSlider, settings.effectsVolume);
    moved.lookSensitivity = read(sensitivitySlider, settings.lookSensitivity);
    if (!(moved == settings)) {
        settings = moved;
        changed(false);
    }
    // A slider being dragged is written once it has rested a moment, not every frame.
    if (dirty && time().unscaledTime - changedAt >= saveDelay) save();
}

void SettingsPanel::ToggleMute() {
    settings.muted = !settings.muted;
    changed(true);
}

void SettingsPanel::ToggleLeftHanded() {
    settings.leftHanded = !settings.leftHanded;
    changed(true);
}

void SettingsPanel::NextQuality() {
    // Cycles 0, 1, 2 and back to 0, which keeps the index inside kQualityNames.
    settings.graphicsQuality = (settings.graphicsQuality + 1) % 3;
    changed(true);
}

void SettingsPanel::Close() { object().setActive(false); }

void SettingsPanel::changed(bool saveNow) {
    dirty = true;
    // Unscaled time keeps the save delay running when the game's time scale is zero. Each further
    // move restarts the delay.
    changedAt = time().unscaledTime;
    // save() applies the settings itself, so the other branch applies them only when the write is
    // put off. An immediate save also takes along a slider move that was still waiting.
    if (saveNow) save();
    else if (auto* target = scene().findFirst<PlayerSettings>()) target->apply(settings);
    showLabels();
}

void SettingsPanel::save() {
    // Cleared even when there is no settings service, or onUpdate would call save() again every
    // frame.
    dirty = false;
    if (auto* st = world().service<iw::StoredSettings>()) settings.save(*st);
    if (auto* target = scene().findFirst<PlayerSettings>()) target->apply(settings, true);
}

void SettingsPanel::showLabels() {
    setText(musicValue, std::to_string(settings.musicVolume) + "%");
    setText(effectsValue, std::to_string(settings.effectsVolume) + "%");
    setText(sensitivityValue, std::to_string(settings.lookSensitivity) + "%");
    setText(muteLabel, settings.muted ? "Sound: Off" : "Sound: On");
    setText(handLabel, settings.leftHanded ? "Controls: Left-handed" : "Controls: Right-handed");
    setText(qualityLabel, std::string("Graphics: ") + kQualityNames[settings.graphicsQuality]);
}
