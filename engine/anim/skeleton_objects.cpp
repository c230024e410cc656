/*
 * Builds a skeleton's scene objects in one pass over its bones, which works because a parent comes
 * before its children.
 */
#include "engine/anim/skeleton_objects.h"

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

namespace iw {

std::vector<SceneObject*> createBoneObjects(SceneObject& parent, const Skeleton& skeleton) {
    std::vector<SceneObject*> made;
    made.reserve(skeleton.bones.size());
    for (const auto& b : skeleton.bones) {
        // The parent's object is already in `made`, since a parent index is smaller than the
        // bone's own.
        SceneObject* up = b.parent < 0 ? &parent : made[size_t(b.parent)];
        SceneObject& o = parent.scene().createObject(b.name, up);
        o.transform().setLocalPosition(b.restPosition);
        o.transform().setLocalRotation(b.restRotation);
        made.push_back(&o);
    }
    return made;
}

}  // namespace iw
