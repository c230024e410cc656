// The cost of the engine core's frame and of cloning, headless.
#include "engine/core/world.h"

#include <benchmark/benchmark.h>

namespace {

struct Spinner : iw::Component {
    static constexpr const char* typeName = "Spinner";
    static void describe(iw::TypeBuilder& t) { t.field("angle", &Spinner::angle); }
    float angle = 0;
    void onUpdate() override { angle += 0.5f; }
};

void frameOf10000Objects(benchmark::State& state) {
    iw::World world;
    world.log().setEcho(false);
    for (int i = 0; i < 10000; ++i) world.scene().createObject("o").addComponent<Spinner>();
    world.frame(1.0f / 60);
    for (auto _ : state) world.frame(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(frameOf10000Objects)->Unit(benchmark::kMicrosecond);

void clone100ObjectTemplate(benchmark::State& state) {
    iw::World world;
    world.log().setEcho(false);
    iw::Scene& scene = world.scene();
    iw::SceneObject& tmpl = scene.createObject("template");
    tmpl.setActive(false);
    iw::SceneObject* parent = &tmpl;
    for (int i = 1; i < 100; ++i) {
        // A few deep chains, like hulls with turrets with guns.
        iw::SceneObject& o = scene.createObject("part", i % 10 == 0 ? &tmpl : parent);
        o.addComponent<Spinner>();
        parent = &o;
    }
    for (auto _ : state) {
        iw::SceneObject& copy = scene.instantiate(tmpl);
        benchmark::DoNotOptimize(&copy);
        state.PauseTiming();
        iw::destroy(copy);
        world.frame(1.0f / 60);
        state.ResumeTiming();
    }
}
BENCHMARK(clone100ObjectTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace
