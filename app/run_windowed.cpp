/*
 * Opens a window, lends the world the services that need one and drives the frame loop until
 * something stops it. Each full turn waits for the pacer, reads events, runs one world frame,
 * saves a picture if one is due and then swaps. WindowServices puts the backends in and takes them
 * out again by its lifetime, so it has to be destroyed before the window. FrameStats and
 * PhaseTimer gather times along the way for the closing report.
 */
#include "app/run_windowed.h"

#include "engine/audio/audio.h"
#include "engine/audio/openal/openal_backend.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/device_input.h"
#include "engine/platform/frame_pacer.h"
#include "engine/platform/frame_profile.h"
#include "engine/platform/nav_debug_draw.h"
#include "engine/platform/screenshot.h"
#include "engine/platform/window.h"
#include "engine/render/display.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/services/ffmpeg/ffmpeg_video_decoder.h"
#include "engine/services/stored_settings.h"
#include "engine/services/video.h"
#include "engine/scene/scene_manager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace iw {

namespace {

double now() {
    using namespace std::chrono;
    // A steady clock, since differences between readings become frame lengths and must not jump
    // when the system time is set.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

template <class T>
T& serviceOf(World& world) {
    // Reuses a service that the wiring already added, such as Display, so its other users keep the
    // same object.
    if (T* s = world.service<T>()) return *s;
    return world.addService(std::make_unique<T>());
}

bool quitRequested(World& world) {
    const SceneManager* scenes = world.service<SceneManager>();
    return scenes && scenes->quitRequested();
}

// The window's services, taken back out of the world before the window closes: the renderer
// frees its GL objects while the context lives, the device input leaves the input service,
// the audio returns to silence and videos to their headless stand-in.
class WindowServices {
public:
    WindowServices(World& w, Window& window, bool steadyPictures) : world(w) {
        display = &serviceOf<Display>(world);
        input = &serviceOf<Input>(world);
        // The input service owns the device; the raw pointer stays good until removeSource in the
        // destructor.
        device = static_cast<DeviceInput*>(&input->addSource(std::make_unique<DeviceInput>()));
        renderer = &world.addService(
            std::make_unique<GlRenderer>(window.isGles() ? GlDialect::Es : GlDialect::Desktop));
        if (Audio* audio = world.service<Audio>()) {
            audio->setBackend(OpenAlBackend::open(world.log()));
            hadAudio = true;
        }
        if (Video* video = world.service<Video>()) {
            video->setDecoder(FfmpegVideoDecoder::factory());
            video->waitForPictures = steadyPictures;
        }
    }
    ~WindowServices() {
        renderer->shutdown();
        input->removeSource(*device);
        if (Video* video = world.service<Video>()) video->setDecoder(nullptr);
        if (Audio* audio = world.service<Audio>(); audio && hadAudio)
            audio->setBackend(std::make_unique<SilentBackend>());
    }

    World& world;
    // Borrowed pointers: the world owns these services, and Input owns the device.
    Display* display;
    Input* input;
    DeviceInput* device;
    GlRenderer* renderer;
    bool hadAudio = false;
};

// The quality asked for on the command line, else the one the player chose, else the one
// that keeps the frame rate: Low on a software renderer (60 frames per second on two cores at
// 1280 x 720), High on a GPU.
void chooseGraphics(World& world, const WindowOptions& options) {
    auto* rs = world.service<RenderSettings>();
    if (!rs) return;
    if (options.graphicsQuality >= 0) {
        rs->setQuality(GraphicsQuality(options.graphicsQuality));
        return;
    }
    const auto* store = world.service<StoredSettings>();
    // A stored choice was dealt with already by addRenderSettings in the wiring, so nothing is
    // left to do.
    if (store && store->hasKey(GraphicsOptions::storedKey)) return;
    rs->setQuality(GlRenderer::softwareContext() ? GraphicsQuality::Low : GraphicsQuality::High);
}

std::string graphicsName(World& world) {
    const auto* rs = world.service<RenderSettings>();
    if (!rs) return "?";
    const GraphicsOptions& g = rs->graphics();
    return str(EnumNames<GraphicsQuality>::names[int(g.quality)], " (render scale ", g.renderScale, ")");
}

// A swap that waits for a display refreshing at the target rate paces the loop by itself; a
// second clock beside it would now and then make a frame miss its refresh.
int pacingFor(const Window& window, int targetFps) {
    // With a target of 60, a display at 59 to 61 Hz with vsync on paces the loop and the pacer
    // gets 0; at 144 Hz the pacer gets 60.
    bool displayPaces = window.vsync() && window.refreshRate() > 0 &&
                        std::abs(window.refreshRate() - targetFps) <= 1;
    return displayPaces ? 0 : targetFps;
}

bool writeFrame(World& world, GlRenderer& renderer, const Window& window, const std::string& file,
                std::vector<uint8_t>& pixels) {
    // The caller must do this before the swap, after which the back buffer's content is undefined.
    renderer.readPixels(window.pixelWidth(), window.pixelHeight(), pixels);
    std::string why = writePng(file, window.pixelWidth(), window.pixelHeight(), pixels);
    if (!why.empty()) world.log().error(why);
    return why.empty();
}

bool takeScreenshot(World& world, GlRenderer& renderer, const Window& window, const std::string& file) {
    std::vector<uint8_t> pixels;
    if (!writeFrame(world, renderer, window, file, pixels)) return false;
    world.log().info(str("Screenshot of frame ", world.time().frame, " written to ", file));
    return true;
}

// Numbered frames for a film; false once one cannot be written (the capture stops then).
class FrameCapture {
public:
    explicit FrameCapture(const WindowOptions& o) : folder(o.captureFolder), first(o.screenshotFrame), every(o.captureEvery) {}

    bool capture(World& world, GlRenderer& renderer, const Window& window) {
        int64_t frame = int64_t(world.time().frame);
        // With first 10 and every 5, frames 10, 15 and 20 are saved as 00001.png, 00002.png and
        // 00003.png. Other frames return true because nothing failed. The folder test comes first,
        // so the remainder is taken just for a capture, where every must not be 0.
        if (folder.empty() || frame < first || (frame - first) % every != 0) return true;
        char name[16];
        std::snprintf(name, sizeof name, "%05d.png", ++written);
        return writeFrame(world, renderer, window, (std::filesystem::path(folder) / name).string(), pixels);
    }
    void report(World& world) const {
        if (!folder.empty()) world.log().info(str("Captured ", written, " frames into ", folder));
    }

private:
    std::string folder;
    int64_t first;
    int every;
    int written = 0;
    std::vector<uint8_t> pixels;
};

// The phases of each frame for the report of a timed run. A frame's interval is known when the
// next one starts, so each sample waits for it.
class PhaseTimer {
public:
    void frameStarts(double start) {
        // The first frame has nothing to close. A run that ends by its frame count leaves the last
        // sample pending, so 100 frames report 99.
        if (pending) {
            sample[FramePhase::Interval] = start - began;
            profile.add(sample);
        }
        pending = false;
        began = start;
        // CPU time is counted from here, so the pacer's sleep before the frame lies outside Work
        // and Cpu but inside Interval.
        cpu = ProcessCpu::now();
    }
    void frameEnds(World& world, const GlRenderer& renderer, double events, double swapStart, double end) {
        const FrameCosts& c = world.lastFrameCosts();
        ProcessCpu cpuEnd = ProcessCpu::now();
        sample.frame = world.time().frame;
        sample[FramePhase::Work] = end - began;
        sample[FramePhase::Events] = events - began;
        sample[FramePhase::Physics] = c.physics;
        sample[FramePhase::Update] = c.update;
        sample[FramePhase::EndFrame] = c.endFrame;
        // The draw cost covers more than the renderer, and the rest is booked as audio: 5 ms of
        // draw with 4.2 ms in the renderer gives 0.8 ms. Separate measurements can cross, hence
        // the floor at 0.
        sample[FramePhase::Audio] = std::max(0.0, c.draw - renderer.lastDrawSeconds());
        sample[FramePhase::Commands] = renderer.lastDrawSeconds();
        sample[FramePhase::Swap] = end - swapStart;
        sample.physicsSteps = c.physicsSteps;
        sample[FramePhase::Cpu] = cpuEnd.seconds - cpu.seconds;
        sample.preemptions = cpuEnd.preemptions - cpu.preemptions;
        pending = true;
    }
    std::string report() const { return profile.report(); }

private:
    FrameProfile profile;
    FrameSample sample;
    ProcessCpu cpu;
    double began = 0;
    bool pending = false;
};

}  // namespace

const char* noDisplayAdvice() {
    return "Without a display, run the game headless (ironwake --headless), in a virtual display "
           "(xvfb-run -a -s \"-screen 0 1280x720x24\" ironwake; scripts/screenshot does that), or "
           "off screen (SDL_VIDEODRIVER=offscreen ironwake).";
}

int runWindowed(World& world, const WindowOptions& options) {
    std::string why;
    // Declared before WindowServices, and so destroyed after it, which keeps the context alive for
    // the renderer's shutdown.
    std::unique_ptr<Window> window = Window::open(options, why);
    if (!window) {
        world.log().error("Ironwake cannot open its window: " + why);
        world.log().error(noDisplayAdvice());
        return 1;
    }
    // Lives outside the block so that it can be returned once the services are gone.
    int status = 0;
    {
        // A screenshot shows the same moment on every machine, videos too.
        WindowServices services(world, *window, options.capturing());
        if (options.navDebug) serviceOf<NavDebugDraw>(world);
        std::string failed = services.renderer->start();
        if (!failed.empty()) {
            world.log().error("The renderer does not start: " + failed);
            // Leaving here still runs the WindowServices destructor, so the world gets its
            // headless backends back.
            return 1;
        }
        // Comes after start, because the choice may ask whether the context is a software one.
        chooseGraphics(world, options);
        services.renderer->drawsUi = !options.hideUi;
        world.log().info(str("Window ", window->pixelWidth(), " x ", window->pixelHeight(), " (",
                             window->videoDriver(), "), ", GlRenderer::describeContext(), "; graphics ",
                             graphicsName(world)));

        FramePacer pacer(pacingFor(*window, options.targetFps));
        FrameStats stats;
        PhaseTimer phases;
        const float step = options.frameStep();
        double previousStart = -1;
        double paletteSeconds = 0;
        int64_t paletteFrames = 0;
        bool shot = false;
        FrameCapture capture(options);
        for (int64_t n = 0;; ++n) {
            if (options.frames >= 0 && n >= options.frames) break;
            double wait = pacer.waitBeforeFrame(now());
            if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
            double start = now();
            if (options.timings) phases.frameStarts(start);
            // Events come before the frame so that input can take effect in the same frame, and a
            // close or quit is seen before another frame is run.
            window->pumpEvents(*services.device);
            double events = now();
            if (window->closeRequested() || quitRequested(world)) break;
            // Copied each turn, so a resized window is known before the frame that draws into it.
            services.display->width = window->pixelWidth();
            services.display->height = window->pixelHeight();
            // A fixed step wins, which makes frame lengths independent of the machine's speed.
            // Otherwise the first frame gets 1/60 s and later ones the time between starts: 10.000
            // and 10.016 give 0.016.
            float dt = step > 0 ? step : previousStart < 0 ? 1.0f / 60.0f : float(start - previousStart);
            world.frame(dt);
            // Tested with >= so that a counter already past the wanted frame still gives a
            // picture. The frame just drawn is read before it is swapped.
            if (!options.screenshotFile.empty() && int64_t(world.time().frame) >= options.screenshotFrame) {
                shot = true;
                if (!takeScreenshot(world, *services.renderer, *window, options.screenshotFile)) status = 1;
                break;
            }
            if (!capture.capture(world, *services.renderer, *window)) {
                status = 1;
                break;
            }
            double swapStart = now();
            window->swap();
            double end = now();
            if (options.timings) phases.frameEnds(world, *services.renderer, events, swapStart, end);
            if (previousStart >= 0) {
                double draw = services.renderer->lastDrawSeconds();
                // With 10 ms from start to swap and 4 ms of that in the renderer, the second
                // figure is 6 ms.
                stats.add(start - previousStart, swapStart - start - draw, draw, end - swapStart);
                paletteSeconds += services.renderer->lastPaletteSeconds();
                ++paletteFrames;
            }
            previousStart = start;
        }
        // Failing to reach the frame is an error, so a script waiting for the picture sees it in
        // the exit status.
        if (!options.screenshotFile.empty() && !shot) {
            world.log().error(str("No screenshot: the game stopped before frame ", options.screenshotFrame));
            status = 1;
        }
        capture.report(world);
        // The floor of 1 avoids dividing by zero when fewer than two frames ran; the factor 1e6
        // turns seconds into microseconds.
        if (options.timings)
            world.log().info(str(stats.summary(), "; ", services.renderer->lastDrawCalls(), " draw calls in the last frame; ",
                                 services.renderer->lastSkinnedFigures(), " skinned figures, their bone palettes ",
                                 services.renderer->lastPaletteBytes(), " bytes and ",
                                 paletteSeconds / double(std::max<int64_t>(paletteFrames, 1)) * 1e6, " us a frame\n",
                                 phases.report()));
    }
    return status;
}

}  // namespace iw
