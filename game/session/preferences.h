// The stored progress record: a cached copy of the unlocked level, the coins and the rating
// prompt's state, written through to the stored settings on every change.
#pragma once

namespace iw {
class StoredSettings;
class SettingsBatch;
}

class Preferences {
public:
    static Preferences& Instance();
    Preferences();

    int Level() const { return _level; }
    int Coins() const { return _coins; }
    int RateUs() const { return _rateUs; }
    int isRate() const { return _isRate; }
    void SetLevel(int v) { _level = v; Save(); }
    void SetCoins(int v) { _coins = v; Save(); }
    void SetRateUs(int v) { _rateUs = v; Save(); }
    void SetisRate(int v) { _isRate = v; Save(); }
    // The unlocked level and the coins in one transaction, so a payment never lands half.
    void SetLevelAndCoins(int level, int coins) { _level = level; _coins = coins; Save(); }
    // Sets the coins and writes the record together with `extra` in one transaction of the
    // stored settings, so a purchase or a reward lands whole or not at all. False (and the
    // coins unchanged) when the store refused it.
    bool SetCoinsWith(int v, const iw::SettingsBatch& extra);

    void Load();
    void Save();
    // Deletes every stored key, including those of the menus and the daily reward.
    void Reset();

private:
    iw::StoredSettings* settings() const;
    static int atLeast(const char* key, int stored, int lowest);
    void SaveWith(const iw::SettingsBatch& extra);

    int _level = 1;
    int _coins = 0;
    int _rateUs = 1;
    int _isRate = 0;
};
