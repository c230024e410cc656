// The machine's keyboard, mouse and touch screen as an input source: the window collects
// their events, and once a frame they become the input service's keys, virtual axes and
// buttons, mouse and touches. The UI routes the left mouse button and the touches to the
// on-screen controls itself.
#pragma once

#include "engine/core/math.h"
#include "engine/input/input.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace iw {

enum class DeviceEventKind { KeyDown, KeyUp, MouseMove, MouseDown, MouseUp, FingerDown,
                             FingerMove, FingerUp, FocusLost, FocusGained };

struct DeviceEvent {
    DeviceEventKind kind = DeviceEventKind::KeyDown;
    int key = -1;          // index into Input::keyNames()
    int button = 0;        // mouse button: 0 left, 1 right, 2 middle
    int64_t finger = 0;    // the device's own finger id
    Vec2 position{0};      // screen pixels, origin at the bottom left, y up
    Vec2 motion{0};        // mouse movement in pixels, y up
};

// A virtual axis driven by keys: -1 while a negative key is held, +1 for a positive one, 0
// when both or neither. Each side has one or two keys ("" for none).
struct KeyAxis {
    const char* axis;
    std::array<const char*, 2> negative;
    std::array<const char*, 2> positive;
};

// A virtual button held while any of its keys is held.
struct KeyButton {
    const char* button;
    std::array<const char*, 2> keys;
};

std::span<const KeyAxis> keyAxes();
std::span<const KeyButton> keyButtons();

class DeviceInput : public InputSource {
public:
    // "Mouse X"/"Mouse Y" per pixel of mouse movement in a frame, while the right button is
    // held: ten pixels a frame is a full turn, like a finger on the drag pad.
    static constexpr float mouseLookPerPixel = 0.1f;
    static constexpr int maxFingers = 10;

    DeviceInput();

    void push(const DeviceEvent& e) { queue.push_back(e); }
    void poll(Input& input) override;

private:
    struct Binding {
        const char* name;
        std::array<int, 2> negative;  // key indices, -1 for none
        std::array<int, 2> positive;
        bool wasHeld = false;
    };
    struct Finger {
        bool down = false;
        int64_t device = 0;
        int id = 0;  // the touch id the input service knows it by
    };

    void apply(Input& input, const DeviceEvent& e);
    void releaseAll(Input& input);
    void writeAxes(Input& input);
    void writeButtons(Input& input);
    void writeMouseLook(Input& input);
    bool anyHeld(const std::array<int, 2>& keys) const;
    Finger* findFinger(int64_t device);
    void fingerDown(Input& input, const DeviceEvent& e);

    std::vector<DeviceEvent> queue;
    std::vector<uint8_t> held;  // per key index
    std::vector<Binding> axes;
    std::vector<Binding> buttons;
    std::array<Finger, maxFingers> fingers{};
    bool rightHeld = false;
    bool wasLooking = false;
    Vec2 lookMotion{0};
};

}  // namespace iw
