/*
 * Checks that a mesh and its bones fit together, builds the matrices that pose it, and bounds the
 * posed result with a sphere. Both the check and the measured bone reaches are cached against the
 * mesh's identity and revision, so the const methods that use them update stored state. The
 * palette from `bonePalette` is what the free skinning functions take, and it leads straight to
 * world space.
 */
#include "engine/render/skinned_mesh_renderer.h"

#include "engine/core/assert.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/render_scene.h"

#include <algorithm>

namespace iw {

void SkinnedMeshRenderer::describe(TypeBuilder& t) {
    Renderer::describe(t);
    t.field("bones", &SkinnedMeshRenderer::bones);
}

const Mesh* SkinnedMeshRenderer::sharedMesh() const {
    const MeshFilter* filter = object().getComponent<MeshFilter>();
    return filter ? filter->sharedMesh() : nullptr;
}

std::string SkinnedMeshRenderer::check() const {
    const Mesh* mesh = sharedMesh();
    if (!mesh) return "it has no mesh";
    if (!mesh->skinned()) return "its mesh has no bone weights";
    // Bones and bind poses are paired by index, so their counts must agree.
    if (mesh->bindposes.size() != bones.size())
        return str("its mesh has ", mesh->bindposes.size(), " bind poses for ", bones.size(), " bones");
    if (bones.size() > size_t(kMaxBones))
        return str("it has ", bones.size(), " bones, more than the ", kMaxBones, " a mesh may have");
    if (std::string why = mesh->check(); !why.empty()) return "its mesh is broken: " + why;
    return "";
}

bool SkinnedMeshRenderer::drawable() const {
    const Mesh* mesh = sharedMesh();
    uint64_t identity = mesh ? mesh->identity() : 0;
    uint32_t revision = mesh ? mesh->revision() : 0;
    // Identity 0 stands for no mesh and never reuses the stored verdict. Swapping one bone for
    // another leaves the count alone and so triggers no new check.
    if (identity == checkedMesh && revision == checkedRevision && bones.size() == checkedBones && identity)
        return verdict.empty();
    checkedMesh = identity;
    checkedRevision = revision;
    checkedBones = bones.size();
    std::string why = check();
    // Logs only when the reason changes, so a renderer that stays broken does not repeat its error
    // at each call.
    if (why != verdict && !why.empty())
        world().log().error(str("SkinnedMeshRenderer on ", object().path(), " draws nothing: ", why));
    verdict = why;
    return why.empty();
}

void SkinnedMeshRenderer::bonePalette(std::vector<Mat4>& out) const {
    const Mesh* mesh = sharedMesh();
    out.resize(bones.size());
    if (!mesh || mesh->bindposes.size() < bones.size()) return;
    const Mat4& here = transform().localToWorld();
    for (size_t i = 0; i < bones.size(); ++i) {
        const Transform* bone = bones[i].get();
        // The bind pose takes a vertex from mesh space into the bone's space, and the bone's
        // matrix takes it on to the world. For a missing bone the vertex stays in mesh space, so
        // the renderer's own matrix places it alone.
        out[i] = bone ? bone->localToWorld() * mesh->bindposes[i] : here;
    }
}

void SkinnedMeshRenderer::measureReach(const Mesh& mesh) const {
    reachMesh = mesh.identity();
    reachRevision = mesh.revision();
    // -1 marks a bone that moves no vertex, while 0 is a real reach: a vertex exactly at the bone.
    reach.assign(mesh.bindposes.size(), -1.0f);
    modelReach.assign(mesh.bindposes.size(), -1.0f);
    size_t n = std::min(mesh.vertices.size(), mesh.boneWeights.size());
    for (size_t v = 0; v < n; ++v) {
        const BoneWeight& w = mesh.boneWeights[v];
        for (size_t k = 0; k < 4; ++k) {
            // Written as a negated test so that a NaN weight is skipped along with zero and
            // negative ones.
            if (!(w.weight[k] > 0) || w.bone[k] < 0 || size_t(w.bone[k]) >= reach.size()) continue;
            Vec3 inBone = Vec3(mesh.bindposes[size_t(w.bone[k])] * Vec4(mesh.vertices[v], 1));
            float& r = reach[size_t(w.bone[k])];
            r = std::max(r, glm::length(inBone));
            // Measured from the mesh's origin, for use when the bone is missing and the renderer's
            // matrix stands in.
            float& m = modelReach[size_t(w.bone[k])];
            m = std::max(m, glm::length(mesh.vertices[v]));
        }
    }
}

// Each bone's vertices lie within its reach of the bone, so every blend of them lies in the
// box around those spheres.
void SkinnedMeshRenderer::worldSphere(Vec3& centre, float& radius) const {
    centre = transform().position();
    radius = 0;
    const Mesh* mesh = sharedMesh();
    if (!mesh) return;
    if (reachMesh != mesh->identity() || reachRevision != mesh->revision()) measureReach(*mesh);
    Vec3 lo(0), hi(0);
    bool any = false;
    for (size_t i = 0; i < bones.size() && i < reach.size(); ++i) {
        if (reach[i] < 0) continue;
        const Transform* bone = bones[i].get();
        const Transform& t = bone ? *bone : transform();
        const Mat4& m = t.localToWorld();
        // The largest of the three axis scales keeps the sphere big enough under uneven scaling: a
        // reach of 0.5 scaled by (1, 3, 1) becomes 1.5.
        float scale = std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
        Vec3 at = Vec3(m[3]);
        Vec3 r((bone ? reach[i] : modelReach[i]) * scale);
        lo = any ? glm::min(lo, at - r) : at - r;
        hi = any ? glm::max(hi, at + r) : at + r;
        any = true;
    }
    // With no weighted bone the result stays a point at the renderer's position.
    if (!any) return;
    centre = (lo + hi) * 0.5f;
    // Half the box's diagonal encloses its corners, so the result is looser than the bone spheres:
    // a single one of radius 1 gives about 1.73.
    radius = glm::length(hi - lo) * 0.5f;
}

void SkinnedMeshRenderer::onEnable() { RenderScene::of(world()).skinnedMeshRenderers.add(*this, liveSlot); }
void SkinnedMeshRenderer::onDisable() { RenderScene::of(world()).skinnedMeshRenderers.remove(liveSlot); }

Mat4 skinMatrix(std::span<const Mat4> palette, const BoneWeight& w) {
    BoneWeight n = w.normalized();
    Mat4 m(0);
    for (size_t k = 0; k < 4; ++k) {
        // Skipping zero weights before the assertion lets unused entries hold any bone index.
        if (n.weight[k] == 0) continue;
        IW_ASSERT(n.bone[k] >= 0 && size_t(n.bone[k]) < palette.size(), "a bone weight outside the palette");
        m += palette[size_t(n.bone[k])] * n.weight[k];
    }
    return m;
}

Vec3 skinPosition(std::span<const Mat4> palette, const BoneWeight& w, Vec3 p) {
    return Vec3(skinMatrix(palette, w) * Vec4(p, 1));
}

Vec3 skinNormal(std::span<const Mat4> palette, const BoneWeight& w, Vec3 n) {
    // The 3x3 part leaves out translation, which must not move a direction. Scaling and blending
    // can change the length, so the result is not unit length in general.
    return glm::mat3(skinMatrix(palette, w)) * n;
}

}  // namespace iw
