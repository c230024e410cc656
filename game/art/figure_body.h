// The figures as one skinned body mesh each, for their skeletons (soldierSkeleton(),
// robotSkeleton(): the mesh's bone i is the skeleton's bone i, its bind poses the skeleton's
// rest pose). The soldier's limbs and trunk are tubes whose rings near a joint blend the two
// bones that meet there, so elbows, knees, shoulders and hips bend smoothly; head, hands and
// boots ride one bone. The robot keeps rigid armour on its bones, joined by skinned sleeves at
// every joint. The rifle is no part of the body: it hangs from the hand bone.
#pragma once

#include "engine/render/mesh.h"
#include "game/art/palette.h"

namespace art {

iw::Mesh soldierBody(Side side);
iw::Mesh robotBody(Side side);

}  // namespace art
