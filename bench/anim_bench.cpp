// The cost of animating humanoid figures headless: each runs the soldier's controller (a 2D
// locomotion blend on the base layer, an additive upper-body layer) with hand and look-at
// IK set every frame, its bones being scene objects.
#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/anim/skeleton_objects.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/scene/asset_store.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Steers the locomotion blend around the circle and holds both hands and the look on goals.
struct Driver : iw::Component {
    static constexpr const char* typeName = "Driver";
    static void describe(iw::TypeBuilder&) {}
    void onUpdate() override {
        phase += time().delta * 0.7f;
        auto* a = object().getComponent<iw::Animator>();
        a->setFloat("horizontal", std::sin(phase), 0.15f, time().delta);
        a->setFloat("vertical", std::cos(phase), 0.15f, time().delta);
        a->setBool("aiming", true);
    }
    void onIKPass(int) override {
        auto* a = object().getComponent<iw::Animator>();
        iw::Vec3 at = transform().position();
        a->setIKPosition(iw::IKGoal::RightHand, at + iw::Vec3(0.2f, 1.35f, 0.35f));
        a->setIKPositionWeight(iw::IKGoal::RightHand, 1);
        a->setIKRotationWeight(iw::IKGoal::RightHand, 1);
        a->setIKPosition(iw::IKGoal::LeftHand, at + iw::Vec3(-0.05f, 1.3f, 0.55f));
        a->setIKPositionWeight(iw::IKGoal::LeftHand, 1);
        a->setIKRotationWeight(iw::IKGoal::LeftHand, 1);
        a->setLookAtPosition(at + iw::Vec3(3 * std::sin(phase), 1.6f, 10));
        a->setLookAtWeight(1, 1, 1, 1, 1);
    }
    float phase = 0;
};

void animate40Humanoids(benchmark::State& state) {
    iw::World world;
    world.log().setEcho(false);
    auto& store = world.addService(std::make_unique<iw::AssetStore>(IW_SOURCE_ASSETS));
    iw::registerAnimAssets(store);
    world.addService(std::make_unique<iw::AnimationSystem>());
    auto skeleton = store.get<iw::Skeleton>("anim/skeletons/soldier.json");
    auto controller = store.get<iw::AnimatorController>("anim/TPSAnimatorContoller.json");
    if (!skeleton || !controller) {
        state.SkipWithError("the soldier's assets do not load");
        return;
    }
    for (int i = 0; i < 40; ++i) {
        iw::SceneObject& o = world.scene().createObject("Soldier");
        o.transform().setPosition({float(i % 8) * 2, 0, float(i / 8) * 2});
        iw::createBoneObjects(o, *skeleton);
        auto& a = o.addComponent<iw::Animator>();
        a.setSkeleton(skeleton);
        a.setController(controller);
        auto& d = o.addComponent<Driver>();
        d.phase = float(i) * 0.37f;
    }
    world.frames(30);
    auto* system = world.service<iw::AnimationSystem>();
    for (auto _ : state) world.frame(1.0f / 60);
    state.counters["animators"] = double(system->liveCount());
}
BENCHMARK(animate40Humanoids)->Unit(benchmark::kMicrosecond);

}  // namespace
