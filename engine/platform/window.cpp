/*
 * Opens an SDL window with its OpenGL context and turns SDL's events into the engine's own.
 * Pumping translates each waiting event and pushes it to the device input's queue, where it stays
 * until that input is polled. Positions depend on the picture's size and the pixels per point,
 * which are measured on opening and again whenever the window changes size. A request to quit only
 * sets a flag for the caller to read.
 */
#include "engine/platform/window.h"

#include "engine/input/input.h"
#include "engine/platform/device_input.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace iw {

namespace {

// The keys of Input::keyNames() by the SDL scancode of the key in their place on the keyboard,
// so that WASD are where they are on any layout.
void mapScancodes(std::array<int, 512>& out) {
    // Whatever is not mapped below stays at -1, which makes the translation ignore that key.
    out.fill(-1);
    const auto& names = Input::keyNames();
    auto put = [&](SDL_Scancode code, std::string_view name) {
        auto it = std::find(names.begin(), names.end(), name);
        // A name the input service does not list is skipped, so the table never holds an index
        // outside its names.
        if (it != names.end() && size_t(code) < out.size()) out[size_t(code)] = int(it - names.begin());
    };
    // SDL numbers the letters in a row, and likewise 1 to 9 and F1 to F12. Zero comes after 9
    // there, so it has a line of its own.
    for (int i = 0; i < 26; ++i) put(SDL_Scancode(SDL_SCANCODE_A + i), std::string(1, char('A' + i)));
    for (int i = 0; i < 9; ++i) put(SDL_Scancode(SDL_SCANCODE_1 + i), std::string(1, char('1' + i)));
    put(SDL_SCANCODE_0, "0");
    for (int i = 0; i < 12; ++i) put(SDL_Scancode(SDL_SCANCODE_F1 + i), "F" + std::to_string(i + 1));
    const std::pair<SDL_Scancode, const char*> named[] = {
        {SDL_SCANCODE_ESCAPE, "Escape"},     {SDL_SCANCODE_AC_BACK, "Escape"},
        {SDL_SCANCODE_SPACE, "Space"},       {SDL_SCANCODE_RETURN, "Return"},
        {SDL_SCANCODE_KP_ENTER, "Return"},   {SDL_SCANCODE_TAB, "Tab"},
        {SDL_SCANCODE_BACKSPACE, "Backspace"}, {SDL_SCANCODE_DELETE, "Delete"},
        {SDL_SCANCODE_INSERT, "Insert"},     {SDL_SCANCODE_HOME, "Home"},
        {SDL_SCANCODE_END, "End"},           {SDL_SCANCODE_PAGEUP, "PageUp"},
        {SDL_SCANCODE_PAGEDOWN, "PageDown"}, {SDL_SCANCODE_LEFT, "Left"},
        {SDL_SCANCODE_RIGHT, "Right"},       {SDL_SCANCODE_UP, "Up"},
        {SDL_SCANCODE_DOWN, "Down"},         {SDL_SCANCODE_LSHIFT, "LeftShift"},
        {SDL_SCANCODE_RSHIFT, "RightShift"}, {SDL_SCANCODE_LCTRL, "LeftControl"},
        {SDL_SCANCODE_RCTRL, "RightControl"}, {SDL_SCANCODE_LALT, "LeftAlt"},
        {SDL_SCANCODE_RALT, "RightAlt"},
    };
    // Several scancodes may lead to one name: both Enter keys become Return, and the Back key of a
    // device becomes Escape.
    for (auto [code, name] : named) put(code, name);
}

// The numbers are those of DeviceEvent::button, which differ from SDL's order. Other buttons, such
// as the side ones, give -1 and are dropped.
int mouseButtonOf(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
    }
}

}  // namespace

// Sets up SDL, the window and the context in that order, since each needs the one before. On
// failure the reason is written to `why` before anything is torn down, while SDL still has its
// error text.
std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string& why) {
    // Fingers are fingers: no mouse events made up from them.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The other direction is off too, so a mouse click does not also arrive as a finger.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        why = std::string("no display to open a window on (") + SDL_GetError() + ")";
        return nullptr;
    }
    // Without a display SDL falls back to drawing off screen; that is only wanted when asked.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (std::string_view(SDL_GetCurrentVideoDriver()) == "offscreen" &&
        !(asked && std::string_view(asked).find("offscreen") != std::string_view::npos)) {
        // No Window exists yet whose destructor would do this, so the subsystems are shut down by
        // hand.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        why = "no display to open a window on";
        return nullptr;
    }
    // From here on every early return destroys this object, and its destructor releases whatever
    // has been made so far.
    std::unique_ptr<Window> w(new Window());
    w->gles = options.gles;
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        options.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    // Gives version 3.0 for ES and 3.3 for the core profile.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, options.gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 options.width, options.height, flags);
    if (!w->window) {
        why = std::string("cannot open a window (") + SDL_GetError() + ")";
        return nullptr;
    }
    w->context = SDL_GL_CreateContext(w->window);
    if (!w->context) {
        why = std::string("no OpenGL ") + (options.gles ? "ES 3.0" : "3.3 core") + " context (" +
              SDL_GetError() + ")";
        return nullptr;
    }
    // Vertical sync where there is one (a virtual display has none).
    w->syncedSwap = SDL_GL_SetSwapInterval(1) == 0;
    SDL_DisplayMode mode;
    // If the mode cannot be read, the rate stays 0, meaning unknown.
    if (SDL_GetWindowDisplayMode(w->window, &mode) == 0) w->refresh = mode.refresh_rate;
    mapScancodes(w->keyOfScancode);
    // The first mouse or finger event already needs the size, and no resize event need come before
    // it.
    w->refreshSize();
    return w;
}

// Undoes the opening in reverse. The context and the window may be null when opening stopped
// halfway.
Window::~Window() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

const char* Window::videoDriver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "?";
}

void Window::refreshSize() {
    int points = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &pixelsWide, &pixelsHigh);
    SDL_GetWindowSize(window, &points, &h);
    // A window 1280 points wide with a picture 2560 pixels wide gives 2. A width of 0 falls back
    // to 1 instead of dividing by zero.
    pixelsPerPoint = points > 0 ? float(pixelsWide) / float(points) : 1.0f;
}

void Window::swap() { SDL_GL_SwapWindow(window); }

// Turns window points with y down into pixels with y up: at 2 pixels per point and a height of
// 1440, the point (100, 50) becomes (200, 1340). The kind is left at its default, so the caller
// must set it.
DeviceEvent Window::mouseEvent(int x, int y) const {
    DeviceEvent d;
    d.position = {float(x) * pixelsPerPoint, float(pixelsHigh) - float(y) * pixelsPerPoint};
    return d;
}

void Window::pumpEvents(DeviceInput& input) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) translate(e, input);
}

// A minimised window has lost the player's attention even where the system keeps its keyboard
// focus; it has it again once restored and focused.
void Window::focusEvent(uint8_t event, DeviceInput& input) {
    switch (event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        // Losing focus, minimising and hiding can come together, and each pushes its own event, so
        // the receiver may see several in a row.
        input.push({DeviceEventKind::FocusLost});
        return;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_RESTORED:
        // Focus gained while still minimised is not passed on; the restore that follows reports
        // it.
        if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED)) input.push({DeviceEventKind::FocusGained});
        return;
    default:
        return;
    }
}

void Window::translate(const SDL_Event& e, DeviceInput& input) {
    switch (e.type) {
    case SDL_QUIT:
        closing = true;
        return;
    case SDL_WINDOWEVENT:
        // The size is refreshed before later events in the queue are translated, so their
        // positions use the new one.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) refreshSize();
        focusEvent(e.window.event, input);
        return;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // A held key sends repeated key-down events from the system; only the real press and
        // release go on.
        if (e.key.repeat) return;
        size_t code = size_t(e.key.keysym.scancode);
        // The bounds check must come first, as the scancode is used as an index right after it.
        if (code >= keyOfScancode.size() || keyOfScancode[code] < 0) return;
        DeviceEvent d;
        d.kind = e.type == SDL_KEYDOWN ? DeviceEventKind::KeyDown : DeviceEventKind::KeyUp;
        d.key = keyOfScancode[code];
        input.push(d);
        return;
    }
    case SDL_MOUSEMOTION: {
        if (e.motion.which == SDL_TOUCH_MOUSEID) return;
        DeviceEvent d = mouseEvent(e.motion.x, e.motion.y);
        d.kind = DeviceEventKind::MouseMove;
        // Movement is scaled like the position, but only its sign is flipped, because a difference
        // has no origin to move.
        d.motion = {float(e.motion.xrel) * pixelsPerPoint, -float(e.motion.yrel) * pixelsPerPoint};
        input.push(d);
        return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int b = mouseButtonOf(e.button.button);
        if (e.button.which == SDL_TOUCH_MOUSEID || b < 0) return;
        DeviceEvent d = mouseEvent(e.button.x, e.button.y);
        d.kind = e.type == SDL_MOUSEBUTTONDOWN ? DeviceEventKind::MouseDown : DeviceEventKind::MouseUp;
        d.button = b;
        input.push(d);
        return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        DeviceEvent d;
        d.kind = e.type == SDL_FINGERDOWN   ? DeviceEventKind::FingerDown
                 : e.type == SDL_FINGERUP ? DeviceEventKind::FingerUp
                                          : DeviceEventKind::FingerMove;
        // SDL's id is passed on as it is; the device input matches it to a finger.
        d.finger = int64_t(e.tfinger.fingerId);
        // Finger positions are fractions of the window, y down.
        d.position = {e.tfinger.x * float(pixelsWide), (1 - e.tfinger.y) * float(pixelsHigh)};
        input.push(d);
        return;
    }
    default:
        return;
    }
}

}  // namespace iw
