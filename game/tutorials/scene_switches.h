// The switches the scripted sequences are made of: objects on and off, control groups shown
// and hidden; missing references are left alone.
#pragma once

#include "engine/core/scene_object.h"
#include "engine/ui/canvas_group.h"

namespace switches {
inline void setActive(const iw::Ref<iw::SceneObject>& o, bool on) {
    if (o) o->setActive(on);
}
inline void showControls(iw::CanvasGroup* group, bool on) {
    if (!group) return;
    group->alpha = on ? 1.0f : 0.0f;
    group->interactable = on;
    group->blocksTouches = on;
}
}  // namespace switches
