// An input source that plays a script of timed events from a text file, for headless runs and
// tests: axes, buttons, keys, the mouse, touches, drags and clicks on UI elements by path.
//
// The format: one event per line, "<seconds> <action> <arguments>".
// - Seconds count unscaled time since the run began, so a paused game (time scale 0) does not
//   hold the script up. An event runs in the first frame that reaches its time; times never go
//   back, and events of one time run in file order.
// - Words are separated by blanks. A word with blanks is written in double quotes ("Mouse X",
//   "Canvas/Play Button"), with \" and \\ inside quotes. '#' outside quotes starts a comment.
// - Positions are screen pixels, origin at the bottom left, y up.
//
//   T axis NAME VALUE           set a virtual axis (VALUE in -1..1); it keeps that value
//   T button NAME down|up|tap   hold, release, or press for one frame a virtual button
//   T key NAME down|up|tap      the same for a key, named as in Input::keyNames ("T", "Escape")
//   T mouse move X Y            move the mouse
//   T mouse B down|up|tap       mouse button B (0 left, 1 right, 2 middle)
//   T touch ID down X Y         put finger ID (0 to 999) down at a point
//   T touch ID move X Y         move it
//   T touch ID up               lift it
//   T tap X Y                   a finger down at a point, lifted in the next frame
//   T drag X1 Y1 X2 Y2 SECONDS  a finger moving from one point to another at even speed over
//                               SECONDS, lifted in the frame after it arrives
//   T click PATH                a tap at the centre of the UI element at PATH (from the scene
//                               root), routed like a finger: it reaches what is topmost there
//
// Example:
//   0.5  click "Canvas/Instruction Panel/OK"
//   1    axis Vertical 1
//   1    button Fire2 tap
//   4    key T tap
//
// A file with mistakes is refused as a whole, with one line per mistake naming the file, the
// line and what is wrong. Problems only a running game shows (a click on a missing or inactive
// element) are logged the same way when the event runs; a click whose point reaches another
// element is logged and still taps there.
#pragma once

#include "engine/core/math.h"
#include "engine/input/input.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace iw {

class SceneObject;

enum class ScriptAction { Axis, Button, Key, MouseMove, MouseButton, TouchDown, TouchMove,
                          TouchUp, Tap, Drag, Click };
enum class ScriptPress { Down, Up, Tap };

struct ScriptEvent {
    double at = 0;  // seconds of unscaled time
    int line = 0;
    ScriptAction action = ScriptAction::Axis;
    std::string name;  // axis, button or key name; the element path of a click
    float value = 0;   // axis value
    ScriptPress press = ScriptPress::Down;
    int id = 0;        // touch id or mouse button
    Vec2 from{0};      // the point of touches and taps, the start of a drag
    Vec2 to{0};        // the end of a drag
    double seconds = 0;  // length of a drag
};

struct InputScript {
    std::string file;
    std::vector<ScriptEvent> events;
};

struct InputScriptResult {
    std::optional<InputScript> script;  // no value when there are errors
    std::vector<std::string> errors;    // "file:line: what is wrong"
};

InputScriptResult parseInputScript(std::string_view text, std::string file);
// Only a regular file of at most maxInputScriptBytes is read.
constexpr uintmax_t maxInputScriptBytes = 16 * 1024 * 1024;
InputScriptResult loadInputScript(const std::filesystem::path& path);

// Where UI elements sit on the screen, for clicks by path; the UI service provides it.
class ScreenLocator {
public:
    virtual ~ScreenLocator() = default;
    // The element's centre in pixels, or no value with the reason in `why`.
    virtual std::optional<Vec2> centreOf(const SceneObject& element, std::string& why) = 0;
    // The element that a press at the point reaches, or none.
    virtual SceneObject* elementAt(Vec2 point) = 0;
};

class ScriptedInput : public InputSource {
public:
    static constexpr int firstOwnTouchId = 1000;  // taps, drags and clicks

    explicit ScriptedInput(InputScript script);
    void poll(Input& input) override;
    // Every event has run and nothing is held back for a later frame.
    bool finished() const;
    const std::string& file() const { return script.file; }

private:
    enum class HeldKind { Button, Key, Mouse, Touch };
    struct Release {
        HeldKind kind;
        std::string name;
        int id = 0;
    };
    struct Drag {
        int id;
        Vec2 from, to;
        double start, seconds;
    };

    void run(Input& input, const ScriptEvent& e);
    void runPress(Input& input, const ScriptEvent& e, HeldKind kind);
    void click(Input& input, const ScriptEvent& e);
    void advanceDrags(Input& input, double now);
    void release(Input& input, const Release& r);
    void fail(Input& input, const ScriptEvent& e, const std::string& what) const;

    InputScript script;
    size_t next = 0;
    int nextOwnId = firstOwnTouchId;
    std::vector<Release> releases;  // lifted at the next poll
    std::vector<Drag> drags;
};

}  // namespace iw
