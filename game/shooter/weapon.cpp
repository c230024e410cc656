/*
 * Finds gun definitions by id and makes the run-time records that hold a gun's changing ammunition
 * apart from its shared, constant definition. ResourcesManager::Init must run before GetWeapon,
 * since it fills the id index that the lookup reads. RecoilCurve::evaluate stands apart and reads
 * a curve's value at a given time.
 */
#include "game/shooter/weapon.h"

#include "engine/core/scene_object.h"
#include "game/shooter/weapon_hook.h"

#include <algorithm>

namespace MTP {

void IKPositions::describeRecord(iw::RecordBuilder<IKPositions>& r) {
    r.field("pos", &IKPositions::pos).field("rot", &IKPositions::rot);
}

void RecoilCurve::describeRecord(iw::RecordBuilder<RecoilCurve>& r) {
    r.field("keys", &RecoilCurve::keys);
}

float RecoilCurve::evaluate(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front().x) return keys.front().y;
    if (t >= keys.back().x) return keys.back().y;
    // The end checks leave only times between the first and last key, so there is a key on both
    // sides. With keys (0, 0) and (0.2, 1), t = 0.05 gives 0 + 1 * 0.05 / 0.2 = 0.25.
    auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                 [](float time, const iw::Vec2& k) { return time < k.x; });
    const iw::Vec2& a = *(next - 1);
    const iw::Vec2& b = *next;
    const float span = b.x - a.x;
    return span > 0 ? a.y + (b.y - a.y) * (t - a.x) / span : b.y;
}

void Weapon::describeRecord(iw::RecordBuilder<Weapon>& r) {
    r.field("id", &Weapon::id)
        .field("weaponType", &Weapon::weaponType)
        .field("recoilSpeed", &Weapon::recoilSpeed)
        .field("gunPrefab", &Weapon::gunPrefab)
        .field("m_h_IK", &Weapon::m_h_IK)
        .field("o_h_IK", &Weapon::o_h_IK)
        .field("startRot_atHand", &Weapon::startRot_atHand)
        .field("fireRate", &Weapon::fireRate)
        .field("magazineAmmo", &Weapon::magazineAmmo)
        .field("maxAmmo", &Weapon::maxAmmo)
        .field("recoilY", &Weapon::recoilY)
        .field("recoilZ", &Weapon::recoilZ);
}

// The caller and runtime_weapons share the new record. A null definition still yields a listed
// record, with both counts at 0.
std::shared_ptr<RunTimeWeapons> RunTimeReferences::WeaponToRunTimeWeapons(
    std::shared_ptr<const Weapon> w) {
    auto rw = std::make_shared<RunTimeWeapons>();
    rw->weaponActual = w;
    if (w) {
        rw->curAmmo = w->magazineAmmo;
        rw->curCarrying = w->maxAmmo;
    }
    runtime_weapons.push_back(rw);
    return rw;
}

void ResourcesManager::describeRecord(iw::RecordBuilder<ResourcesManager>& r) {
    r.field("runTime", &ResourcesManager::runTime).field("all_Weapons", &ResourcesManager::all_Weapons);
}

void ResourcesManager::Init() {
    if (runTime) runTime->Init();
    // try_emplace keeps the first index for a repeated id, and running Init again leaves existing
    // entries as they are.
    for (size_t i = 0; i < all_Weapons.size(); ++i)
        if (all_Weapons[i]) w_dict.try_emplace(all_Weapons[i]->id, int(i));
}

std::shared_ptr<const Weapon> ResourcesManager::GetWeapon(const std::string& id) const {
    auto it = w_dict.find(id);
    // The index outlives scenes, so a position is checked against the table's present size before
    // use.
    if (it == w_dict.end() || it->second < 0 || it->second >= int(all_Weapons.size())) return nullptr;
    return all_Weapons[size_t(it->second)].asset;
}

void WeaponManager::describeRecord(iw::RecordBuilder<WeaponManager>& r) {
    r.field("mainWeaponId", &WeaponManager::mainWeaponId)
        .field("secondaryWeaponID", &WeaponManager::secondaryWeaponID);
}

}  // namespace MTP
