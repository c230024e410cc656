/*
 * Checks the skinned bodies of the soldier and the robot, first as meshes and then on figures in a
 * scene. The mesh tests take a body and its skeleton from kinds() and look at the weights alone.
 * The scene tests make a figure, find its skin and its animator, and check that both work on the
 * same bone objects. One test bends those bones by hand and skins the vertices itself to see
 * whether the surface stays closed.
 */
#include "game/art/figure_body.h"

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/scene/asset_store.h"
#include "game/art/figure_animation.h"
#include "game/art/figure_rig.h"
#include "tests/support/assets_dir.h"
#include "tests/support/test_world.h"

#include <cstdlib>
#include <map>

namespace art {
namespace {

using H = iw::HumanBone;

// A figure kind with what its body must fit. The body is kept as a function, so a test can build
// it for either side.
struct Kind {
    FigureKind kind;
    iw::Skeleton skeleton;
    iw::Mesh (*body)(Side);
};

std::vector<Kind> kinds() {
    return {{FigureKind::Soldier, soldierSkeleton(), soldierBody}, {FigureKind::Robot, robotSkeleton(), robotBody}};
}

// The share of bone `b` in a weight, 0 when it has none.
float share(const iw::BoneWeight& w, int b) {
    // The sum runs over the four slots, so a bone listed twice counts with both weights. Dividing
    // by the total makes it a share whatever the weights add up to: 3 of a total of 4 gives 0.75.
    float s = 0;
    for (size_t k = 0; k < 4; ++k)
        if (w.bone[k] == b) s += w.weight[k];
    return s / w.total();
}

TEST(FigureBody, EachBodyIsSoundSkinForItsSkeleton) {
    for (const Kind& k : kinds()) {
        for (Side side : {Side::Friend, Side::Foe}) {
            iw::Mesh m = k.body(side);
            EXPECT_EQ(m.check(), "");
            // Skinning finds a bind pose by bone index and a weight by vertex index, so both lists
            // must match in length.
            EXPECT_EQ(m.bindposes.size(), k.skeleton.bones.size());
            EXPECT_EQ(m.boneWeights.size(), m.vertices.size());
        }
    }
}

// Smooth joints: at elbows, knees, shoulders and hips some vertices follow both bones.
TEST(FigureBody, VerticesAtEachJointBlendTheBonesThatMeetThere) {
    // Pairs of bones that meet at a joint. The shoulders are tested against the chest and the hips
    // against the hip bone.
    const std::pair<H, H> joints[] = {{H::RightUpperArm, H::RightLowerArm}, {H::LeftUpperArm, H::LeftLowerArm},
                                      {H::RightUpperLeg, H::RightLowerLeg}, {H::LeftUpperLeg, H::LeftLowerLeg},
                                      {H::Chest, H::RightUpperArm},         {H::Chest, H::LeftUpperArm},
                                      {H::Hips, H::RightUpperLeg},          {H::Hips, H::LeftUpperLeg}};
    for (const Kind& k : kinds()) {
        iw::Mesh m = k.body(Side::Friend);
        for (auto [a, b] : joints) {
            int ia = k.skeleton.find(a), ib = k.skeleton.find(b);
            // One vertex per joint is enough. It must follow both bones by more than a quarter:
            // shares of 0.7 and 0.3 count, 0.8 and 0.2 do not.
            bool blended = false;
            for (const iw::BoneWeight& w : m.boneWeights)
                blended = blended || (share(w, ia) > 0.25f && share(w, ib) > 0.25f);
            EXPECT_TRUE(blended) << (k.kind == FigureKind::Soldier ? "soldier: " : "robot: ")
                                 << iw::humanBoneName(a) << " and " << iw::humanBoneName(b);
        }
    }
}

class FigureSkin : public iw::test::TestWorld {
protected:
    FigureSkin() {
        auto& store = world.addService(std::make_unique<iw::AssetStore>(iw::test::assetsDir()));
        iw::registerAnimAssets(store);
        world.addService(std::make_unique<iw::AnimationSystem>());
    }
};

// The body's bones are the figure's bone objects, so what game code does to a bone (parent a
// weapon, read its pose, turn it) is what the body shows.
TEST_F(FigureSkin, TheBodyIsBentByTheFiguresBoneObjects) {
    for (const Kind& k : kinds()) {
        iw::SceneObject& f = makeFigure(world.scene(), k.kind, Side::Foe, "TransformationShow");
        auto* skin = f.getComponentInChildren<iw::SkinnedMeshRenderer>();
        auto* animator = f.getComponent<iw::Animator>();
        ASSERT_TRUE(skin && animator);
        EXPECT_TRUE(skin->drawable());
        // The lengths have to agree before the loop below indexes the skin's bones by the
        // skeleton's numbers. That loop compares addresses, so a separate bone with the same pose
        // would fail.
        ASSERT_EQ(skin->bones.size(), k.skeleton.bones.size());
        for (H bone : {H::Head, H::RightHand, H::LeftLowerLeg})
            EXPECT_EQ(skin->bones[size_t(k.skeleton.find(bone))].get(), animator->boneTransform(bone));
        world.destroy(f);
    }
    for (const iw::LogLine& line : world.log().lines())
        EXPECT_NE(line.level, iw::LogLevel::Error) << line.text;
}

// A cloned figure (a template instanced by a spawner) is bent by its own bones.
TEST_F(FigureSkin, AClonedFigureIsBentByItsOwnBones) {
    iw::SceneObject& original = makeFigure(world.scene(), FigureKind::Soldier, Side::Foe, "PatrolSoldierAnimator");
    iw::SceneObject& copy = world.scene().instantiate(original, {5, 0, 0}, iw::identity());
    auto* skin = copy.getComponentInChildren<iw::SkinnedMeshRenderer>();
    auto* animator = copy.getComponent<iw::Animator>();
    ASSERT_TRUE(skin && animator);
    ASSERT_EQ(skin->bones.size(), soldierSkeleton().bones.size());
    for (const auto& bone : skin->bones) {
        ASSERT_TRUE(bone);
        bool inCopy = false;
        // Climbs from the bone through its parents. A bone that still belonged to the original
        // would reach the root without meeting the copy.
        for (const iw::Transform* t = bone.get(); t; t = t->parent()) inCopy = inCopy || &t->object() == &copy;
        EXPECT_TRUE(inCopy) << bone->object().name;
    }
    EXPECT_TRUE(skin->drawable());
}

// Nothing tears: vertices that meet in the rest pose still meet when every joint is bent.
TEST_F(FigureSkin, BentJointsKeepTheSkinClosed) {
    for (const Kind& k : kinds()) {
        iw::SceneObject& f = makeFigure(world.scene(), k.kind, Side::Friend, "TransformationShow");
        auto* skin = f.getComponentInChildren<iw::SkinnedMeshRenderer>();
        auto* animator = f.getComponent<iw::Animator>();
        ASSERT_TRUE(skin && animator);
        // The angles are set straight on the bones and the palette is read with no frame in
        // between, so the animation cannot overwrite the bent pose first.
        for (H bone : {H::RightLowerArm, H::LeftLowerArm, H::RightLowerLeg, H::LeftLowerLeg, H::RightUpperArm,
                       H::LeftUpperLeg, H::Chest, H::Head})
            animator->boneTransform(bone)->setLocalEulerAngles({-80, 10, 25});
        std::vector<iw::Mat4> palette;
        skin->bonePalette(palette);
        const iw::Mesh& m = *skin->sharedMesh();
        // Maps a rest position to where its first vertex went. The key is the exact position, so
        // the test covers vertices that coincide exactly, such as the corners of neighbouring
        // faces.
        std::map<std::tuple<float, float, float>, iw::Vec3> where;
        int torn = 0, moved = 0;
        for (size_t v = 0; v < m.vertices.size(); ++v) {
            iw::Vec3 rest = m.vertices[v];
            iw::Vec3 now = iw::skinPosition(palette, m.boneWeights[v], rest);
            // Counts vertices that really moved. Without this a palette that bends nothing would
            // pass, since an unmoved skin cannot tear.
            if (glm::distance(now, rest) > 0.05f) ++moved;
            // try_emplace keeps an entry that is already there, so later vertices at the same rest
            // position are compared with the first one.
            auto [it, added] = where.try_emplace({rest.x, rest.y, rest.z}, now);
            if (!added && glm::distance(it->second, now) > 1e-4f) ++torn;
        }
        EXPECT_EQ(torn, 0) << (k.kind == FigureKind::Soldier ? "soldier" : "robot");
        EXPECT_GT(moved, int(m.vertices.size()) / 4);
        world.destroy(f);
    }
}

TEST_F(FigureSkin, TheRifleStillHangsFromTheRightHand) {
    iw::SceneObject& f = makeFigure(world.scene(), FigureKind::Soldier, Side::Friend, "TPSAnimatorContoller");
    iw::Transform* hand = f.getComponent<iw::Animator>()->boneTransform(H::RightHand);
    ASSERT_TRUE(hand);
    // Exactly one child, which also makes child(0) valid on the next line.
    ASSERT_EQ(hand->childCount(), 1u);
    EXPECT_EQ(hand->child(0).object().name, "Soldier/Rifle/Friend");
}

}  // namespace
}  // namespace art
