/*
 * Turns stored integers into a GameSettings value and back, and applies such a value to a scene's
 * sounds, drag pads and controls. PlayerSettings records the scene's own values on the first apply
 * and computes each later change from that record, so repeated calls do not pile up. Objects added
 * after that first call are outside the record.
 */
#include "game/menus/game_settings.h"

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/render/render_settings.h"
#include "engine/services/stored_settings.h"
#include "engine/ui/touch_pad.h"
#include "engine/ui/ui_rect.h"

#include <algorithm>

namespace {

constexpr const char* kMusic = "musicVolume";
constexpr const char* kEffects = "effectsVolume";
constexpr const char* kMuted = "muted";
constexpr const char* kSensitivity = "lookSensitivity";
constexpr const char* kLeftHanded = "leftHanded";
constexpr const char* kQuality = iw::GraphicsOptions::storedKey;

}  // namespace

GameSettings GameSettings::load(const iw::StoredSettings& st) {
    GameSettings d;
    // The fallback quality comes from the engine's graphics options and replaces the struct's own
    // initial value.
    d.graphicsQuality = int(iw::GraphicsOptions::defaultQuality);
    GameSettings s;
    // A stored 250 loads as 100 and a stored -5 as 0, so the scaling in apply needs no range
    // checks.
    s.musicVolume = std::clamp(st.getInt(kMusic, d.musicVolume), 0, 100);
    s.effectsVolume = std::clamp(st.getInt(kEffects, d.effectsVolume), 0, 100);
    // Only a stored 1 means muted; other numbers read as false.
    s.muted = st.getInt(kMuted, 0) == 1;
    s.lookSensitivity =
        std::clamp(st.getInt(kSensitivity, d.lookSensitivity), kMinSensitivity, kMaxSensitivity);
    s.leftHanded = st.getInt(kLeftHanded, 0) == 1;
    s.graphicsQuality = std::clamp(st.getInt(kQuality, d.graphicsQuality), 0, 2);
    return s;
}

bool GameSettings::save(iw::StoredSettings& st) const {
    return st.commit(iw::SettingsBatch()
                         .setInt(kMusic, musicVolume)
                         .setInt(kEffects, effectsVolume)
                         .setInt(kMuted, muted ? 1 : 0)
                         .setInt(kSensitivity, lookSensitivity)
                         .setInt(kLeftHanded, leftHanded ? 1 : 0)
                         .setInt(kQuality, graphicsQuality));
}

void PlayerSettings::describe(iw::TypeBuilder& t) {
    t.field("music", &PlayerSettings::music).field("mirrored", &PlayerSettings::mirrored);
}

void PlayerSettings::onStart() {
    auto* st = world().service<iw::StoredSettings>();
    apply(st ? GameSettings::load(*st) : GameSettings{});
}

// The scene data's volumes, sensitivities and places, which the settings scale and mirror.
void PlayerSettings::remember() {
    remembered = true;
    for (iw::AudioSource* s : scene().findAll<iw::AudioSource>(true)) {
        // Being in the music list decides which of the two volumes will scale this source.
        bool isMusic = std::find(music.begin(), music.end(), iw::Ref<iw::AudioSource>(s)) != music.end();
        volumes.push_back({s, s->volume, isMusic});
    }
    for (iw::TouchPad* p : scene().findAll<iw::TouchPad>(true))
        pads.push_back({p, p->xSensitivity, p->ySensitivity});
    for (auto& r : mirrored)
        if (r) placements.push_back({r, r->anchorMin, r->anchorMax, r->pivot, r->anchoredPosition});
}

void PlayerSettings::apply(const GameSettings& s, bool graphicsToo) {
    if (!remembered) remember();
    if (auto* audio = world().service<iw::Audio>()) audio->volume = s.muted ? 0.0f : 1.0f;
    // The game applies the stored quality once at launch (a run may choose its own), so a
    // scene start leaves it; only the settings panel changes it.
    auto* render = world().service<iw::RenderSettings>();
    if (graphicsToo && render && int(render->graphics().quality) != s.graphicsQuality)
        render->setQuality(iw::GraphicsQuality(s.graphicsQuality));
    for (auto& v : volumes)
        if (v.source)
            v.source->volume = v.base * float(v.music ? s.musicVolume : s.effectsVolume) / 100;
    float look = float(s.lookSensitivity) / 100;
    for (auto& p : pads) {
        if (!p.pad) continue;
        p.pad->xSensitivity = p.x * look;
        p.pad->ySensitivity = p.y * look;
    }
    for (auto& m : placements) {
        if (!m.rect) continue;
        iw::UIRect& r = *m.rect;
        // The recorded placement is put back first, so turning leftHanded off restores the
        // original layout and turning it on twice does not mirror twice.
        r.anchorMin = m.anchorMin;
        r.anchorMax = m.anchorMax;
        r.pivot = m.pivot;
        r.anchoredPosition = m.position;
        if (!s.leftHanded) continue;
        // The two anchors trade places as they are mirrored, which keeps the minimum below the
        // maximum: 0.1 and 0.3 become 0.7 and 0.9. An offset of 40 becomes -40.
        r.anchorMin.x = 1 - m.anchorMax.x;
        r.anchorMax.x = 1 - m.anchorMin.x;
        r.pivot.x = 1 - m.pivot.x;
        r.anchoredPosition.x = -m.position.x;
    }
}
