// The kit of generated meshes by name, for scene data and code: "Warship/Destroyer/Foe",
// "Turret/Gun/Friend", "Robot/Arm/Foe", "Soldier/Friend",
// "Soldier/Body/Friend" (skinned), "Shore/Rock2", "Sea/Mine",
// "Marker/Foe" ... (kitMeshNames() lists them all). Each is made once per world, on first
// use, and shared; a KitMesh component shows one on its object's mesh filter.
#pragma once

#include "engine/core/component.h"
#include "engine/render/mesh.h"

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace art {

const std::vector<std::string>& kitMeshNames();
bool isKitMeshName(std::string_view name);
// A new copy of the kit mesh of that name; an empty mesh for an unknown name.
iw::Mesh makeKitMesh(std::string_view name);

// The kit meshes made so far in a world (a world record), shared by everyone showing them.
class MeshKit {
public:
    // Null for a name that is not in the kit.
    std::shared_ptr<iw::Mesh> get(std::string_view name);

private:
    std::map<std::string, std::shared_ptr<iw::Mesh>, std::less<>> made;
};

// Shows the kit mesh `mesh` on the MeshFilter of its object, set when it is created. A name
// that is not in the kit, or an object without a mesh filter, is reported in the log.
class KitMesh : public iw::Component {
public:
    static constexpr const char* typeName = "KitMesh";
    static void describe(iw::TypeBuilder& t);

    std::string mesh;

    void onCreate() override;
};

}  // namespace art
