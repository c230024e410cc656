// The soldier's guns as data: one definition per kind of gun (a shared data asset with its
// hand poses and recoil curves), the weapon table that finds a definition by id, the run-time
// record of each gun in play and a soldier's two weapon slots.
//
// Ownership: definitions belong to the asset store for the whole run; a gun in play is held
// by the soldier's slots and listed (shared) by the table's run-time list, so emptying that
// list at another soldier's start frees nothing a soldier still holds. The gun's scene
// objects are handles that read empty once the scene that held them is gone.
#pragma once

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace iw {
class SceneObject;
}

namespace MTP {

class WeaponHook;

// One hand pose under the aim pivot: local position and local Euler angles in degrees.
struct IKPositions {
    static const char* assetKind() { return "MTP.IKPositions"; }
    static void describeRecord(iw::RecordBuilder<IKPositions>& r);

    iw::Vec3 pos{0};
    iw::Vec3 rot{0};
};

// A curve of keys (time, value), linear between keys and held flat beyond the ends; an empty
// curve reads 0.
struct RecoilCurve {
    static void describeRecord(iw::RecordBuilder<RecoilCurve>& r);

    std::vector<iw::Vec2> keys;  // in rising time
    float evaluate(float t) const;
};

struct Weapon {
    static const char* assetKind() { return "MTP.Weapon"; }
    static void describeRecord(iw::RecordBuilder<Weapon>& r);

    std::string id;
    int weaponType = 0;      // the animation's "weaponType" while in hand
    float recoilSpeed = 0;   // end of the recoil curves' time span
    // The gun model: the name of a template object that the soldier's scene data lists
    // (StatesManager::gunTemplates), since a shared data asset holds no scene objects.
    std::string gunPrefab;
    iw::AssetRef<IKPositions> m_h_IK;  // right (main) hand
    iw::AssetRef<IKPositions> o_h_IK;  // left (other) hand
    iw::Vec3 startRot_atHand{0};       // degrees
    float fireRate = 0.1f;             // seconds between shots
    int magazineAmmo = 30;
    int maxAmmo = 60;
    RecoilCurve recoilY;  // rotation about the hand's right axis, in quarter turns
    RecoilCurve recoilZ;  // push along the hand's forward axis
};

struct RunTimeWeapons {
    iw::Ref<iw::SceneObject> modelInstance;
    int curAmmo = 0;
    int curCarrying = 0;
    iw::Ref<WeaponHook> wHook;
    std::shared_ptr<const Weapon> weaponActual;
};

struct RunTimeReferences {
    static const char* assetKind() { return "MTP.RunTimeReferences"; }
    static void describeRecord(iw::RecordBuilder<RunTimeReferences>&) {}

    std::vector<std::shared_ptr<RunTimeWeapons>> runtime_weapons;

    void Init() { runtime_weapons.clear(); }
    std::shared_ptr<RunTimeWeapons> WeaponToRunTimeWeapons(std::shared_ptr<const Weapon> w);
};

struct ResourcesManager {
    static const char* assetKind() { return "MTP.ResourcesManager"; }
    static void describeRecord(iw::RecordBuilder<ResourcesManager>& r);

    iw::AssetRef<RunTimeReferences> runTime;
    std::vector<iw::AssetRef<Weapon>> all_Weapons;
    std::map<std::string, int> w_dict;  // kept for the asset's life, across scenes

    void Init();
    // The definition of that id, or none for an unknown id.
    std::shared_ptr<const Weapon> GetWeapon(const std::string& id) const;
};

struct WeaponManager {
    static void describeRecord(iw::RecordBuilder<WeaponManager>& r);

    std::string mainWeaponId;
    std::string secondaryWeaponID;
    std::shared_ptr<RunTimeWeapons> mainWeapon;
    std::shared_ptr<RunTimeWeapons> secondaryWeapon;
    std::shared_ptr<RunTimeWeapons> curWeapon;
};

}  // namespace MTP
