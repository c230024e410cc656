// Which mesh an object shows: a mesh set in code, a shared mesh asset, or a generated
// primitive by name ("Box", "Sphere", ...). Changing the mesh through `mesh()` works on the
// filter's own copy, so a shared asset or primitive stays as it is for everyone else.
#pragma once

#include "engine/core/component.h"
#include "engine/render/mesh.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace iw {

class MeshFilter : public Component {
public:
    static constexpr const char* typeName = "MeshFilter";
    static void describe(TypeBuilder& t);

    // What the filter shows: its own mesh, else the mesh asset, else the named primitive;
    // null when it has none of them.
    const Mesh* sharedMesh() const;
    // The filter's own mesh, to change: a copy of the shown one made on first use.
    Mesh& mesh();
    // Shows a mesh built in code; `mesh()` returns it from then on.
    void setMesh(std::shared_ptr<Mesh> m);
    void setSharedMesh(std::shared_ptr<Mesh> m);  // drops the filter's own mesh
    void setPrimitive(std::string_view name);     // drops the filter's own mesh and the asset
    const std::string& primitive() const { return primitiveName; }

    void onCreate() override;

private:
    void reportUnknownPrimitive() const;

    std::string primitiveName;
    AssetRef<Mesh> meshAsset;
    std::shared_ptr<Mesh> own;
};

// The generated primitives of a world, each made once and shared by every filter showing it.
struct PrimitiveMeshes {
    // Null for a name that is no primitive.
    std::shared_ptr<const Mesh> get(std::string_view name);

private:
    std::map<std::string, std::shared_ptr<const Mesh>, std::less<>> made;
};

}  // namespace iw
