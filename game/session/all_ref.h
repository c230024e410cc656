// The gameplay scene's registry of references that many components need: the player's main
// object and hit points, the camera object, shared bars and sounds.
#pragma once

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

namespace iw {
class Slider;
class AudioSource;
}  // namespace iw

class Health;
class Character;

class AllRef : public iw::Component {
public:
    static constexpr const char* typeName = "AllRef";
    static void describe(iw::TypeBuilder& t);

    // The loaded scene's registry, found on first use; none when the scene has none.
    static AllRef* instance();

    iw::Ref<iw::SceneObject> PlayerMain;
    iw::Ref<Health> PlayerHealth;
    iw::Ref<iw::SceneObject> OnDeathUIOBJ;
    iw::Ref<Character> charactermanager;
    iw::Ref<iw::SceneObject> CameraManagerObj;
    iw::Ref<iw::Slider> EnemyHealthSlider;
    iw::Ref<iw::AudioSource> FXPlayerSound, TransformingSound, MissleLaunchSound;

private:
    static inline iw::Ref<AllRef> cached;
};
