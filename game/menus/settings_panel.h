// The settings panel of the main menu and the pause panel: sliders for the music and effects
// volumes and the look sensitivity, and buttons that switch mute, left-handed controls and
// the graphics quality. Every change is applied at once and kept in the stored settings.
#pragma once

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "game/menus/game_settings.h"

namespace iw {
class Slider;
class Text;
}  // namespace iw

class SettingsPanel : public iw::Component {
public:
    static constexpr const char* typeName = "SettingsPanel";
    static void describe(iw::TypeBuilder& t);

    iw::Ref<iw::Slider> musicSlider, effectsSlider, sensitivitySlider;
    iw::Ref<iw::Text> musicValue, effectsValue, sensitivityValue;
    iw::Ref<iw::Text> muteLabel, handLabel, qualityLabel;
    float saveDelay = 0.5f;  // seconds after the last slider move before it is written

    void onEnable() override;
    void onDisable() override;
    void onUpdate() override;

    void ToggleMute();
    void ToggleLeftHanded();
    void NextQuality();
    void Close();

    const GameSettings& current() const { return settings; }

private:
    void changed(bool saveNow);
    void save();
    void showLabels();

    GameSettings settings;
    bool dirty = false;
    double changedAt = 0;  // unscaled seconds
};
