// The OpenGL renderer's cost by the number of meshes drawn: the time its commands take to
// issue (the GPU may still be working), its draw calls, and what it allocates on the main
// thread inside a steady frame (the GL driver included: this program counts every malloc).
// On Mesa's llvmpipe the commands include the vertex stage and triangle setup, which run on
// the calling thread; cpuMs is that thread's CPU time, which a busy machine does not inflate.
// The grid is seen whole, each mesh a few pixels to a few dozen across.
// Needs a display: run it under xvfb-run, or with SDL_VIDEODRIVER=offscreen.
#include "engine/core/world.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/display.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/light.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/primitives.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <memory>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
}

namespace {
thread_local bool counting = false;
thread_local long allocations = 0;
}  // namespace

extern "C" void* malloc(size_t n) {
    if (counting) ++allocations;
    return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t size) {
    if (counting) ++allocations;
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, size_t n) {
    if (counting) ++allocations;
    return __libc_realloc(p, n);
}

namespace {

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A few dozen kinds of mesh, like a kit: boxes, cylinders and spheres of several sizes.
std::vector<std::shared_ptr<iw::Mesh>> meshKinds(int kinds) {
    std::vector<std::shared_ptr<iw::Mesh>> out;
    for (int k = 0; k < kinds; ++k) {
        float s = 0.4f + 0.1f * float(k % 8);
        iw::Mesh m = k % 3 == 0 ? iw::makeBox(iw::Vec3(s, s * 0.6f, s * 1.5f))
                     : k % 3 == 1 ? iw::makeCylinder(s * 0.5f, s, 12)
                                  : iw::makeSphere(s * 0.5f, 10, 6);
        out.push_back(std::make_shared<iw::Mesh>(std::move(m)));
    }
    return out;
}

// One window for the whole run: a virtual display may refuse a quick second connection.
iw::Window* sharedWindow(std::string& error) {
    static std::unique_ptr<iw::Window> window;
    for (int attempt = 0; !window && attempt < 3; ++attempt) window = iw::Window::open(iw::WindowOptions{}, error);
    return window.get();
}

struct RenderRig {
    iw::World world;
    iw::Window* window = nullptr;
    iw::GlRenderer* renderer = nullptr;
    std::string error;

    ~RenderRig() {
        if (renderer) renderer->shutdown();
    }
    RenderRig(int count, int kinds) {
        world.log().setEcho(false);
        window = sharedWindow(error);
        if (!window) return;
        auto& display = world.addService(std::make_unique<iw::Display>());
        display.width = window->pixelWidth();
        display.height = window->pixelHeight();
        auto& settings = world.addService(std::make_unique<iw::RenderSettings>());
        settings.setQuality(iw::GraphicsQuality::High);
        renderer = &world.addService(std::make_unique<iw::GlRenderer>(
            window->isGles() ? iw::GlDialect::Es : iw::GlDialect::Desktop));
        error = renderer->start();
        if (!error.empty()) return;
        auto& cam = world.scene().createObject("camera").addComponent<iw::Camera>();
        cam.farClipPlane = 400;
        cam.transform().setLocalPosition({0, 80, -140});
        cam.transform().lookAt({0, 0, 0});
        auto& sun = world.scene().createObject("sun").addComponent<iw::Light>();
        sun.type = iw::LightType::Directional;
        sun.transform().setLocalEulerAngles({50, 30, 0});
        auto kindsOf = meshKinds(kinds);
        int side = 100;
        for (int i = 0; i < count; ++i) {
            iw::SceneObject& o = world.scene().createObject("part");
            o.addComponent<iw::MeshFilter>().setSharedMesh(kindsOf[size_t(i % kinds)]);
            o.addComponent<iw::MeshRenderer>();
            o.transform().setLocalPosition({float(i % side) * 1.6f - 80, 0, float(i / side) * 1.6f - 80});
        }
        world.frame(1.0f / 60);
    }
};

void drawMeshes(benchmark::State& state) {
    RenderRig rig(int(state.range(0)), int(state.range(1)));
    if (!rig.renderer || !rig.renderer->running()) {
        state.SkipWithError(("no renderer: " + rig.error).c_str());
        return;
    }
    for (int i = 0; i < 3; ++i) {
        rig.renderer->draw();
        rig.window->swap();
    }
    long allocated = 0;
    double cpuTotal = 0;
    for (auto _ : state) {
        allocations = 0;
        counting = true;
        double cpu0 = threadSeconds();
        rig.renderer->draw();
        cpuTotal += threadSeconds() - cpu0;
        counting = false;
        allocated += allocations;
        state.SetIterationTime(rig.renderer->lastDrawSeconds());
        rig.window->swap();
    }
    // The CPU time is the main thread's: the commands, without the rasterizer's threads.
    state.counters["cpuMs"] = cpuTotal * 1e3 / double(state.iterations());
    state.counters["drawCalls"] = rig.renderer->lastDrawCalls();
    state.counters["allocsPerFrame"] = benchmark::Counter(double(allocated) / double(state.iterations()));
}
BENCHMARK(drawMeshes)
    ->ArgNames({"meshes", "kinds"})
    ->Args({1000, 30})
    ->Args({10000, 30})
    ->Args({10000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
