// Generated low-poly vessels: warship hulls of four classes with their superstructure, gun
// turrets, shore turrets and a submarine. Each piece has its origin where the game pivots it
// (a hull at its waterline centre, a turret at the centre of its base) and looks along +z.
// A side's colours mark the hull bands and plates, and a side's mark stands on the mast or
// the roof: a round one for friends, a pointed one for foes.
#pragma once

#include "engine/render/mesh.h"
#include "game/art/mesh_builder.h"
#include "game/art/palette.h"

namespace art {

enum class HullClass { Patrol, Frigate, Destroyer, Battleship };

struct HullShape {
    float length;     // bow to stern, metres
    float beam;       // widest breadth
    float freeboard;  // deck height above the waterline
    float draft;      // keel depth below it
};

HullShape hullShapeOf(HullClass c);

// The side's mark, centred on `at` and about `size` across: a ball for friends, a double
// pyramid (a spike up and down) for foes, a cube for neither.
void addSideMark(MeshBuilder& b, Side side, Vec3 at, float size);
// A flat roof plate of the side's shape: a disc for friends, a diamond for foes.
void addRoofPlate(MeshBuilder& b, Side side, Vec3 at, float size, Color c);

void addHull(MeshBuilder& b, HullClass c, Side side);
void addGunTurret(MeshBuilder& b, Side side, int barrels, float scale);

// The hull and superstructure; with guns, its turrets fore and aft too.
iw::Mesh warship(HullClass c, Side side, bool withGuns);
// A gun house with `barrels` guns along +z, on a base ring; origin at the base's centre.
iw::Mesh gunTurret(Side side, int barrels);
// A shore turret's fixed base (origin at the ground) and its turning head (origin at the
// centre of the head's underside, which sits on top of the base at shoreTurretBaseHeight).
constexpr float shoreTurretBaseHeight = 1.2f;
iw::Mesh shoreTurretBase(Side side);
iw::Mesh shoreTurretHead(Side side);
// A submarine 14 m long with its sail, planes, fins and screw; origin at the hull's centre.
iw::Mesh submarine(Side side);

}  // namespace art
