// Makes the bone objects of a skeleton below a scene object, in the rest pose, for figures
// that are built in code rather than loaded from a scene file.
#pragma once

#include "engine/anim/skeleton.h"

#include <vector>

namespace iw {

class SceneObject;

// One object per bone, named as the bone, parented as the skeleton says; roots go under
// `parent`. Returns them in skeleton order.
std::vector<SceneObject*> createBoneObjects(SceneObject& parent, const Skeleton& skeleton);

}  // namespace iw
