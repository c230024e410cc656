// Every key the game keeps in the stored settings, with the kind of value it holds; a stored
// file with any other key is damaged.
#pragma once

#include "engine/services/stored_settings.h"

iw::SettingsKeys storedKeys();
