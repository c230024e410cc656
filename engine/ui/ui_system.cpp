/*
 * Flattens the scene's canvases into a list in drawing order and uses it to route pointers to
 * controls. On each inputRead, touches and the mouse become one list of pointers, route handles
 * each by its phase, and presses left without a pointer are finished. The presses map ties a
 * pointer id to the control it went down on, so held and up events follow that entry; a hit test
 * runs just for a press and for deciding a click.
 */
#include "engine/ui/ui_system.h"

#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

#include <algorithm>

namespace iw {

namespace {

// Disabled controls do not count, so the climb in hitTest passes them by and can find a live
// control higher up.
bool hasLiveControls(const SceneObject& o) {
    for (const auto& c : o.components())
        if (dynamic_cast<PointerHandler*>(c.get()) && c->isActiveAndEnabled()) return true;
    return false;
}

bool catchesTouches(const SceneObject& o) {
    for (const auto& c : o.components()) {
        if (!c->isActiveAndEnabled()) continue;
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->raycastTarget) return true;
        if (dynamic_cast<PointerHandler*>(c.get())) return true;
    }
    return false;
}

// The walk ends at the first canvas on a branch even when it is disabled, so a canvas nested below
// is never taken for a root.
void findRootCanvases(SceneObject& o, std::vector<Canvas*>& roots) {
    if (!o.activeInHierarchy()) return;
    if (auto* c = o.getComponent<Canvas>()) {
        if (c->enabled()) roots.push_back(c);
        return;
    }
    for (auto* k : o.children()) findRootCanvases(*k, roots);
}

void collect(SceneObject& o, Canvas& root, std::vector<UIElement>& out) {
    if (!o.activeInHierarchy()) return;
    bool isRoot = &o == &root.object();
    if (auto* c = o.getComponent<Canvas>(); c && !isRoot && !c->enabled()) return;
    // The root is listed even without a UIRect and then covers the screen. Any other object
    // without one adds no element, but its children are still visited.
    if (auto* r = o.getComponent<UIRect>(); r || isRoot) {
        ScreenRect rect = r ? r->screenRect() : layoutRect(o);
        out.push_back({&o, &root, rect, CanvasGroup::effective(o)});
    }
    for (auto* k : o.children()) collect(*k, root, out);
}

}  // namespace

std::vector<UIElement> UISystem::elements() const {
    std::vector<UIElement> out;
    collectElements(out);
    return out;
}

void UISystem::collectElements(std::vector<UIElement>& out) const {
    out.clear();
    rootCanvases.clear();
    for (auto* r : world().scene().roots()) findRootCanvases(*r, rootCanvases);
    // An insertion sort: stable like the scene order it starts from, and, unlike
    // std::stable_sort, it needs no buffer, so drawing allocates nothing per frame.
    for (size_t i = 1; i < rootCanvases.size(); ++i) {
        // The strict comparison keeps ties in place: orders 1, 0, 1 become 0, 1, 1 with the two
        // ones in their first order.
        for (size_t j = i; j > 0 && rootCanvases[j]->sortOrder < rootCanvases[j - 1]->sortOrder; --j)
            std::swap(rootCanvases[j], rootCanvases[j - 1]);
    }
    for (Canvas* c : rootCanvases) collect(c->object(), *c, out);
}

UIHit UISystem::hitTest(Vec2 point) const {
    std::vector<UIElement> list = elements();
    // What is drawn last lies on top, so the search runs backwards.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (!it->group.blocksTouches || !it->rect.contains(point)) continue;
        if (!catchesTouches(*it->object)) continue;
        UIHit hit{it->object, nullptr};
        for (SceneObject* o = it->object; o && !hit.control; o = o->parent()) {
            if (hasLiveControls(*o)) hit.control = o;
            // The root canvas itself is still asked for controls, but nothing above it is.
            if (o == &it->canvas->object()) break;
        }
        return hit;
    }
    return {};
}

SceneObject* UISystem::pressedBy(int pointerId) const {
    auto it = presses.find(pointerId);
    return it == presses.end() ? nullptr : it->second.control.get();
}

void UISystem::inputRead(Input& input) {
    gatherPointers(input, pointers);
    for (const auto& p : pointers) route(p);
    // A pointer that vanished without lifting (its source went away) lets go without a click.
    stale.clear();
    // The ids are collected first because finish erases from presses, which would invalidate this
    // loop's iterator.
    for (const auto& [id, press] : presses) {
        bool present = std::any_of(pointers.begin(), pointers.end(), [id](const Pointer& p) {
            return p.id == id && p.phase != TouchPhase::Ended;
        });
        if (!present) stale.push_back(id);
    }
    for (int id : stale) finish(id, nullptr);
}

void UISystem::gatherPointers(const Input& input, std::vector<Pointer>& out) {
    out.clear();
    if (input.screenCovered()) {  // held presses let go without a click
        // Tracking the mouse while the screen is covered keeps the next delta from spanning that
        // whole time.
        lastMouse = input.mousePosition();
        return;
    }
    for (const auto& t : input.touches()) out.push_back({t.id, t.phase, t.position, t.delta});
    const int mouse = PointerHandler::mousePointerId;
    Vec2 at = input.mousePosition();
    if (input.mouseButtonDown(0)) {
        out.push_back({mouse, TouchPhase::Began, at, Vec2(0)});
    } else if (input.mouseButton(0)) {
        Vec2 delta = at - lastMouse;
        auto phase = delta == Vec2(0) ? TouchPhase::Stationary : TouchPhase::Moved;
        out.push_back({mouse, phase, at, delta});
    }
    // Added after any press, so a press and lift within one frame route in that order and can
    // still click.
    if (input.mouseButtonUp(0)) out.push_back({mouse, TouchPhase::Ended, at, Vec2(0)});
    lastMouse = at;
}

void UISystem::route(const Pointer& p) {
    switch (p.phase) {
    case TouchPhase::Began: {
        // If this id still has a press, its control gets the up before the new press starts.
        finish(p.id, nullptr);
        UIHit hit = hitTest(p.position);
        // A press that found no control is stored too, with an empty handle. Its later events then
        // go nowhere, even if the pointer slides over a control.
        presses[p.id] = {Ref<SceneObject>(hit.control), p.position};
        send(hit.control, Event::Down, {p.id, p.position, Vec2(0), p.position});
        break;
    }
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
        if (auto it = presses.find(p.id); it != presses.end())
            send(it->second.control.get(), Event::Held,
                 {p.id, p.position, p.delta, it->second.pressPosition});
        break;
    case TouchPhase::Ended: finish(p.id, &p); break;
    }
}

void UISystem::finish(int id, const Pointer* at) {
    auto it = presses.find(id);
    if (it == presses.end()) return;
    // The press is copied and erased before anything is sent, so a reaction sees the pointer as
    // released and cannot invalidate the entry in use.
    Press press = it->second;
    presses.erase(it);
    Vec2 where = at ? at->position : press.pressPosition;
    PointerEvent e{id, where, Vec2(0), press.pressPosition};
    send(press.control.get(), Event::Up, e);
    // The handle is read again because the up may have destroyed the control. A press on a button
    // that is lifted elsewhere gets the up but no click.
    SceneObject* control = press.control.get();
    if (at && control && hitTest(where).control == control) send(control, Event::Click, e);
}

void UISystem::send(SceneObject* control, Event event, const PointerEvent& e) {
    if (!control) return;
    // A control's reaction may add or remove components: walk handles taken beforehand.
    // The scratch list is taken out while in use, in case a reaction routes again.
    std::vector<Ref<Component>> list = std::move(receivers);
    list.clear();
    for (const auto& c : control->components())
        if (dynamic_cast<PointerHandler*>(c.get())) list.emplace_back(c.get());
    for (const auto& r : list) {
        Component* c = r.get();
        // Checked just before each call, as an earlier receiver may have removed or disabled this
        // one. A disabled control gets no up from here, which is why Joystick and TouchPad let go
        // in onDisable.
        if (!c || !c->isActiveAndEnabled()) continue;
        auto* h = dynamic_cast<PointerHandler*>(c);
        switch (event) {
        case Event::Down: h->pointerDown(e); break;
        case Event::Held: h->pointerHeld(e); break;
        case Event::Up: h->pointerUp(e); break;
        case Event::Click: h->pointerClick(e); break;
        }
    }
    list.clear();
    receivers = std::move(list);
}

std::optional<Vec2> UISystem::centreOf(const SceneObject& element, std::string& why) {
    Canvas* root = rootCanvasOf(element);
    if (!root) {
        why = "it is not under a canvas";
        return std::nullopt;
    }
    // A disabled canvas at any level hides the element, so the whole chain is checked, not just
    // the root.
    for (const SceneObject* o = &element; o; o = o->parent()) {
        if (auto* c = o->getComponent<Canvas>(); c && !c->enabled()) {
            why = "its canvas " + o->path() + " is disabled";
            return std::nullopt;
        }
    }
    auto* rect = element.getComponent<UIRect>();
    if (!rect && &element != &root->object()) {
        why = "it has no UIRect";
        return std::nullopt;
    }
    return (rect ? rect->screenRect() : layoutRect(element)).centre();
}

SceneObject* UISystem::elementAt(Vec2 point) {
    UIHit hit = hitTest(point);
    // An element that catches touches without a control above it is still reported, as itself.
    return hit.control ? hit.control : hit.element;
}

}  // namespace iw
