// The cost of animating humanoid figures headless: each runs the soldier's controller (a 2D
// locomotion blend on the base layer, an additive upper-body layer) with hand and look-at
// IK set every frame, its bones being scene objects. With skinned bodies, the bone palettes a
// renderer builds from the bones' cached world poses each frame.
#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/anim/skeleton_objects.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/scene/asset_store.h"

#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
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

// A body for the skeleton: a vertex at every bone, half its own and half its parent's, and
// the rest pose's inverse as bind poses.
std::shared_ptr<iw::Mesh> bodyFor(const iw::Skeleton& skeleton) {
    auto mesh = std::make_shared<iw::Mesh>();
    std::vector<iw::Mat4> rest(skeleton.bones.size());
    for (size_t i = 0; i < skeleton.bones.size(); ++i) {
        const auto& b = skeleton.bones[i];
        iw::Mat4 local = glm::translate(iw::Mat4(1), b.restPosition) * glm::mat4_cast(b.restRotation);
        rest[i] = b.parent < 0 ? local : rest[size_t(b.parent)] * local;
        mesh->bindposes.push_back(glm::inverse(rest[i]));
        mesh->vertices.push_back(iw::Vec3(rest[i][3]) + iw::Vec3(0.05f, 0, 0));
        mesh->boneWeights.push_back(iw::BoneWeight::blend(std::max(b.parent, 0), int(i), 0.5f));
    }
    for (size_t i = 2; i < mesh->vertices.size(); ++i) mesh->triangles.insert(mesh->triangles.end(), {0, int(i - 1), int(i)});
    return mesh;
}

struct Crowd {
    iw::World world;
    std::vector<iw::SkinnedMeshRenderer*> bodies;
};

// 40 soldiers; `skinned` gives each a skinned body on its bones.
bool makeCrowd(Crowd& c, bool skinned) {
    c.world.log().setEcho(false);
    auto& store = c.world.addService(std::make_unique<iw::AssetStore>(IW_SOURCE_ASSETS));
    iw::registerAnimAssets(store);
    c.world.addService(std::make_unique<iw::AnimationSystem>());
    auto skeleton = store.get<iw::Skeleton>("anim/skeletons/soldier.json");
    auto controller = store.get<iw::AnimatorController>("anim/TPSAnimatorContoller.json");
    if (!skeleton || !controller) return false;
    auto body = bodyFor(*skeleton);
    for (int i = 0; i < 40; ++i) {
        iw::SceneObject& o = c.world.scene().createObject("Soldier");
        o.transform().setPosition({float(i % 8) * 2, 0, float(i / 8) * 2});
        std::vector<iw::SceneObject*> bones = iw::createBoneObjects(o, *skeleton);
        auto& a = o.addComponent<iw::Animator>();
        a.setSkeleton(skeleton);
        a.setController(controller);
        auto& d = o.addComponent<Driver>();
        d.phase = float(i) * 0.37f;
        if (!skinned) continue;
        iw::SceneObject& b = c.world.scene().createObject("Body", &o);
        b.addComponent<iw::MeshFilter>().setSharedMesh(body);
        auto& r = b.addComponent<iw::SkinnedMeshRenderer>();
        for (iw::SceneObject* bone : bones) r.bones.emplace_back(&bone->transform());
        c.bodies.push_back(&r);
    }
    c.world.frames(30);
    return true;
}

// What the renderer does for each figure it sees: the palette, and the sphere it culls by.
void palettes(const Crowd& c, std::vector<iw::Mat4>& palette) {
    for (const iw::SkinnedMeshRenderer* r : c.bodies) {
        r->bonePalette(palette);
        iw::Vec3 centre;
        float radius;
        r->worldSphere(centre, radius);
        benchmark::DoNotOptimize(radius);
        benchmark::DoNotOptimize(palette.data());
    }
}

void animate40Humanoids(benchmark::State& state) {
    Crowd c;
    if (!makeCrowd(c, false)) {
        state.SkipWithError("the soldier's assets do not load");
        return;
    }
    auto* system = c.world.service<iw::AnimationSystem>();
    for (auto _ : state) c.world.frame(1.0f / 60);
    state.counters["animators"] = double(system->liveCount());
}
BENCHMARK(animate40Humanoids)->Unit(benchmark::kMicrosecond);

// A frame of animation and then the 40 palettes, which read world poses the frame left stale.
void animate40HumanoidsWithPalettes(benchmark::State& state) {
    Crowd c;
    if (!makeCrowd(c, true)) {
        state.SkipWithError("the soldier's assets do not load");
        return;
    }
    std::vector<iw::Mat4> palette;
    for (auto _ : state) {
        c.world.frame(1.0f / 60);
        palettes(c, palette);
    }
    state.counters["bones"] = double(palette.size());
}
BENCHMARK(animate40HumanoidsWithPalettes)->Unit(benchmark::kMicrosecond);

// The 40 palettes alone, from world poses already cached (a second camera's frame).
void palettesOf40Figures(benchmark::State& state) {
    Crowd c;
    if (!makeCrowd(c, true)) {
        state.SkipWithError("the soldier's assets do not load");
        return;
    }
    std::vector<iw::Mat4> palette;
    for (auto _ : state) palettes(c, palette);
}
BENCHMARK(palettesOf40Figures)->Unit(benchmark::kMicrosecond);

}  // namespace
