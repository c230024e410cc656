// The patrol soldier's rifle: a ray-cast shot at the player, at most FireRate times a second,
// with its flash, sound and impact effect.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace iw {
class AudioSource;
class ParticleSystem;
}  // namespace iw

class GunScript : public iw::Component {
public:
    static constexpr const char* typeName = "GunScript";
    static void describe(iw::TypeBuilder& t);

    static constexpr float kImpactLife = 2;  // seconds an impact effect stays

    float Damage = 1;
    float Range = 100;
    iw::Ref<iw::ParticleSystem> MuzzleFlash;
    iw::Ref<iw::SceneObject> Impact;
    iw::Ref<iw::SceneObject> temporaryImpact;
    float FireRate = 1;           // shots per second
    float NextTimeToFire = 0.5f;  // game time of the earliest next shot
    iw::AssetRef<iw::AudioClip> FireSound;
    iw::Ref<iw::AudioSource> GunPlay;
    iw::Vec3 fwd{0};

    void onStart() override;
    void Shoot();
    int shotsFired() const { return shots; }

private:
    iw::Vec3 muzzlePosition() const;
    void hurtPlayer(iw::SceneObject& struck);
    int shots = 0;
};
