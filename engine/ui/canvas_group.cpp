/*
 * Folds the canvas groups from an element up to its topmost parent into one state, and from that
 * decides whether a control reacts.
 */
#include "engine/ui/canvas_group.h"

#include "engine/core/scene_object.h"

namespace iw {

void CanvasGroup::describe(TypeBuilder& t) {
    t.field("alpha", &CanvasGroup::alpha)
        .field("interactable", &CanvasGroup::interactable)
        .field("blocksTouches", &CanvasGroup::blocksTouches)
        .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

GroupState CanvasGroup::effective(const SceneObject& object) {
    GroupState s;
    for (const SceneObject* o = &object; o; o = o->parent()) {
        bool stop = false;
        // Walked in place: drawing asks this for every element each frame.
        o->forEachComponent<CanvasGroup>([&](const CanvasGroup& g) {
            // A disabled group counts for nothing, its ignoreParentGroups included.
            if (!g.enabled()) return;
            // Alphas of 0.5 on the element and 0.5 on a parent give 0.25; with no group it stays
            // 1.
            s.alpha *= clamp01(g.alpha);
            s.interactable = s.interactable && g.interactable;
            s.blocksTouches = s.blocksTouches && g.blocksTouches;
            stop = stop || g.ignoreParentGroups;
        });
        // Tested after the whole object, so the other groups on it still count.
        if (stop) break;
    }
    return s;
}

bool groupsLetReact(const Component& control) {
    return control.isActiveAndEnabled() && CanvasGroup::effective(control.object()).interactable;
}

}  // namespace iw
