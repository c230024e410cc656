// The player's settings (music and effects volumes, mute, look sensitivity, left-handed
// controls, graphics quality), kept in the stored settings and applied to the running scene
// at once by its PlayerSettings component.
#pragma once

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

#include <vector>

namespace iw {
class AudioSource;
class StoredSettings;
class TouchPad;
class UIRect;
}  // namespace iw

struct GameSettings {
    int musicVolume = 70;       // percent
    int effectsVolume = 100;    // percent
    bool muted = false;
    int lookSensitivity = 100;  // percent of each drag pad's own sensitivity
    bool leftHanded = false;
    int graphicsQuality = 1;    // 0 low, 1 medium, 2 high

    static constexpr int kMinSensitivity = 20;
    static constexpr int kMaxSensitivity = 300;

    // Missing keys give the defaults; stored values out of range are brought into it.
    static GameSettings load(const iw::StoredSettings& settings);
    // Writes every setting in one transaction.
    bool save(iw::StoredSettings& settings) const;
    bool operator==(const GameSettings&) const = default;
};

// Applies the settings to its scene: the volumes of the music sources it lists and of every
// other sound, the drag pads' look sensitivity, the on-screen controls it lists mirrored for
// left-handed play, and the graphics quality. One per scene.
class PlayerSettings : public iw::Component {
public:
    static constexpr const char* typeName = "PlayerSettings";
    static void describe(iw::TypeBuilder& t);

    std::vector<iw::Ref<iw::AudioSource>> music;
    std::vector<iw::Ref<iw::UIRect>> mirrored;

    void onStart() override;
    void apply(const GameSettings& s, bool graphicsToo = false);

private:
    struct Volume {
        iw::Ref<iw::AudioSource> source;
        float base;
        bool music;
    };
    struct Pad {
        iw::Ref<iw::TouchPad> pad;
        float x, y;
    };
    struct Placement {
        iw::Ref<iw::UIRect> rect;
        iw::Vec2 anchorMin, anchorMax, pivot, position;
    };
    void remember();

    bool remembered = false;
    std::vector<Volume> volumes;
    std::vector<Pad> pads;
    std::vector<Placement> placements;
};
