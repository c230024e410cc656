// The game's window: an SDL2 window with an OpenGL 3.3 core context (or OpenGL ES 3.0), its
// event pump, and the swap of the finished frame. Keyboard, mouse and touch events go to the
// device input as screen pixels with the origin at the bottom left.
#pragma once

#include "engine/platform/window_options.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;
union SDL_Event;

namespace iw {

class DeviceInput;
struct DeviceEvent;

class Window {
public:
    // Null, with the reason in `why`, when there is no display or no suitable context.
    static std::unique_ptr<Window> open(const WindowOptions& options, std::string& why);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles every waiting event; input events go to `input`.
    void pumpEvents(DeviceInput& input);
    bool closeRequested() const { return closing; }
    // The size of the picture in pixels (larger than the window's points on dense screens).
    int pixelWidth() const { return pixelsWide; }
    int pixelHeight() const { return pixelsHigh; }
    bool isGles() const { return gles; }
    // The buffer swap waits for the display's refresh, at this many per second (0: unknown).
    bool vsync() const { return syncedSwap; }
    int refreshRate() const { return refresh; }
    const char* videoDriver() const;
    void swap();

private:
    Window() = default;
    void refreshSize();
    void translate(const SDL_Event& e, DeviceInput& input);
    void focusEvent(uint8_t event, DeviceInput& input);
    DeviceEvent mouseEvent(int x, int y) const;

    SDL_Window* window = nullptr;
    void* context = nullptr;
    bool gles = false;
    bool syncedSwap = false;
    int refresh = 0;
    bool closing = false;
    int pixelsWide = 0, pixelsHigh = 0;
    float pixelsPerPoint = 1;
    std::array<int, 512> keyOfScancode{};  // index into Input::keyNames(), or -1
};

}  // namespace iw
