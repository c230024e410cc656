// Checks a TrueType file's structure before the TrueType reader sees it, as that reader
// trusts every offset in the file: the table directory, the tables it needs, the character
// maps and the glyph locations must all lie inside the file.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace iw {

// "" for a font whose tables lie inside its data, else what is wrong with it.
std::string checkFontTables(std::span<const uint8_t> ttf);

}  // namespace iw
