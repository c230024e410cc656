// The UI as a whole: its elements in drawing order, and the routing of fingers and the mouse
// to the controls under them. It routes as soon as the frame's input is read, so every
// onUpdate of the frame sees what the controls wrote.
//
// Drawing order: root canvases by sort order (ties in scene order), each one's subtree depth
// first, so a child lies on its parent and a later sibling on an earlier one with its subtree.
// A disabled canvas hides its whole subtree; an inactive object hides itself and its subtree.
//
// A press at a point goes to the topmost element there that catches touches (an enabled
// Graphic with raycastTarget, or a control) and is not under a canvas group that lets touches
// through; the controls on the nearest object at or above it receive the press, and a press
// on an element without controls above it is caught and goes nowhere. Controls under a canvas
// group that is not interactable still catch the press but do not react, like a greyed button.
// The mouse's left button is one more pointer.
#pragma once

#include "engine/core/ref.h"
#include "engine/core/service.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/pointer.h"
#include "engine/ui/ui_rect.h"

#include <map>
#include <optional>
#include <vector>

namespace iw {

class Canvas;

// One element as drawn this frame. The pointers are valid until the scene changes.
struct UIElement {
    SceneObject* object = nullptr;
    Canvas* canvas = nullptr;  // the root canvas it belongs to
    ScreenRect rect;
    GroupState group;
};

struct UIHit {
    SceneObject* element = nullptr;  // the topmost element that caught the press
    SceneObject* control = nullptr;  // the nearest object at or above it with controls
};

class UISystem : public Service, public InputListener, public ScreenLocator {
public:
    std::vector<UIElement> elements() const;
    // Clears `out` and fills it with the elements in drawing order, reusing its memory.
    void collectElements(std::vector<UIElement>& out) const;
    UIHit hitTest(Vec2 point) const;
    // The object whose controls a pointer is pressing, or none.
    SceneObject* pressedBy(int pointerId) const;

    void inputRead(Input& input) override;
    std::optional<Vec2> centreOf(const SceneObject& element, std::string& why) override;
    SceneObject* elementAt(Vec2 point) override;

private:
    mutable std::vector<Canvas*> rootCanvases;  // scratch of collectElements, kept for its memory
    struct Pointer {
        int id;
        TouchPhase phase;
        Vec2 position;
        Vec2 delta;
    };
    struct Press {
        Ref<SceneObject> control;
        Vec2 pressPosition;
    };
    enum class Event { Down, Held, Up, Click };

    void gatherPointers(const Input& input, std::vector<Pointer>& out);
    void route(const Pointer& p);
    void finish(int id, const Pointer* at);
    void send(SceneObject* control, Event event, const PointerEvent& e);

    std::map<int, Press> presses;
    Vec2 lastMouse{0};
    // Scratch of the routing, kept for its memory: a finger held on a control is routed
    // every frame.
    std::vector<Pointer> pointers;
    std::vector<int> stale;
    std::vector<Ref<Component>> receivers;
};

}  // namespace iw
