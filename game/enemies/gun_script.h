// The patrol soldier's rifle: a ray-cast shot at the player, at most FireRate times a second,
// with its flash, sound, tracer line and impact effect.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace iw {
class AudioSource;
class LineRenderer;
class ParticleSystem;
}  // namespace iw

class GunScript : public iw::Component {
public:
    static constexpr const char* typeName = "GunScript";
    static void describe(iw::TypeBuilder& t);

    static constexpr float kImpactLife = 2;     // seconds an impact effect stays
    static constexpr float kTracerLife = 0.08f;  // seconds a shot's tracer line shows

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
    // Optional: a line drawn briefly from the muzzle to where each shot ended.
    iw::Ref<iw::LineRenderer> Tracer;

    void onStart() override;
    void onDisable() override { HideTracer(); }
    void Shoot();
    void HideTracer();
    int shotsFired() const { return shots; }

private:
    iw::Vec3 muzzlePosition() const;
    void hurtPlayer(iw::SceneObject& struck);
    void showTracer(iw::Vec3 from, iw::Vec3 to);
    int shots = 0;
};
