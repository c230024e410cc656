/*
 * Picks the mesh to show in a fixed order: the filter's own, then the asset, then the named
 * primitive. The first call to mesh() copies the shown one into the own slot, which wins from then
 * on until setSharedMesh or setPrimitive empties it.
 */
#include "engine/render/mesh_filter.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/primitives.h"

namespace iw {

std::shared_ptr<const Mesh> PrimitiveMeshes::get(std::string_view name) {
    if (auto it = made.find(name); it != made.end()) return it->second;
    if (!isPrimitiveName(name)) return nullptr;
    auto mesh = std::make_shared<const Mesh>(makePrimitive(name));
    made.emplace(std::string(name), mesh);
    return mesh;
}

void MeshFilter::describe(TypeBuilder& t) {
    t.field("primitive", &MeshFilter::primitiveName).field("mesh", &MeshFilter::meshAsset);
}

const Mesh* MeshFilter::sharedMesh() const {
    if (own) return own.get();
    if (meshAsset) return meshAsset.get();
    if (primitiveName.empty()) return nullptr;
    // The raw pointer stays valid after the temporary shared_ptr is gone, because the world's
    // PrimitiveMeshes keeps its own reference and never removes entries.
    return world().record<PrimitiveMeshes>().get(primitiveName).get();
}

Mesh& MeshFilter::mesh() {
    if (!own) {
        const Mesh* shown = sharedMesh();
        own = shown ? std::make_shared<Mesh>(*shown) : std::make_shared<Mesh>();
    }
    return *own;
}

void MeshFilter::setMesh(std::shared_ptr<Mesh> m) { own = std::move(m); }

void MeshFilter::setSharedMesh(std::shared_ptr<Mesh> m) {
    own.reset();
    meshAsset.asset = std::move(m);
    meshAsset.path.clear();
}

void MeshFilter::setPrimitive(std::string_view name) {
    own.reset();
    meshAsset = {};
    primitiveName = name;
    reportUnknownPrimitive();
}

// The name can also arrive through the described field, without setPrimitive, so it is checked
// here too.
void MeshFilter::onCreate() { reportUnknownPrimitive(); }

void MeshFilter::reportUnknownPrimitive() const {
    if (primitiveName.empty() || isPrimitiveName(primitiveName)) return;
    std::string known;
    for (const char* n : primitiveNames()) known += str(known.empty() ? "" : ", ", n);
    log().error(str("MeshFilter on ", object().path(), ": no primitive is named \"", primitiveName,
                    "\" (the primitives are ", known, ")"));
}

}  // namespace iw
