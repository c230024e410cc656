/*
 * Keeps two lists of materials by slot, the shared ones and the renderer's own, and lets an own
 * one win when drawing. The lists grow separately and on demand, so lookups check the slot against
 * each list's size.
 */
#include "engine/render/renderer.h"

#include "engine/core/world.h"
#include "engine/render/render_scene.h"

#include <algorithm>

namespace iw {

Material& ownMaterial(std::shared_ptr<Material>& own, const Material* shared) {
    if (!own) own = shared ? std::make_shared<Material>(*shared) : std::make_shared<Material>();
    return *own;
}

void Renderer::describe(TypeBuilder& t) {
    t.field("materials", &Renderer::sharedMaterials).field("sortingOrder", &Renderer::sortingOrder);
}

Material& Renderer::material(size_t slot) {
    if (own.size() <= slot) own.resize(slot + 1);
    // Growing `own` moves the pointers and not the materials, so a reference returned earlier
    // stays valid until its slot is replaced or reset.
    return ownMaterial(own[slot], sharedMaterial(slot));
}

void Renderer::setMaterial(std::shared_ptr<Material> m, size_t slot) {
    if (own.size() <= slot) own.resize(slot + 1);
    // A null material empties the slot, which then draws with the shared one again.
    own[slot] = std::move(m);
}

bool Renderer::hasOwnMaterial(size_t slot) const { return slot < own.size() && own[slot]; }

void Renderer::setSharedMaterial(std::shared_ptr<Material> m, size_t slot) {
    if (sharedMaterials.size() <= slot) sharedMaterials.resize(slot + 1);
    sharedMaterials[slot].asset = std::move(m);
    sharedMaterials[slot].path.clear();
    if (slot < own.size()) own[slot].reset();
}

const Material* Renderer::sharedMaterial(size_t slot) const {
    return slot < sharedMaterials.size() ? sharedMaterials[slot].get() : nullptr;
}

const Material* Renderer::drawnMaterial(size_t slot) const {
    if (hasOwnMaterial(slot)) return own[slot].get();
    return sharedMaterial(slot);
}

// Either list may be the longer: `material(2)` on a renderer without shared materials makes the
// count 3.
size_t Renderer::materialCount() const { return std::max(sharedMaterials.size(), own.size()); }

void MeshRenderer::onEnable() { RenderScene::of(world()).meshRenderers.add(*this, liveSlot); }
void MeshRenderer::onDisable() { RenderScene::of(world()).meshRenderers.remove(liveSlot); }

}  // namespace iw
