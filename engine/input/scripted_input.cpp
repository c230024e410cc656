/*
 * Turns the text of an input script into timed events and plays them into the input service.
 * Parsing works line by line and gathers every line's mistake; a script is handed over only if
 * there are none. Playback happens in poll, once a frame: it lets go of what the previous poll
 * left to release, moves the running drags, then runs the events that have become due. Taps, drags
 * and clicks end through the shared list of releases, so a press and its release fall in different
 * frames. Checks made while parsing keep many mistakes from reaching the input service's
 * assertions.
 */
#include "engine/input/scripted_input.h"

#include "engine/core/log.h"
#include "engine/core/parse.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace iw {

namespace {

// Highest id a touch line may name; readTouch refuses others.
constexpr int kMaxTouchId = 999;

// Splits one line into words: blanks separate, double quotes group, '#' ends the line.
bool splitWords(std::string_view line, std::vector<std::string>& words, std::string& error) {
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        // A carriage return counts as a blank, so lines ending in CR LF read like those ending in
        // LF alone.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            // Reached only outside quotes: a#b gives the word a and drops the rest, while "a#b" in
            // quotes stays whole.
            break;
        } else if (c == '"') {
            std::string word;
            for (++i;; ++i) {
                if (i >= line.size()) {
                    error = "a quoted word is not closed";
                    return false;
                }
                if (line[i] == '"') break;
                // A backslash escapes only a quote or another backslash; before other characters
                // it is kept as written.
                if (line[i] == '\\' && i + 1 < line.size() &&
                    (line[i + 1] == '"' || line[i + 1] == '\\'))
                    ++i;
                word += line[i];
            }
            ++i;
            // A quoted word is added even when it is empty; name() refuses it later with a clearer
            // message.
            words.push_back(std::move(word));
        } else {
            // The character at i is none of the stop characters, so the word has at least one
            // character and the loop moves on. A quote ends a bare word too: ab"cd" gives the two
            // words ab and cd.
            size_t end = line.find_first_of(" \t\r\"#", i);
            if (end == std::string_view::npos) end = line.size();
            words.emplace_back(line.substr(i, end - i));
            i = end;
        }
    }
    return true;
}

// A mistake in one line of a script, thrown while reading the line.
struct Mistake {
    std::string what;
};
// Being noreturn lets functions such as press() end in a mistake without returning a value.
[[noreturn]] void mistake(std::string what) { throw Mistake{std::move(what)}; }

// Reads the words of one line into an event.
class LineReader {
public:
    // The set of fingers belongs to the caller and outlives the reader, so touch lines can be
    // checked against earlier lines.
    LineReader(std::vector<std::string> words, std::set<int>& fingersDown)
        : words(std::move(words)), fingers(fingersDown) {}

    ScriptEvent read() {
        ScriptEvent e;
        e.at = number<double>(0, "a time in seconds");
        if (e.at < 0) mistake("the time must not be negative");
        const std::string& action = word(1, "an action");
        if (action == "axis") {
            readAxis(e);
        } else if (action == "button") {
            e.action = ScriptAction::Button;
            e.name = name(2, "a button name");
            e.press = press(3);
            expectCount(4);
        } else if (action == "key") {
            readKey(e);
        } else if (action == "mouse") {
            readMouse(e);
        } else if (action == "touch") {
            readTouch(e);
        } else if (action == "tap") {
            e.action = ScriptAction::Tap;
            e.from = point(2);
            expectCount(4);
        } else if (action == "drag") {
            readDrag(e);
        } else if (action == "click") {
            e.action = ScriptAction::Click;
            e.name = name(2, "the path of a UI element");
            expectCount(3);
        } else {
            mistake("unknown action \"" + action +
                "\" (axis, button, key, mouse, touch, tap, drag, click)");
        }
        return e;
    }

private:
    const std::string& word(size_t i, const char* what) const {
        if (i >= words.size())
            mistake(std::string("expected ") + what + " after \"" + words.back() + "\"");
        return words[i];
    }
    std::string name(size_t i, const char* what) const {
        const std::string& w = word(i, what);
        if (w.empty()) mistake(std::string("expected ") + what + ", found an empty word");
        return w;
    }
    template <class T>
    T number(size_t i, const char* what) const {
        const std::string& w = word(i, what);
        T v{};
        if (!parseNumber(w, v)) mistake(std::string("expected ") + what + ", found \"" + w + "\"");
        return v;
    }
    Vec2 point(size_t i) const {
        // Values in braces are read left to right, so a missing x is reported before a missing y.
        return {number<float>(i, "an x position in pixels"),
                number<float>(i + 1, "a y position in pixels")};
    }
    ScriptPress press(size_t i) const {
        const std::string& w = word(i, "down, up or tap");
        if (w == "down") return ScriptPress::Down;
        if (w == "up") return ScriptPress::Up;
        if (w == "tap") return ScriptPress::Tap;
        mistake("expected down, up or tap, found \"" + w + "\"");
    }
    // Catches only surplus words; missing ones were reported when they were read. The count
    // includes the time and the action, so 1 tap 10 20 has 4 words.
    void expectCount(size_t n) const {
        if (words.size() > n) mistake("unexpected \"" + words[n] + "\" at the end of the line");
    }

    void readAxis(ScriptEvent& e) const {
        e.action = ScriptAction::Axis;
        e.name = name(2, "an axis name");
        e.value = number<float>(3, "an axis value from -1 to 1");
        // Input::setAxis would quietly clamp such a value; in a script it is reported instead.
        if (e.value < -1 || e.value > 1)
            mistake("the axis value " + words[3] + " is outside -1 to 1");
        expectCount(4);
    }
    void readKey(ScriptEvent& e) const {
        e.action = ScriptAction::Key;
        e.name = name(2, "a key name");
        // Input::setKey asserts on an unknown name, so it is caught here, where the line can be
        // reported.
        if (!Input::isKeyName(e.name))
            mistake("unknown key \"" + e.name + "\" (names are as \"T\", \"Escape\", \"Space\")");
        e.press = press(3);
        expectCount(4);
    }
    void readMouse(ScriptEvent& e) const {
        if (word(2, "move or a mouse button") == "move") {
            e.action = ScriptAction::MouseMove;
            e.from = point(3);
            expectCount(5);
            return;
        }
        e.action = ScriptAction::MouseButton;
        e.id = number<int>(2, "move or a mouse button (0, 1 or 2)");
        if (e.id < 0 || e.id >= Input::mouseButtons)
            mistake("mouse button " + words[2] + " is not 0, 1 or 2");
        e.press = press(3);
        expectCount(4);
    }
    // Follows which fingers the script has put down, since Input asserts that an id is up before
    // touchDown and down before touchMove or touchUp.
    void readTouch(ScriptEvent& e) const {
        e.id = number<int>(2, "a touch id");
        if (e.id < 0 || e.id > kMaxTouchId) mistake("touch id " + words[2] + " is not 0 to 999");
        const std::string& what = word(3, "down, move or up");
        bool down = fingers.count(e.id) > 0;
        if (what == "down") {
            if (down) mistake("touch " + words[2] + " is already down");
            e.action = ScriptAction::TouchDown;
            e.from = point(4);
            expectCount(6);
            // Done after the words are checked, so a line with a bad position does not count as
            // putting the finger down.
            fingers.insert(e.id);
        } else if (what == "move" || what == "up") {
            if (!down) mistake("touch " + words[2] + " is not down");
            e.action = what == "move" ? ScriptAction::TouchMove : ScriptAction::TouchUp;
            if (what == "move") e.from = point(4);
            expectCount(what == "move" ? 6 : 4);
            if (what == "up") fingers.erase(e.id);
        } else {
            mistake("expected down, move or up, found \"" + what + "\"");
        }
    }
    void readDrag(ScriptEvent& e) const {
        e.action = ScriptAction::Drag;
        e.from = point(2);
        e.to = point(4);
        e.seconds = number<double>(6, "the length of the drag in seconds");
        // advanceDrags divides by this length.
        if (e.seconds <= 0) mistake("the length of a drag must be above 0 seconds");
        expectCount(7);
    }

    std::vector<std::string> words;
    std::set<int>& fingers;
};

std::string place(const std::string& file, int line) { return str(file, ":", line, ": "); }

}  // namespace

// Reads on after a mistake, so one run reports the faulty lines together. The script in the result
// is set only when there are no errors.
InputScriptResult parseInputScript(std::string_view text, std::string file) {
    InputScriptResult result;
    InputScript script;
    script.file = file;
    std::set<int> fingersDown;
    double last = 0;
    int lineNumber = 0;
    // Editors on some systems start a text file with a byte-order mark.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);) {
        // Blank and comment lines count too, so the numbers match those in a text editor.
        ++lineNumber;
        std::vector<std::string> words;
        std::string error;
        if (!splitWords(line, words, error)) {
            result.errors.push_back(place(file, lineNumber) + error);
            continue;
        }
        if (words.empty()) continue;
        try {
            ScriptEvent e = LineReader(std::move(words), fingersDown).read();
            e.line = lineNumber;
            // poll stops at the first event that is not due, so times must not go back. After 2.0
            // a line at 1.5 is refused; one at 1.9999995 is within the slack and passes, and last
            // stays 2.0.
            if (e.at + kTimeSlack < last)
                mistake(str("the time ", e.at, " goes back before ", last));
            last = std::max(last, e.at);
            script.events.push_back(std::move(e));
        } catch (const Mistake& m) {
            result.errors.push_back(place(file, lineNumber) + m.what);
        }
    }
    if (result.errors.empty()) result.script = std::move(script);
    return result;
}

namespace {

// A device or a pipe would be read for ever (/dev/zero) or block (a FIFO); a folder opens as
// a stream on Linux and reads as nothing.
std::string unfitScript(const std::filesystem::path& path) {
    // With an error code the file system calls report failure here instead of throwing.
    std::error_code ec;
    // Follows symbolic links, so a link to a regular file is accepted.
    auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) return "cannot read the input script";
    if (!std::filesystem::is_regular_file(status)) return "the input script is not a regular file";
    auto size = std::filesystem::file_size(path, ec);
    if (ec) return "cannot read the input script";
    if (size > maxInputScriptBytes)
        return str("the input script is larger than ", maxInputScriptBytes / (1024 * 1024),
                   " MiB");
    return "";
}

}  // namespace

InputScriptResult loadInputScript(const std::filesystem::path& path) {
    std::string unfit = unfitScript(path);
    std::ifstream in;
    if (unfit.empty()) {
        in.open(path, std::ios::binary);
        // The file may have gone or be unreadable even though the checks passed.
        if (!in) unfit = "cannot read the input script";
    }
    if (!unfit.empty()) {
        InputScriptResult result;
        // These errors concern the whole file and carry no line number.
        result.errors.push_back(path.string() + ": " + unfit);
        return result;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parseInputScript(text.str(), path.string());
}

ScriptedInput::ScriptedInput(InputScript s) : script(std::move(s)) {}

// Running the last event is not enough: a tap may still wait for its release, or a drag may still
// be moving.
bool ScriptedInput::finished() const {
    return next >= script.events.size() && releases.empty() && drags.empty();
}

// Uses unscaled time, so a script plays on while the game is paused at time scale 0. Releases come
// before new events: if a button is tapped in two frames running, the second frame first lets it
// go and then presses it, which gives a new down edge. Pressed while still held, it would give
// none.
void ScriptedInput::poll(Input& input) {
    double now = input.world().time().unscaledTime;
    // The list is emptied first because the steps below add to it, and what they add must wait for
    // the next poll: a tap run in frame 10 is released in frame 11.
    std::vector<Release> due = std::move(releases);
    releases.clear();
    for (const auto& r : due) release(input, r);
    advanceDrags(input, now);
    // Events whose time has passed all run in this poll, so a long frame may run several at once,
    // in script order.
    while (next < script.events.size() && script.events[next].at <= now + kTimeSlack)
        run(input, script.events[next++]);
}

void ScriptedInput::release(Input& input, const Release& r) {
    switch (r.kind) {
    case HeldKind::Button: input.setButton(r.name, false); break;
    case HeldKind::Key: input.setKey(r.name, false); break;
    case HeldKind::Mouse: input.setMouseButton(r.id, false); break;
    case HeldKind::Touch:
        // Another writer may have lifted the touch since, and touchUp asserts that it is down.
        if (input.touchIsDown(r.id)) input.touchUp(r.id);
        break;
    }
}

void ScriptedInput::advanceDrags(Input& input, double now) {
    // Moves each drag once and drops those that have arrived. A drag of 0.5 s that starts at 1.0
    // and goes from x 0 to x 100 is at x 50 at time 1.25.
    std::erase_if(drags, [&](const Drag& d) {
        double f = std::clamp((now - d.start) / d.seconds, 0.0, 1.0);
        // Summed frame times may fall just short of the end: at 1.4999999 the share would be
        // 0.9999998 and the drag would last a frame longer.
        if (now + kTimeSlack >= d.start + d.seconds) f = 1;
        input.touchMove(d.id, glm::mix(d.from, d.to, float(f)));
        if (f < 1) return false;
        // Lifted in the next poll, so the touch is seen at its end point before it ends.
        releases.push_back({HeldKind::Touch, "", d.id});
        return true;
    });
}

void ScriptedInput::run(Input& input, const ScriptEvent& e) {
    switch (e.action) {
    case ScriptAction::Axis: input.setAxis(e.name, e.value); break;
    case ScriptAction::Button: runPress(input, e, HeldKind::Button); break;
    case ScriptAction::Key: runPress(input, e, HeldKind::Key); break;
    case ScriptAction::MouseButton: runPress(input, e, HeldKind::Mouse); break;
    case ScriptAction::MouseMove: input.setMousePosition(e.from); break;
    case ScriptAction::TouchDown: input.touchDown(e.id, e.from); break;
    case ScriptAction::TouchMove: input.touchMove(e.id, e.from); break;
    case ScriptAction::TouchUp: input.touchUp(e.id); break;
    case ScriptAction::Tap:
        input.touchDown(nextOwnId, e.from);
        // Each tap, drag and click takes a fresh id, so one can start while another is still down.
        releases.push_back({HeldKind::Touch, "", nextOwnId++});
        break;
    case ScriptAction::Drag:
        input.touchDown(nextOwnId, e.from);
        // The drag counts from the event's own time, not from this poll, so a late frame does not
        // make it end later. It first moves in the next poll.
        drags.push_back({nextOwnId++, e.from, e.to, e.at, e.seconds});
        break;
    case ScriptAction::Click: click(input, e); break;
    }
}

void ScriptedInput::runPress(Input& input, const ScriptEvent& e, HeldKind kind) {
    // A tap starts like a press; the release queued below ends it in the next poll.
    bool held = e.press != ScriptPress::Up;
    switch (kind) {
    case HeldKind::Button: input.setButton(e.name, held); break;
    case HeldKind::Key: input.setKey(e.name, held); break;
    case HeldKind::Mouse: input.setMouseButton(e.id, held); break;
    case HeldKind::Touch: break;
    }
    if (e.press == ScriptPress::Tap) releases.push_back({kind, e.name, e.id});
}

// The element is looked up when the click is due, so the path must name an active object at that
// moment. A click that cannot be placed is logged and sends no touch.
void ScriptedInput::click(Input& input, const ScriptEvent& e) {
    World& world = input.world();
    SceneObject* element = world.scene().findPath(e.name, true);
    if (!element) return fail(input, e, "no object at this path");
    if (!element->activeInHierarchy()) return fail(input, e, "the object is not active");
    ScreenLocator* locator = nullptr;
    // Takes the first service, in service order, that can locate elements.
    for (Service* s : world.services())
        if (!locator) locator = dynamic_cast<ScreenLocator*>(s);
    if (!locator) return fail(input, e, "no UI service places elements on the screen");
    std::string why;
    std::optional<Vec2> centre = locator->centreOf(*element, why);
    if (!centre) return fail(input, e, why);
    // A press on a label reaches the button that holds it: the label's path is as good.
    SceneObject* reached = locator->elementAt(*centre);
    bool onTarget = false;
    // Climbs from the element through its parents. The click is on target if the element itself or
    // one of its ancestors is reached; if nothing is reached, no step matches.
    for (SceneObject* o = element; o && !onTarget; o = o->parent()) onTarget = o == reached;
    if (!onTarget) {
        std::string what = reached ? "reaches " + reached->path() : "reaches no element";
        // This case is logged without returning: the touch below is still sent to that point.
        fail(input, e, str("its centre (", centre->x, ", ", centre->y, ") ", what));
    }
    input.touchDown(nextOwnId, *centre);
    releases.push_back({HeldKind::Touch, "", nextOwnId++});
}

// Logs an error with the script's file and line, and the script goes on. The message looks like
// run.txt:12: click "Menu/Play": the object is not active.
void ScriptedInput::fail(Input& input, const ScriptEvent& e, const std::string& what) const {
    input.world().log().error(place(script.file, e.line) + "click \"" + e.name + "\": " + what);
}

}  // namespace iw
