// Fades and locks a whole subtree of UI at once: the alphas of nested groups multiply, and
// interactable and blocksTouches hold only where every group above says so.
#pragma once

#include "engine/core/component.h"

namespace iw {

// What the canvas groups at and above an element make of it.
struct GroupState {
    float alpha = 1;
    bool interactable = true;   // false: its controls show but do not react (they still
                                // catch touches, which do not reach what lies below)
    bool blocksTouches = true;  // false: touches pass through it to what lies below
};

class CanvasGroup : public Component {
public:
    static constexpr const char* typeName = "CanvasGroup";
    static void describe(TypeBuilder& t);

    float alpha = 1;  // 0 to 1; values outside count as the nearest end
    bool interactable = true;
    bool blocksTouches = true;
    bool ignoreParentGroups = false;  // groups above this one have no say in its subtree

    // Combines the enabled groups on the object and its parents.
    static GroupState effective(const SceneObject& object);
};

// A control reacts when it is enabled on an active object and its canvas groups allow it.
bool groupsLetReact(const Component& control);

}  // namespace iw
