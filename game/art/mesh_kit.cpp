/*
 * Maps mesh names to the functions that generate them, and shares the results within a world. A
 * single table, built on first use, serves the name list, the name check and both ways of getting
 * a mesh. makeKitMesh generates a fresh mesh on each call, while MeshKit::get keeps what it made.
 * KitMesh goes through the world's MeshKit when it is created and puts the shared mesh on its
 * object's filter.
 */
#include "game/art/mesh_kit.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/mesh_filter.h"
#include "game/art/figure_body.h"
#include "game/art/figure_kit.h"
#include "game/art/ship_kit.h"
#include "game/art/shore_kit.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace art {

namespace {

using Maker = std::function<iw::Mesh()>;

// Neutral is left out because only the radar mark has a neutral form, which the table adds
// separately.
constexpr std::pair<const char*, Side> kSides[] = {{"Friend", Side::Friend}, {"Foe", Side::Foe}};
constexpr std::pair<const char*, HullClass> kHulls[] = {
    {"Patrol", HullClass::Patrol}, {"Frigate", HullClass::Frigate},
    {"Destroyer", HullClass::Destroyer}, {"Battleship", HullClass::Battleship}};
constexpr std::pair<const char*, RobotPart> kRobotParts[] = {
    {"Torso", RobotPart::Torso}, {"Head", RobotPart::Head}, {"Arm", RobotPart::Arm},
    {"Thigh", RobotPart::Thigh}, {"Shin", RobotPart::Shin}, {"Foot", RobotPart::Foot}};
constexpr std::pair<const char*, SoldierPart> kSoldierParts[] = {
    {"Torso", SoldierPart::Torso}, {"Head", SoldierPart::Head},
    {"UpperArm", SoldierPart::UpperArm}, {"Forearm", SoldierPart::Forearm},
    {"Thigh", SoldierPart::Thigh}, {"Shin", SoldierPart::Shin}, {"Rifle", SoldierPart::Rifle}};

// Every name with its maker, in a fixed order.
const std::vector<std::pair<std::string, Maker>>& table() {
    // Filling the table only stores the makers; no mesh is generated until one is called.
    static const auto all = [] {
        std::vector<std::pair<std::string, Maker>> t;
        auto add = [&](std::string name, Maker m) { t.emplace_back(std::move(name), std::move(m)); };
        for (auto [sideName, side] : kSides) {
            std::string s = sideName;
            for (auto [hullName, hull] : kHulls) {
                // The makers run long after these loops have ended, so they capture the side, hull
                // and part by value. "Warship/" and "Hull/" entries differ only in the last
                // argument to warship().
                add(std::string("Warship/") + hullName + "/" + s, [=] { return warship(hull, side, true); });
                add(std::string("Hull/") + hullName + "/" + s, [=] { return warship(hull, side, false); });
            }
            add("Turret/Gun/" + s, [=] { return gunTurret(side, 2); });
            add("Turret/ShoreBase/" + s, [=] { return shoreTurretBase(side); });
            add("Turret/ShoreHead/" + s, [=] { return shoreTurretHead(side); });
            add("Submarine/" + s, [=] { return submarine(side); });
            add("Robot/" + s, [=] { return robot(side); });
            add("Robot/Body/" + s, [=] { return robotBody(side); });
            for (auto [partName, part] : kRobotParts)
                add(std::string("Robot/") + partName + "/" + s, [=] { return robotPart(part, side); });
            add("Soldier/" + s, [=] { return soldier(side); });
            add("Soldier/Body/" + s, [=] { return soldierBody(side); });
            for (auto [partName, part] : kSoldierParts)
                add(std::string("Soldier/") + partName + "/" + s, [=] { return soldierPart(part, side); });
            add("Marker/" + s, [=] { return radarMark(side); });
        }
        add("Marker/Neutral", [] { return radarMark(Side::Neutral); });
        add("Shore/Beach", beach);
        // Gives "Shore/Rock1" to "Shore/Rock3", the number in the name being the one passed to
        // rock().
        for (uint32_t v = 1; v <= 3; ++v) add("Shore/Rock" + std::to_string(v), [v] { return rock(v); });
        add("Shore/Cliff", cliff);
        add("Shore/Pier", pier);
        add("Shore/Bunker", bunker);
        add("Shore/Palm", palm);
        add("Sea/Mine", seaMine);
        add("Sea/Buoy", buoy);
        add("Sea/Checkpoint", checkpointRing);
        return t;
    }();
    return all;
}

// Compares names one by one, and the match must be exact, case included. The pointer stays valid
// because the table is not changed once built.
const Maker* find(std::string_view name) {
    for (const auto& [n, m] : table())
        if (n == name) return &m;
    return nullptr;
}

}  // namespace

// The names are copied from the table once, in its order, so a new table entry shows up here by
// itself.
const std::vector<std::string>& kitMeshNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& entry : table()) n.push_back(entry.first);
        return n;
    }();
    return names;
}

bool isKitMeshName(std::string_view name) { return find(name) != nullptr; }

// Runs the maker every time and leaves MeshKit alone, so the caller may change the result without
// touching what others show.
iw::Mesh makeKitMesh(std::string_view name) {
    const Maker* m = find(name);
    return m ? (*m)() : iw::Mesh{};
}

// Only a name's first request runs its maker. The map holds a reference too, so a mesh lives at
// least as long as this kit, even when nothing shows it. Because the mesh is shared, a change made
// through the returned pointer appears wherever it is shown. Unknown names are not remembered and
// are searched for again each time.
std::shared_ptr<iw::Mesh> MeshKit::get(std::string_view name) {
    auto it = made.find(name);
    if (it != made.end()) return it->second;
    const Maker* m = find(name);
    if (!m) return nullptr;
    auto mesh = std::make_shared<iw::Mesh>((*m)());
    made.emplace(std::string(name), mesh);
    return mesh;
}

void KitMesh::describe(iw::TypeBuilder& t) { t.field("mesh", &KitMesh::mesh); }

// Reads `mesh` once, so the name must be set and the MeshFilter present before this runs; a later
// change of name does nothing here. On either failure it logs and returns without setting a mesh.
void KitMesh::onCreate() {
    auto* filter = object().getComponent<iw::MeshFilter>();
    if (!filter) {
        log().error("KitMesh on " + object().name + " has no MeshFilter to show " + mesh + " on");
        return;
    }
    // The record belongs to the world, so components there with the same name get the same mesh
    // object.
    std::shared_ptr<iw::Mesh> m = world().record<MeshKit>().get(mesh);
    if (!m) {
        log().error("KitMesh on " + object().name + ": no kit mesh named \"" + mesh + "\"");
        return;
    }
    filter->setSharedMesh(std::move(m));
}

}  // namespace art
