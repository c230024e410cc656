#include "engine/platform/device_input.h"

#include "engine/core/assert.h"

#include <algorithm>
#include <string_view>

namespace iw {

namespace {

constexpr KeyAxis axisTable[] = {
    {"Horizontal", {"Left", "A"}, {"Right", "D"}},
    {"Vertical", {"Down", "S"}, {"Up", "W"}},
};

constexpr KeyButton buttonTable[] = {
    {"Fire1", {"Space", "LeftControl"}},
    {"Fire2", {"E", "LeftAlt"}},
    {"Fire3", {"LeftShift", "Q"}},
    {"Shoot", {"F", "RightControl"}},
    {"Jump", {"C", "Return"}},
};

int keyIndex(const char* name) {
    if (!name || !*name) return -1;
    const auto& names = Input::keyNames();
    auto it = std::find(names.begin(), names.end(), std::string_view(name));
    IW_ASSERT(it != names.end(), "binding names a key the input service does not know");
    return int(it - names.begin());
}

std::array<int, 2> keyIndices(const std::array<const char*, 2>& keys) {
    return {keyIndex(keys[0]), keyIndex(keys[1])};
}

}  // namespace

std::span<const KeyAxis> keyAxes() { return axisTable; }
std::span<const KeyButton> keyButtons() { return buttonTable; }

DeviceInput::DeviceInput() : held(Input::keyNames().size(), 0) {
    queue.reserve(256);
    for (const auto& a : axisTable)
        axes.push_back({a.axis, keyIndices(a.negative), keyIndices(a.positive)});
    for (const auto& b : buttonTable)
        buttons.push_back({b.button, {-1, -1}, keyIndices(b.keys)});
}

void DeviceInput::poll(Input& input) {
    lookMotion = Vec2(0);
    for (const DeviceEvent& e : queue) apply(input, e);
    queue.clear();
    writeAxes(input);
    writeButtons(input);
    writeMouseLook(input);
}

void DeviceInput::apply(Input& input, const DeviceEvent& e) {
    switch (e.kind) {
    case DeviceEventKind::KeyDown:
    case DeviceEventKind::KeyUp: {
        if (e.key < 0 || size_t(e.key) >= held.size()) return;
        bool down = e.kind == DeviceEventKind::KeyDown;
        if (bool(held[size_t(e.key)]) == down) return;  // a key repeat, or a lost press
        held[size_t(e.key)] = down;
        input.setKey(Input::keyNames()[size_t(e.key)], down);
        return;
    }
    case DeviceEventKind::MouseMove:
        input.setMousePosition(e.position);
        if (rightHeld) lookMotion += e.motion;
        return;
    case DeviceEventKind::MouseDown:
    case DeviceEventKind::MouseUp: {
        if (e.button < 0 || e.button >= Input::mouseButtons) return;
        bool down = e.kind == DeviceEventKind::MouseDown;
        input.setMousePosition(e.position);
        input.setMouseButton(e.button, down);
        if (e.button == 1) rightHeld = down;
        return;
    }
    case DeviceEventKind::FingerDown:
        fingerDown(input, e);
        return;
    case DeviceEventKind::FingerMove:
        if (Finger* f = findFinger(e.finger)) input.touchMove(f->id, e.position);
        return;
    case DeviceEventKind::FingerUp:
        if (Finger* f = findFinger(e.finger)) {
            input.touchUp(f->id);
            f->down = false;
        }
        return;
    case DeviceEventKind::FocusLost:
        releaseAll(input);
        input.setFocus(false);
        return;
    case DeviceEventKind::FocusGained:
        input.setFocus(true);
        return;
    }
}

void DeviceInput::fingerDown(Input& input, const DeviceEvent& e) {
    if (findFinger(e.finger)) return;
    auto slot = std::find_if(fingers.begin(), fingers.end(), [](const Finger& f) { return !f.down; });
    if (slot == fingers.end()) return;  // more fingers than a phone tracks
    // The lowest id the input has no touch under, not even one lifted in this frame: that
    // touch keeps its id until its end has been seen.
    int id = 0;
    while (input.touch(id)) ++id;
    *slot = {true, e.finger, id};
    input.touchDown(id, e.position);
}

DeviceInput::Finger* DeviceInput::findFinger(int64_t device) {
    for (auto& f : fingers)
        if (f.down && f.device == device) return &f;
    return nullptr;
}

// Keys and buttons held when the window loses the keyboard would otherwise never come up.
void DeviceInput::releaseAll(Input& input) {
    for (size_t k = 0; k < held.size(); ++k) {
        if (!held[k]) continue;
        held[k] = 0;
        input.setKey(Input::keyNames()[k], false);
    }
    for (int b = 0; b < Input::mouseButtons; ++b)
        if (input.mouseButton(b)) input.setMouseButton(b, false);
    rightHeld = false;
    for (auto& f : fingers) {
        if (f.down) input.touchUp(f.id);
        f.down = false;
    }
}

bool DeviceInput::anyHeld(const std::array<int, 2>& keys) const {
    return std::any_of(keys.begin(), keys.end(), [&](int k) { return k >= 0 && held[size_t(k)]; });
}

// An axis is written every frame while one of its keys is held and set back to 0 once when
// they are all released, so the keyboard does not hold the on-screen stick at 0.
void DeviceInput::writeAxes(Input& input) {
    for (Binding& a : axes) {
        bool neg = anyHeld(a.negative), pos = anyHeld(a.positive);
        bool now = neg || pos;
        if (now || a.wasHeld) input.setAxis(a.name, float(pos) - float(neg));
        a.wasHeld = now;
    }
}

// Buttons are written only when the keys change, as the on-screen buttons do.
void DeviceInput::writeButtons(Input& input) {
    for (Binding& b : buttons) {
        bool now = anyHeld(b.positive);
        if (now != b.wasHeld) input.setButton(b.name, now);
        b.wasHeld = now;
    }
}

void DeviceInput::writeMouseLook(Input& input) {
    if (!rightHeld && !wasLooking) return;
    Vec2 v = rightHeld ? lookMotion * mouseLookPerPixel : Vec2(0);
    input.setAxis("Mouse X", v.x);
    input.setAxis("Mouse Y", v.y);
    wasLooking = rightHeld;
}

}  // namespace iw
