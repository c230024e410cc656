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
        for (auto* g : o->getComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            s.alpha *= clamp01(g->alpha);
            s.interactable = s.interactable && g->interactable;
            s.blocksTouches = s.blocksTouches && g->blocksTouches;
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) break;
    }
    return s;
}

bool groupsLetReact(const Component& control) {
    return control.isActiveAndEnabled() && CanvasGroup::effective(control.object()).interactable;
}

}  // namespace iw
