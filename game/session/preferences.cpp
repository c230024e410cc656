#include "game/session/preferences.h"

#include "engine/core/world.h"
#include "engine/services/stored_settings.h"

Preferences& Preferences::Instance() { return iw::World::current().record<Preferences>(); }

Preferences::Preferences() { Load(); }

iw::StoredSettings* Preferences::settings() const {
    auto* s = iw::World::current().service<iw::StoredSettings>();
    if (!s) iw::World::current().log().error("stored progress has no stored settings to use");
    return s;
}

void Preferences::Load() {
    iw::StoredSettings* s = settings();
    if (!s) return;
    _isRate = s->getInt("israte", 0);
    _level = atLeast("level", s->getInt("level", 1), 1);
    _coins = atLeast("coins", s->getInt("coins", 0), 0);
    _rateUs = s->getInt("rateUs", 1);
}

// The level select and the shop count on at least level 1 and no debt.
int Preferences::atLeast(const char* key, int stored, int lowest) {
    if (stored >= lowest) return stored;
    iw::World::current().log().error(
        iw::str("stored ", key, " ", stored, " is below ", lowest, "; reading it as ", lowest));
    return lowest;
}

void Preferences::Save() { SaveWith(iw::SettingsBatch()); }

bool Preferences::SetCoinsWith(int v, const iw::SettingsBatch& extra) {
    int before = _coins;
    _coins = v;
    SaveWith(extra);
    // A batch the disk refused changed nothing, so the record follows the store: no coins
    // are spent on a vehicle that was not kept.
    if (iw::StoredSettings* s = settings()) _coins = s->getInt("coins", before);
    return _coins == v;
}

void Preferences::SaveWith(const iw::SettingsBatch& extra) {
    iw::StoredSettings* s = settings();
    if (!s) return;
    // The four values and the extra changes land together: a refused or interrupted save
    // leaves the previous record.
    iw::SettingsBatch all = extra;
    s->commit(all.setInt("israte", _isRate)
                  .setInt("level", _level)
                  .setInt("coins", _coins)
                  .setInt("rateUs", _rateUs));
    s->flush();
}

void Preferences::Reset() {
    iw::StoredSettings* s = settings();
    if (!s) return;
    s->deleteAll();
    s->flush();
    Load();
}
