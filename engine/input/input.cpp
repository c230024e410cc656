/*
 * Keeps the player's input for one frame and turns raw writes into held states with down and up
 * edges. Once a frame readInput clears the last frame's edges and ages the touches, lets the
 * sources write through the set and touch methods, then calls the listeners with the finished
 * state. Writers compare the new state with the stored one, so the order of calls within a frame
 * matters. Readers look up by name or id and change nothing; a button, key or axis that was never
 * written reads as released or 0.
 */
#include "engine/input/input.h"

#include "engine/core/assert.h"
#include "engine/core/world.h"

#include <algorithm>

namespace iw {

namespace {

// Names compare exactly, so "T" is a key and "t" is not.
std::vector<std::string> makeKeyNames() {
    std::vector<std::string> names;
    for (char c = 'A'; c <= 'Z'; ++c) names.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c) names.emplace_back(1, c);
    for (int f = 1; f <= 12; ++f) names.push_back("F" + std::to_string(f));
    for (const char* n : {"Escape", "Space", "Return", "Tab", "Backspace", "Delete", "Insert",
                          "Home", "End", "PageUp", "PageDown", "Left", "Right", "Up", "Down",
                          "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt",
                          "RightAlt"})
        names.emplace_back(n);
    return names;
}

}  // namespace

const std::vector<std::string>& Input::keyNames() {
    static const std::vector<std::string> names = makeKeyNames();
    return names;
}

bool Input::isKeyName(std::string_view name) {
    const auto& names = keyNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

float Input::axis(std::string_view name) const {
    auto it = axes.find(name);
    return it == axes.end() ? 0.0f : it->second;
}

// Returns a copy and adds no entry for a name that was never written.
ButtonState Input::lookup(const States& states, std::string_view name) {
    auto it = states.find(name);
    return it == states.end() ? ButtonState{} : it->second;
}

ButtonState Input::buttonState(std::string_view name) const { return lookup(buttons, name); }

ButtonState Input::keyState(std::string_view name) const {
    IW_ASSERT(isKeyName(name), "unknown key name");
    return lookup(keys, name);
}

const Touch* Input::touch(int id) const {
    for (const auto& t : touchList)
        if (t.id == id) return &t;
    return nullptr;
}

Touch* Input::findTouch(int id) {
    for (auto& t : touchList)
        if (t.id == id) return &t;
    return nullptr;
}

bool Input::anyTouchBegan() const {
    return std::any_of(touchList.begin(), touchList.end(),
                       [](const Touch& t) { return t.phase == TouchPhase::Began; });
}

const ButtonState& Input::mouseState(int b) const {
    IW_ASSERT(b >= 0 && b < mouseButtons, "mouse button out of range");
    return mouseStates[b];
}

// Only a change of the held state sets an edge, so writing the same state again does nothing.
// Edges add up until clearEdges: a released button written true then false ends with down and up
// both set and held false.
void Input::press(ButtonState& s, bool held) {
    if (held && !s.held) s.down = true;
    if (!held && s.held) s.up = true;
    s.held = held;
}

void Input::setAxis(std::string_view name, float value) {
    float v = std::clamp(value, -1.0f, 1.0f);
    auto it = axes.find(name);
    if (it == axes.end()) {
        axes.emplace(std::string(name), v);
    } else {
        it->second = v;
    }
}

void Input::setButton(std::string_view name, bool held) {
    auto it = buttons.find(name);
    // The string for the map key is made only at the first write of a name; later writes search
    // with the view itself.
    if (it == buttons.end()) it = buttons.emplace(std::string(name), ButtonState{}).first;
    press(it->second, held);
}

void Input::setKey(std::string_view name, bool held) {
    IW_ASSERT(isKeyName(name), "unknown key name");
    auto it = keys.find(name);
    if (it == keys.end()) it = keys.emplace(std::string(name), ButtonState{}).first;
    press(it->second, held);
}

void Input::setMouseButton(int b, bool held) {
    IW_ASSERT(b >= 0 && b < mouseButtons, "mouse button out of range");
    press(mouseStates[b], held);
}

// A touch lifted in the frame it began is still in the list as Began, but its id waits in
// endingNextFrame. It counts as lifted here, so a second touchUp is refused and touchDown may
// reuse the id.
bool Input::touchIsDown(int id) const {
    const Touch* t = touch(id);
    if (!t || t->phase == TouchPhase::Ended) return false;
    return std::find(endingNextFrame.begin(), endingNextFrame.end(), id) == endingNextFrame.end();
}

void Input::touchDown(int id, Vec2 at) {
    IW_ASSERT(!touchIsDown(id), "touch id is already down");
    // A touch that ended this frame gives way to the new one with its id, and so does its
    // pending end: the new touch is down until it is lifted.
    std::erase_if(touchList, [id](const Touch& t) { return t.id == id; });
    // If the old id stayed here, the next clearEdges would end the new touch.
    std::erase(endingNextFrame, id);
    touchList.push_back({id, TouchPhase::Began, at, Vec2(0)});
}

void Input::touchMove(int id, Vec2 at) {
    IW_ASSERT(touchIsDown(id), "moving a touch that is not down");
    Touch& t = *findTouch(id);
    // In its first frame a touch keeps the phase Began and a delta of 0; a move only shifts where
    // it starts.
    if (t.phase != TouchPhase::Began) {
        // Several moves in one frame add up: from x 10 to 15 and then to 18 gives a delta of 8.
        t.delta += at - t.position;
        if (t.delta != Vec2(0)) t.phase = TouchPhase::Moved;
    }
    t.position = at;
}

void Input::touchUp(int id) {
    IW_ASSERT(touchIsDown(id), "lifting a touch that is not down");
    Touch& t = *findTouch(id);
    if (t.phase == TouchPhase::Began) {
        endingNextFrame.push_back(id);
    } else {
        t.phase = TouchPhase::Ended;
    }
}

// Ages each touch by one frame. Touches already Ended are erased before the pending ends are
// marked; the other way round, a touch marked here would vanish before game code saw it end.
void Input::clearEdges() {
    for (auto* states : {&buttons, &keys})
        for (auto& [name, s] : *states) s.down = s.up = false;
    for (auto& s : mouseStates) s.down = s.up = false;
    focus.down = focus.up = false;
    std::erase_if(touchList, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    for (auto& t : touchList) {
        t.delta = Vec2(0);
        bool ending = std::find(endingNextFrame.begin(), endingNextFrame.end(), t.id) !=
                      endingNextFrame.end();
        t.phase = ending ? TouchPhase::Ended : TouchPhase::Stationary;
    }
    endingNextFrame.clear();
}

// The returned reference stays good while other sources are added, since the list holds pointers
// and the source itself does not move.
InputSource& Input::addSource(std::unique_ptr<InputSource> source) {
    IW_ASSERT(source, "adding an empty input source");
    sources.push_back(std::move(source));
    return *sources.back();
}

// Finds the source by address and destroys it. It must not be called from a source's poll, because
// readInput is walking this list then.
void Input::removeSource(const InputSource& source) {
    std::erase_if(sources, [&](const auto& s) { return s.get() == &source; });
}

void Input::readInput() {
    // Must come before the polls, or it would wipe the edges the sources are about to write.
    clearEdges();
    for (auto& s : sources) s->poll(*this);
    // A listener's reaction (a button's call) may add services: walk the listeners found
    // beforehand.
    listeners.clear();
    for (Service* s : world().services())
        if (auto* l = dynamic_cast<InputListener*>(s)) listeners.push_back(l);
    for (InputListener* l : listeners) l->inputRead(*this);
}

}  // namespace iw
