/*
 * Checks how a mesh follows its bones: bonePalette() gives one matrix per bone, and skinPosition()
 * and skinNormal() blend them by a vertex's weights. The fixture builds a small arm whose bones,
 * weights or mesh the tests then bend or spoil. Positions come out in world space and are computed
 * anew from the current transforms, so a test can turn a bone and read the vertices without a
 * step. The later tests cover the culling sphere, the refusal of bad skin data and the list of
 * live renderers.
 */
#include "engine/render/skinned_mesh_renderer.h"

#include "engine/core/scene_object.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/render_scene.h"
#include "tests/engine/render/render_world.h"

#include <glm/gtc/matrix_transform.hpp>

namespace iw {
namespace {

// A two-bone arm along +y: the upper bone at the origin, the lower one a metre up. Vertex 0
// rides the upper bone, 1 is shared half and half at the joint, 2 rides the lower bone.
class Skinning : public test::RenderWorld {
protected:
    Skinning() {
        SceneObject& o = make("Figure");
        upper = &make("Upper", &o);
        lower = &make("Lower", upper);
        lower->transform().setLocalPosition({0, 1, 0});
        mesh->vertices = {{0.5f, 0, 0}, {0.5f, 1, 0}, {0.5f, 2, 0}};
        mesh->triangles = {0, 1, 2};
        mesh->boneWeights = {BoneWeight::single(0), BoneWeight::blend(0, 1, 0.5f), BoneWeight::single(1)};
        // A bind pose takes a vertex from mesh space into its bone's space at rest. The lower bone
        // rests at y = 1, so it subtracts 1: vertex 2 at (0.5, 2, 0) becomes (0.5, 1, 0), and the
        // bone's own transform brings it back.
        mesh->bindposes = {Mat4(1), glm::translate(Mat4(1), Vec3(0, -1, 0))};
        o.addComponent<MeshFilter>().setMesh(mesh);
        skin = &o.addComponent<SkinnedMeshRenderer>();
        // The order must match bindposes and the bone numbers in the weights.
        skin->bones = {&upper->transform(), &lower->transform()};
    }

    // Skins the mesh vertex by vertex with a palette taken at the time of the call, giving world
    // positions.
    std::vector<Vec3> skinned() {
        std::vector<Mat4> palette;
        skin->bonePalette(palette);
        std::vector<Vec3> out;
        for (size_t v = 0; v < mesh->vertices.size(); ++v)
            out.push_back(skinPosition(palette, mesh->boneWeights[v], mesh->vertices[v]));
        return out;
    }

    // Shared with the MeshFilter, so an edit here is an edit to the drawn mesh; tests that change
    // it follow up with markChanged().
    std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();
    SceneObject* upper = nullptr;
    SceneObject* lower = nullptr;
    SkinnedMeshRenderer* skin = nullptr;
};

void expectNear(Vec3 got, Vec3 expected, const char* what) {
    EXPECT_LT(glm::length(got - expected), 1e-5f) << what << ": (" << got.x << ", " << got.y << ", " << got.z << ")";
}

TEST_F(Skinning, TheBindPoseGivesIdentityAndMovingTheFigureMovesItWhole) {
    std::vector<Mat4> palette;
    skin->bonePalette(palette);
    ASSERT_EQ(palette.size(), 2u);
    // At rest each bone's transform undoes its bind pose, and with the figure at the origin the
    // product is the identity.
    for (const Mat4& m : palette)
        for (int c = 0; c < 4; ++c) EXPECT_LT(glm::length(m[c] - Mat4(1)[c]), 1e-6f);
    std::vector<Vec3> rest = skinned();
    for (size_t v = 0; v < rest.size(); ++v) expectNear(rest[v], mesh->vertices[v], "rest");

    skin->transform().setPosition({3, 0, -2});
    skin->transform().setEulerAngles({0, 90, 0});
    std::vector<Vec3> moved = skinned();
    for (size_t v = 0; v < moved.size(); ++v)
        expectNear(moved[v], skin->transform().transformPoint(mesh->vertices[v]), "moved");
}

TEST_F(Skinning, ABentJointMovesExactlyTheVerticesWeightedToIt) {
    lower->transform().setLocalEulerAngles({0, 0, 90});  // the lower bone turns to -x
    std::vector<Vec3> bent = skinned();
    EXPECT_EQ(bent[0], mesh->vertices[0]);  // the upper bone's vertex stays exactly
    expectNear(bent[2], lower->transform().transformPoint({0.5f, 1, 0}), "on the lower bone");
    // In the bone's space the vertex is (0.5, 1, 0). A quarter turn about z makes it (-1, 0.5, 0),
    // and the joint's height of 1 gives (-1, 1.5, 0).
    expectNear(bent[2], {-1, 1.5f, 0}, "on the lower bone");
    // Half and half: between where either bone alone would put it.
    Vec3 byUpperAtJoint = mesh->vertices[1];
    Vec3 byLowerAtJoint = lower->transform().transformPoint({0.5f, 0, 0});
    // The midpoint of (0.5, 1, 0) and (0, 1.5, 0), which is (0.25, 1.25, 0).
    expectNear(bent[1], (byUpperAtJoint + byLowerAtJoint) * 0.5f, "at the joint");
}

TEST_F(Skinning, WeightsAreNormalisedBeforeTheyBlend) {
    lower->transform().setLocalEulerAngles({0, 0, 90});
    std::vector<Vec3> half = skinned();
    // Weights 3 and 3 mean the same as 0.5 and 0.5; summed unscaled they would put the vertex six
    // times as far from the origin.
    mesh->boneWeights[1] = {{0, 1, 0, 0}, {3, 3, 0, 0}};
    mesh->markChanged();
    EXPECT_EQ(skin->check(), "");
    std::vector<Vec3> scaled = skinned();
    expectNear(scaled[1], half[1], "weights 3 and 3");
    BoneWeight n = BoneWeight{{0, 1, 2, 0}, {1, 2, 1, 0}}.normalized();
    EXPECT_FLOAT_EQ(n.total(), 1);
    EXPECT_FLOAT_EQ(n.weight[1], 0.5f);
    mesh->normalizeBoneWeights();
    EXPECT_FLOAT_EQ(mesh->boneWeights[1].weight[0], 0.5f);
}

TEST_F(Skinning, NormalsTurnWithTheirBones) {
    lower->transform().setLocalEulerAngles({0, 0, 90});
    std::vector<Mat4> palette;
    skin->bonePalette(palette);
    // A normal is turned but not shifted: the joint's offset of 1 along y must not be added.
    expectNear(skinNormal(palette, BoneWeight::single(1), {1, 0, 0}), {0, 1, 0}, "turned normal");
    expectNear(skinNormal(palette, BoneWeight::single(0), {1, 0, 0}), {1, 0, 0}, "still normal");
}

TEST_F(Skinning, ABoneThatIsGoneHoldsItsVerticesWhereTheMeshWasModelled) {
    skin->transform().setPosition({0, 0, 5});
    upper->transform().setLocalEulerAngles({0, 0, 45});
    world.destroy(*lower);
    step();
    ASSERT_FALSE(skin->bones[1]);
    std::vector<Vec3> out = skinned();
    // A lost bone's vertices follow the figure itself and not the parent bone, so Upper's turn of
    // 45 degrees leaves this one at (0.5, 2, 5).
    expectNear(out[2], skin->transform().transformPoint(mesh->vertices[2]), "orphaned vertex");
    // The culling sphere still holds it, measured from the mesh rather than from the lost bone.
    Vec3 centre;
    float radius;
    skin->worldSphere(centre, radius);
    for (Vec3 p : out) EXPECT_LE(glm::distance(p, centre), radius + 1e-4f);
}

TEST_F(Skinning, TheWorldSphereHoldsTheBentMesh) {
    for (Vec3 euler : {Vec3(0), Vec3(0, 0, 120), Vec3(80, 30, -60)}) {
        lower->transform().setLocalEulerAngles(euler);
        upper->transform().setLocalEulerAngles(-euler * 0.5f);
        Vec3 centre;
        float radius;
        skin->worldSphere(centre, radius);
        for (Vec3 p : skinned()) EXPECT_LE(glm::distance(p, centre), radius + 1e-4f);
    }
}

// Bad skin data draws nothing and says why once, naming the object.
TEST_F(Skinning, BadSkinDataIsRefusedWithAClearMessage) {
    // Each row damages one thing and gives the exact text expected after the renderer's name.
    struct Case {
        std::function<void(Mesh&, SkinnedMeshRenderer&)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {[](Mesh& m, SkinnedMeshRenderer&) { m.boneWeights[2] = BoneWeight::single(5); },
         "its mesh is broken: vertex 2 is weighted to bone 5, but the mesh has 2 bind poses"},
        {[](Mesh& m, SkinnedMeshRenderer&) { m.boneWeights[1] = {}; },
         "its mesh is broken: vertex 1 is weighted to no bone"},
        {[](Mesh& m, SkinnedMeshRenderer&) { m.boneWeights[0].weight[1] = -0.5f; },
         "its mesh is broken: vertex 0 has a bone weight of -0.5"},
        {[](Mesh& m, SkinnedMeshRenderer&) { m.boneWeights.pop_back(); },
         "its mesh is broken: it has 2 bone weights for 3 vertices"},
        {[this](Mesh&, SkinnedMeshRenderer& r) { r.bones.push_back(&upper->transform()); },
         "its mesh has 2 bind poses for 3 bones"},
        {[](Mesh& m, SkinnedMeshRenderer&) { m.boneWeights.clear(); }, "its mesh has no bone weights"},
        {[](Mesh& m, SkinnedMeshRenderer& r) {
             // One more than the limit of 64. The bones are resized to match, or the differing
             // counts could be reported instead.
             m.bindposes.assign(SkinnedMeshRenderer::kMaxBones + 1, Mat4(1));
             r.bones.resize(m.bindposes.size());
         },
         "it has 65 bones, more than the 64 a mesh may have"},
    };
    for (const Case& c : cases) {
        Mesh keep = *mesh;
        auto bones = skin->bones;
        c.spoil(*mesh, *skin);
        // The mesh's arrays are edited directly, so the change has to be announced before
        // drawable() is asked.
        mesh->markChanged();
        EXPECT_FALSE(skin->drawable());
        // Asked twice so that the count of 1 below proves the message is not repeated.
        EXPECT_FALSE(skin->drawable());
        std::string line = std::string("SkinnedMeshRenderer on Figure draws nothing: ") + c.message;
        EXPECT_EQ(world.log().count(line), 1) << line;
        *mesh = keep;
        skin->bones = bones;
        EXPECT_TRUE(skin->drawable());
    }
}

TEST_F(Skinning, TheRendererJoinsTheSceneWhileEnabled) {
    auto& live = RenderScene::of(world).skinnedMeshRenderers;
    EXPECT_EQ(live.size(), 1u);
    skin->object().setActive(false);
    EXPECT_EQ(live.size(), 0u);
}

}  // namespace
}  // namespace iw
