// The cost of the engine core headless: the frame, cloning, world poses and scene teardown.
#include "engine/core/world.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Every benchmark here builds its own iw::World with log echo off, prepares its objects and then
// times one operation in the loop. Spinner is the light component that gives frames a hook to call
// and clones a component to copy, while Patrol adds scheduled calls and sequences. makeChain and
// fillScene build hierarchies by handing createObject a parent. Where a round needs fresh setup or
// cleanup, the timer is paused around it, so only the clone or the scene swap counts.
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
    // One untimed frame comes first, so that whatever new components need only once stays out of
    // the figures.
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
    // With the template itself this makes 100 objects. Parts 1 to 9 form one chain, then part 10
    // hangs from the template again and starts the next, giving ten chains in all.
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
        // Without this cleanup the scene would gain 100 objects a round, and later clones would be
        // timed in an ever larger scene.
        iw::destroy(copy);
        world.frame(1.0f / 60);
        state.ResumeTiming();
    }
}
BENCHMARK(clone100ObjectTemplate)->Unit(benchmark::kMicrosecond);

// A chain of `depth` objects, each offset and turned a little from its parent.
iw::SceneObject& makeChain(iw::Scene& scene, int depth, std::vector<iw::Transform*>* links = nullptr) {
    iw::SceneObject* at = nullptr;
    for (int i = 0; i < depth; ++i) {
        at = &scene.createObject("link", at);
        at->transform().setLocalPosition({0.5f, 0.25f, 1});
        at->transform().setLocalEulerAngles({0, 7, 3});
        // Links are stored root first, and poseReadEveryLinkOf40Chain relies on that to turn the
        // root through links.front().
        if (links) links->push_back(&at->transform());
    }
    // The deepest link. A depth of at least 1 is required, as the pointer is still null if the
    // loop never runs.
    return *at;
}

// Nothing moves between the reads, so this is the price of asking for an unchanged pose. Comparing
// depths 1, 10 and 40 shows whether it grows with the number of ancestors.
void poseReadByDepth(benchmark::State& state) {
    iw::World world;
    world.log().setEcho(false);
    iw::Transform& leaf = makeChain(world.scene(), int(state.range(0))).transform();
    for (auto _ : state) {
        benchmark::DoNotOptimize(leaf.position());
        benchmark::DoNotOptimize(leaf.rotation());
    }
}
BENCHMARK(poseReadByDepth)->Arg(1)->Arg(10)->Arg(40);

void poseSetAtDepth10(benchmark::State& state) {
    iw::World world;
    world.log().setEcho(false);
    iw::Transform& leaf = makeChain(world.scene(), 10).transform();
    float x = 0;
    for (auto _ : state) {
        // The target shifts before each set, so a shortcut for an unchanged position could not
        // hide the cost of working out the local pose under nine ancestors.
        x += 0.001f;
        leaf.setPosition({x, 1, 2});
    }
    benchmark::DoNotOptimize(leaf.localPosition());
}
BENCHMARK(poseSetAtDepth10);

void poseReadEveryLinkOf40Chain(benchmark::State& state) {
    iw::World world;
    world.log().setEcho(false);
    std::vector<iw::Transform*> links;
    makeChain(world.scene(), 40, &links);
    float angle = 0;
    for (auto _ : state) {
        // The root turns every round, as a hull carrying its parts would.
        angle += 0.1f;
        // This one change alters what all 40 world poses depend on. Reading from root to leaf then
        // lets each link build on a parent that has just been read.
        links.front()->setLocalEulerAngles({0, angle, 0});
        for (iw::Transform* t : links) benchmark::DoNotOptimize(t->position());
    }
}
BENCHMARK(poseReadEveryLinkOf40Chain)->Unit(benchmark::kMicrosecond);

// Boxes as a scene holds them: a few of them carry children.
void fillScene(iw::Scene& scene, int count) {
    iw::SceneObject* group = nullptr;
    for (int i = 0; i < count; ++i) {
        // Object 0 is a root, so group is set before any child needs it. Each root takes the next
        // nine boxes: 50,000 boxes make 5,000 roots.
        iw::SceneObject& o = scene.createObject("box", i % 10 == 0 ? nullptr : group);
        if (i % 10 == 0) group = &o;
    }
}

void sceneTeardown(benchmark::State& state) {
    iw::World world;
    world.log().setEcho(false);
    int count = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = world.makeScene("full");
        // This also discards the empty scene left by the previous round, while the timer is
        // stopped.
        world.replaceScene(std::move(scene));
        for (int i = 0; i < count; ++i) world.scene().createObject("box");
        world.frame(1.0f / 60);
        // Made before the timer resumes, so that the swap below is the only timed call.
        auto empty = world.makeScene("empty");
        state.ResumeTiming();
        world.replaceScene(std::move(empty));
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(sceneTeardown)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// 50,000 objects of which 100 have hooks; with churn, one shot is made and destroyed each
// frame, as projectiles come and go.
void frameOf50000ObjectsFewHooked(benchmark::State& state) {
    bool churn = state.range(0) != 0;
    iw::World world;
    world.log().setEcho(false);
    fillScene(world.scene(), 50000);
    for (int i = 0; i < 100; ++i) world.scene().createObject("spinner").addComponent<Spinner>();
    world.frame(1.0f / 60);
    for (auto _ : state) {
        // Creation, the destroy request and the frame are all timed, so the gap between churn 1
        // and churn 0 is the cost of one short-lived object among 50,100.
        if (churn) iw::destroy(world.scene().createObject("shot").addComponent<Spinner>().object());
        world.frame(1.0f / 60);
    }
}
BENCHMARK(frameOf50000ObjectsFewHooked)->ArgName("churn")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A component with a repeating call and a sequence while it is enabled, one of many.
struct Patrol : iw::Component {
    static constexpr const char* typeName = "Patrol";
    // invokeRepeating finds the method by this string, so the two names must stay equal.
    static void describe(iw::TypeBuilder& t) { t.method("Turn", &Patrol::Turn); }
    int turns = 0;
    void Turn() { ++turns; }
    static iw::Sequence wander() {
        for (;;) co_await iw::WaitSeconds{5};
    }
    void onEnable() override {
        invokeRepeating("Turn", 1, 1);
        startSequence(wander());
    }
    // Each enable schedules a new repeating call, so the old one is cancelled here; otherwise
    // toggling would pile them up.
    void onDisable() override { cancelInvoke(); }
};

void deactivateAmong10000Scheduled(benchmark::State& state) {
    iw::World world;
    world.log().setEcho(false);
    for (int i = 0; i < 10000; ++i) world.scene().createObject("patrol").addComponent<Patrol>();
    iw::SceneObject& one = world.scene().createObject("one");
    one.addComponent<Patrol>();
    world.frame(1.0f / 60);
    // The other 10,000 patrols keep their own calls scheduled, so a cancel that searched all of
    // them would show here. One round is a switch off and a switch on together.
    for (auto _ : state) {
        one.setActive(false);
        one.setActive(true);
    }
}
BENCHMARK(deactivateAmong10000Scheduled);

}  // namespace
