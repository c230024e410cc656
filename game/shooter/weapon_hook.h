// Sits on every gun model and fires it: muzzle flashes, the shared gunfire sound, a bullet that
// is only seen, and a hit-scan ray from the muzzle that deals the damage at once.
#pragma once

#include "engine/core/component.h"

#include <vector>

namespace iw {
class LineRenderer;
class ParticleSystem;
}  // namespace iw

namespace MTP {

class WeaponHook : public iw::Component {
public:
    static constexpr const char* typeName = "MTP.WeaponHook";
    static void describe(iw::TypeBuilder& t);

    static constexpr float kRange = 100;        // units a shot reaches
    static constexpr float kBulletLife = 1.3f;  // seconds

    float power = 0;  // damage of one hit
    iw::Ref<iw::Transform> leftHandIk;
    iw::Ref<iw::Transform> laserPoint;  // the muzzle
    iw::Ref<iw::SceneObject> BulletPref;
    float bulletspeed = 150;  // units per second
    iw::Ref<iw::LineRenderer> laserLine;
    std::vector<iw::Ref<iw::ParticleSystem>> particels;
    // Shown where a shot strikes (a puff of dust or sparks); optional scene data.
    iw::Ref<iw::SceneObject> impactPref;

    void onCreate() override;
    void Shoot();

private:
    void spawnBullet(iw::Vec3 direction) const;
    void strike(iw::Vec3 origin, iw::Vec3 direction) const;
};

}  // namespace MTP
