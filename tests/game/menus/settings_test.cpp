/*
 * Checks that stored player settings reach the sounds, the look pad, the on-screen stick and the
 * graphics quality, and that the settings panel changes them. A test that needs stored values
 * writes them before build(), because they are applied when the scene starts. The panel stays
 * inactive until a test opens it. From then on a change goes first to the live components and then
 * to the store: at once for the buttons, but for a slider only when it rests or the panel closes.
 */
#include "engine/audio/audio_source.h"
#include "engine/render/render_settings.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/touch_pad.h"
#include "engine/ui/ui_rect.h"
#include "game/menus/game_settings.h"
#include "game/menus/settings_panel.h"
#include "tests/game/menus/menu_fixture.h"

namespace iw {
namespace {

class Settings : public test::MenuWorld {
protected:
    // Both services exist before build(), so a test can choose a render quality for the run before
    // any scene object starts.
    Settings() {
        audio = &world.addService(std::make_unique<Audio>());
        render = &world.addService(std::make_unique<RenderSettings>());
    }
    // A scene with a music source, an effect, a drag pad, a stick on the left and the panel.
    void build() {
        music = &make<AudioSource>("Music");
        music->volume = 0.5f;
        music->playOnAwake = false;
        effect = &make<AudioSource>("Effect");
        effect->volume = 0.8f;
        effect->playOnAwake = false;
        pad = &make<TouchPad>("Pad");
        pad->xSensitivity = 2;
        stick = &make<UIRect>("Stick");
        // The stick hangs from the left corner. Mirroring has to move the anchor from x 0 to 1 and
        // also flip the sign of the offset, or the stick would end up off the screen.
        stick->anchorMin = stick->anchorMax = {0, 0};
        stick->anchoredPosition = {250, 250};
        auto& applier = make<PlayerSettings>("Root");
        // Only sources listed here follow the music volume. "Effect" is left out, so it takes the
        // effects volume.
        applier.music = {music};
        applier.mirrored = {stick};
        auto& panelObject = make("SettingsPanel");
        // Inactive before the component is added, so the panel does not open before its sliders
        // and labels are assigned.
        panelObject.setActive(false);
        panel = &panelObject.addComponent<SettingsPanel>();
        panel->musicSlider = &make<Slider>("MusicSlider");
        panel->sensitivitySlider = &make<Slider>("LookSlider");
        panel->muteLabel = &make<Text>("Mute");
        panel->qualityLabel = &make<Text>("Quality");
        step();
    }

    Audio* audio = nullptr;
    RenderSettings* render = nullptr;
    AudioSource* music = nullptr;
    AudioSource* effect = nullptr;
    TouchPad* pad = nullptr;
    UIRect* stick = nullptr;
    SettingsPanel* panel = nullptr;
};

// Stored numbers are percentages of what the scene set: 0.5 x 50% = 0.25, 0.8 x 25% = 0.2 and 2 x
// 150% = 3.
TEST_F(Settings, StoredSettingsApplyWhenTheSceneStarts) {
    settings->setInt("musicVolume", 50);
    settings->setInt("effectsVolume", 25);
    settings->setInt("lookSensitivity", 150);
    settings->setInt("leftHanded", 1);
    build();
    EXPECT_FLOAT_EQ(music->volume, 0.25f);
    EXPECT_FLOAT_EQ(effect->volume, 0.2f);
    EXPECT_FLOAT_EQ(pad->xSensitivity, 3);
    EXPECT_EQ(stick->anchorMin, Vec2(1, 0));
    EXPECT_EQ(stick->anchoredPosition, Vec2(-250, 250));
}

// Numbers are clamped to the nearest limit, while a flag of 7 counts as off rather than as "not
// zero". No scene is needed, since load() reads the store directly.
TEST_F(Settings, ValuesOutOfRangeAreBroughtIntoIt) {
    settings->setInt("musicVolume", 400);
    settings->setInt("lookSensitivity", -5);
    settings->setInt("graphicsQuality", 9);
    settings->setInt("muted", 7);
    GameSettings s = GameSettings::load(*settings);
    EXPECT_EQ(s.musicVolume, 100);
    EXPECT_EQ(s.lookSensitivity, GameSettings::kMinSensitivity);
    EXPECT_EQ(s.graphicsQuality, 2);
    EXPECT_FALSE(s.muted);
}

// Mute silences the Audio service as a whole. Two mirrorings must cancel out exactly, so the
// offset may not drift from toggle to toggle.
TEST_F(Settings, ThePanelAppliesAtOnceAndKeepsEveryChange) {
    build();
    panel->object().setActive(true);
    panel->ToggleMute();
    EXPECT_EQ(audio->volume, 0);
    EXPECT_EQ(panel->muteLabel->text, "Sound: Off");
    EXPECT_EQ(settings->getInt("muted", 0), 1);
    panel->NextQuality();
    EXPECT_EQ(render->graphics().quality, GraphicsQuality::High);
    EXPECT_EQ(settings->getInt("graphicsQuality", -1), 2);
    EXPECT_EQ(panel->qualityLabel->text, "Graphics: High");
    panel->ToggleLeftHanded();
    EXPECT_EQ(stick->anchoredPosition, Vec2(-250, 250));
    panel->ToggleLeftHanded();
    EXPECT_EQ(stick->anchoredPosition, Vec2(250, 250)) << "back where the scene put it";
}

// 0.5 x 20% = 0.1 is heard after one step, while the store is still untouched; the write follows
// within the next forty steps.
TEST_F(Settings, ASliderAppliesAtOnceAndIsWrittenOnceItRests) {
    build();
    panel->object().setActive(true);
    step();
    panel->musicSlider->setValue(20);
    step();
    EXPECT_FLOAT_EQ(music->volume, 0.1f);
    EXPECT_FALSE(settings->hasKey("musicVolume")) << "written while still moving";
    step(40);
    EXPECT_EQ(settings->getInt("musicVolume", -1), 20);
}

// Close() comes one step after the move, before the slider has rested, so it must write the value
// itself. 2 x 250% = 5.
TEST_F(Settings, ClosingThePanelWritesWhatIsPending) {
    build();
    panel->object().setActive(true);
    step();
    panel->sensitivitySlider->setValue(250);
    step();
    panel->Close();
    EXPECT_EQ(settings->getInt("lookSensitivity", -1), 250);
    EXPECT_FLOAT_EQ(pad->xSensitivity, 5);
}

// Nothing is stored here, so the label and the next choice must both start from the quality in
// RenderSettings: Low, then Medium.
TEST_F(Settings, ThePanelShowsTheQualityTheGameRunsAt) {
    render->setQuality(GraphicsQuality::Low);  // chosen at launch for a software renderer
    build();
    panel->object().setActive(true);
    EXPECT_EQ(panel->qualityLabel->text, "Graphics: Low");
    panel->NextQuality();
    EXPECT_EQ(render->graphics().quality, GraphicsQuality::Medium);
    EXPECT_EQ(panel->qualityLabel->text, "Graphics: Medium");
}

// The stored 2 means High, yet the scene start must not push it over the Low already set for this
// run.
TEST_F(Settings, ASceneStartLeavesTheQualityTheRunChose) {
    settings->setInt("graphicsQuality", 2);
    render->setQuality(GraphicsQuality::Low);
    build();
    EXPECT_EQ(render->graphics().quality, GraphicsQuality::Low);
}

}  // namespace
}  // namespace iw
