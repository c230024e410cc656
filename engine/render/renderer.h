// What every drawn component shares: its materials and a sorting order. A renderer draws
// with the shared materials of its asset until code asks to change one: `material()` then
// copies the shared material (or a default one) into a copy of its own, and the renderer
// draws that copy from then on, so the change touches no other renderer.
#pragma once

#include "engine/core/component.h"
#include "engine/render/material.h"

#include <memory>
#include <vector>

namespace iw {

class Renderer : public Component {
public:
    static constexpr const char* typeName = "Renderer";
    static void describe(TypeBuilder& t);

    std::vector<AssetRef<Material>> sharedMaterials;
    int sortingOrder = 0;  // among transparent things, higher draws later

    // The renderer's own material of that slot, copied from the shared one on first use.
    Material& material(size_t slot = 0);
    // Replaces the renderer's own material of that slot.
    void setMaterial(std::shared_ptr<Material> m, size_t slot = 0);
    bool hasOwnMaterial(size_t slot = 0) const;
    // Uses another shared material for that slot and drops the slot's own copy.
    void setSharedMaterial(std::shared_ptr<Material> m, size_t slot = 0);
    const Material* sharedMaterial(size_t slot = 0) const;
    // What the slot draws with: the own copy, else the shared material; null with neither.
    const Material* drawnMaterial(size_t slot = 0) const;
    size_t materialCount() const;

private:
    std::vector<std::shared_ptr<Material>> own;  // by slot; empty entries use the shared one
};

// A shared material made the renderer's own: copied on the first call, kept afterwards.
// Projectors and particle systems hold a single material this way.
Material& ownMaterial(std::shared_ptr<Material>& own, const Material* shared);

// Draws the mesh of the MeshFilter on the same object.
class MeshRenderer : public Renderer {
public:
    static constexpr const char* typeName = "MeshRenderer";
    static void describe(TypeBuilder& t) { Renderer::describe(t); }

    void onEnable() override;
    void onDisable() override;

private:
    int32_t liveSlot = -1;
};

}  // namespace iw
