// Draws the mesh of the MeshFilter on the same object bent by a skeleton: each vertex moves
// with up to four bones (linear blend skinning). Per frame the renderer builds the bone
// palette, each bone's cached world pose times the mesh's bind pose of that bone, and the
// GPU blends the vertices by it; without a renderer (a headless run) nothing is computed.
// A bone that is gone holds its vertices where the mesh was modelled, on this object.
#pragma once

#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

#include <span>
#include <string>
#include <vector>

namespace iw {

class SkinnedMeshRenderer : public Renderer {
public:
    static constexpr const char* typeName = "SkinnedMeshRenderer";
    static void describe(TypeBuilder& t);
    // The most bones one mesh may have: the GPU palette's size.
    static constexpr int kMaxBones = 64;

    // By the mesh's bone index: bone i moves the vertices weighted to bone i.
    std::vector<Ref<Transform>> bones;

    // The MeshFilter's mesh, or null.
    const Mesh* sharedMesh() const;
    // Why the mesh cannot be drawn with these bones (not skinned, bind poses and bones of
    // different counts, too many bones, a bad mesh), or "".
    std::string check() const;
    // Whether it draws; a reason not to is logged once, until the mesh or bones change.
    bool drawable() const;
    // The bone palette: bone i's world pose times bind pose i, for each bone.
    void bonePalette(std::vector<Mat4>& out) const;
    // A sphere in the world that holds the skinned mesh in the bones' present pose.
    void worldSphere(Vec3& centre, float& radius) const;

    void onEnable() override;
    void onDisable() override;

private:
    void measureReach(const Mesh& mesh) const;

    int32_t liveSlot = -1;
    // How far each bone's vertices lie from it in the bind pose, for the bounding sphere.
    mutable std::vector<float> reach;
    // How far they lie from the mesh's origin, where they stay when their bone is gone.
    mutable std::vector<float> modelReach;
    mutable uint64_t reachMesh = 0;
    mutable uint32_t reachRevision = 0;
    // The last check's verdict and what it looked at, so it runs again only on a change.
    mutable std::string verdict;
    mutable uint64_t checkedMesh = 0;
    mutable uint32_t checkedRevision = 0;
    mutable size_t checkedBones = 0;
};

// The shader's blend on the CPU: the weighted sum of the vertex's bone matrices.
Mat4 skinMatrix(std::span<const Mat4> palette, const BoneWeight& w);
Vec3 skinPosition(std::span<const Mat4> palette, const BoneWeight& w, Vec3 p);
// Turned, not normalised, as the vertex shader hands it on.
Vec3 skinNormal(std::span<const Mat4> palette, const BoneWeight& w, Vec3 n);

}  // namespace iw
