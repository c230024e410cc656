/*
 * Builds the table of setting names and value kinds that a stored file is checked against, so a
 * new setting must be listed here before any code stores it.
 */
#include "game/session/stored_keys.h"

iw::SettingsKeys storedKeys() {
    using Kind = iw::SettingsKeys::Kind;
    iw::SettingsKeys keys;
    // The first four are the record that Preferences commits as ints in one batch.
    for (const char* name : {"level", "coins", "rateUs", "israte", "isFirstTime", "olddateyear",
                             "olddatemonth", "olddateday", "olddatehour", "olddateminit",
                             "olddatesec", "continuesDaysPlaying", "NO_OF_TIMES_PLAYED",
                             "RATING_RESPONSE", "graphicsQuality", "muted", "leftHanded"})
        keys.key(name, Kind::Int);
    keys.key("Ratetime", Kind::String);
    // The options menu's levels may be kept as whole numbers or as text.
    for (const char* name : {"musicVolume", "effectsVolume", "lookSensitivity"})
        keys.key(name, Kind::IntOrString);
    keys.numbered("Vehicle", Kind::Int);
    return keys;
}
