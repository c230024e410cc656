// Generated pieces of shore and sea: a beach, rocks, a cliff, a pier, a bunker and a palm;
// sea mines, buoys and checkpoint rings; and flat radar marks whose outlines tell the sides
// apart (a disc for friends, a diamond for foes, a square for neither). Shore pieces stand on
// the water height (y = 0) with their seaward side toward +z.
#pragma once

#include "engine/render/mesh.h"
#include "game/art/palette.h"

#include <cstdint>

namespace art {

iw::Mesh beach();                  // 24 m wide, from 10 m inland out to below the water
iw::Mesh rock(uint32_t variant);   // a boulder about 3 m across; variants differ in shape
iw::Mesh cliff();                  // 14 m across, 9 m high, grass on top
iw::Mesh pier();                   // 3 m wide, 14 m long, on posts
iw::Mesh bunker();                 // a concrete bunker with a gun slit toward +z
iw::Mesh palm();                   // 6 m tall
iw::Mesh seaMine();                // a horned mine 1.4 m across, its centre at the origin
iw::Mesh buoy();
iw::Mesh checkpointRing();         // a ring 6 m across, upright, facing along z
iw::Mesh radarMark(Side side);     // 2 m across, flat in the xz plane

}  // namespace art
