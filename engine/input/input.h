// The player's input as game code reads it: virtual axes and buttons, keys by name, touches,
// the mouse and the back key. Sources (a device, a script) and on-screen controls write it.
#pragma once

#include "engine/core/math.h"
#include "engine/core/service.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace iw {

class Input;

enum class TouchPhase { Began, Moved, Stationary, Ended };

// Screen positions are in pixels with the origin at the bottom left and y going up.
struct Touch {
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0};
    Vec2 delta{0};  // movement since the last frame
};

struct ButtonState {
    bool held = false;
    bool down = false;  // went down in this frame
    bool up = false;    // went up in this frame
};

// Writes raw input once a frame, when the input service reads its sources.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void poll(Input& input) = 0;
};

// A service that acts on this frame's input as soon as every source has written it (the UI's
// pointer routing, a video that a touch cancels). The input service calls each, in service
// order, at the end of its read.
class InputListener {
public:
    virtual ~InputListener() = default;
    virtual void inputRead(Input& input) = 0;
};

// Rules:
// - Axes are in [-1, 1] (writes are clamped) and keep their value until written again; an
//   axis never written reads 0.
// - Buttons, keys and mouse buttons are held until released. "Down" and "up" last exactly one
//   frame: they are cleared when the frame's input is read, before the sources write. A press
//   and a release in one frame give down and up in that frame and leave the button released.
// - A touch is Began in the frame it starts, Moved in frames it moved (delta = movement since
//   the last frame), Stationary otherwise, and Ended in the frame it was lifted; it is gone in
//   the frame after. A touch lifted in the frame it began ends in the next frame, so every
//   touch is seen down for at least one frame.
// - The back key of a phone is the key "Escape".
// - Keys are named as in keyNames(); asking for another name is a programming error.
class Input : public Service {
public:
    static constexpr std::string_view backKey = "Escape";
    static constexpr int mouseButtons = 3;  // 0 left, 1 right, 2 middle

    float axis(std::string_view name) const;
    bool button(std::string_view name) const { return buttonState(name).held; }
    bool buttonDown(std::string_view name) const { return buttonState(name).down; }
    bool buttonUp(std::string_view name) const { return buttonState(name).up; }
    ButtonState buttonState(std::string_view name) const;

    bool key(std::string_view name) const { return keyState(name).held; }
    bool keyDown(std::string_view name) const { return keyState(name).down; }
    bool keyUp(std::string_view name) const { return keyState(name).up; }
    ButtonState keyState(std::string_view name) const;
    bool back() const { return key(backKey); }
    bool backDown() const { return keyDown(backKey); }

    const std::vector<Touch>& touches() const { return touchList; }
    const Touch* touch(int id) const;
    bool anyTouchBegan() const;

    // The window's focus: lost when the player switches to another window or minimises this
    // one, gained when it comes back. Game code pauses in the frame focusLost() is true.
    // Focus lost and regained within one frame gives both edges and leaves the focus held; a
    // headless run always has it.
    bool hasFocus() const { return focus.held; }
    bool focusLost() const { return focus.up; }
    bool focusGained() const { return focus.down; }

    // While something covers the whole screen (a full-screen video), the UI under it takes
    // no presses; touches, keys and the mouse still read as usual.
    bool screenCovered() const { return covered; }
    void setScreenCovered(bool on) { covered = on; }

    Vec2 mousePosition() const { return mouse; }
    bool mouseButton(int b) const { return mouseState(b).held; }
    bool mouseButtonDown(int b) const { return mouseState(b).down; }
    bool mouseButtonUp(int b) const { return mouseState(b).up; }

    // Writers: sources during the read, on-screen controls when the UI routes pointers.
    void setAxis(std::string_view name, float value);
    void setButton(std::string_view name, bool held);
    void setKey(std::string_view name, bool held);
    void touchDown(int id, Vec2 at);  // the id must not be down already
    void touchMove(int id, Vec2 at);  // the id must be down
    void touchUp(int id);             // the id must be down
    bool touchIsDown(int id) const;
    void setMousePosition(Vec2 at) { mouse = at; }
    void setFocus(bool focused) { press(focus, focused); }
    void setMouseButton(int b, bool held);

    // Sources are polled in the order they were added.
    InputSource& addSource(std::unique_ptr<InputSource> source);
    void removeSource(const InputSource& source);
    template <class T>
    T* findSource() const;

    static const std::vector<std::string>& keyNames();
    static bool isKeyName(std::string_view name);

    void readInput() override;

private:
    using States = std::map<std::string, ButtonState, std::less<>>;

    static void press(ButtonState& s, bool held);
    static ButtonState lookup(const States& states, std::string_view name);
    const ButtonState& mouseState(int b) const;
    void clearEdges();
    Touch* findTouch(int id);

    std::map<std::string, float, std::less<>> axes;
    States buttons;
    States keys;
    std::vector<Touch> touchList;
    std::vector<int> endingNextFrame;  // lifted in the frame they began
    std::array<ButtonState, mouseButtons> mouseStates{};
    Vec2 mouse{0};
    ButtonState focus{true, false, false};
    bool covered = false;
    std::vector<std::unique_ptr<InputSource>> sources;
    std::vector<InputListener*> listeners;  // scratch of readInput, kept for its memory
};

template <class T>
T* Input::findSource() const {
    for (auto& s : sources)
        if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
}

}  // namespace iw
