/*
 * Enters the render module's components in a type registry and its asset records in an asset
 * store. The two functions share no state, so neither depends on the other having run.
 */
#include "engine/render/render_types.h"

#include "engine/core/reflection.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/particle_system.h"
#include "engine/render/projector.h"
#include "engine/render/render_settings.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/asset_store.h"

namespace iw {

// Renderer itself is not added: MeshRenderer and SkinnedMeshRenderer bring in its fields by
// calling its `describe` from their own.
void registerRenderTypes(TypeRegistry& types) {
    types.add<Camera>();
    types.add<Light>();
    types.add<MeshFilter>();
    types.add<MeshRenderer>();
    types.add<SkinnedMeshRenderer>();
    types.add<LineRenderer>();
    types.add<SpriteRenderer>();
    types.add<Projector>();
    types.add<ParticleSystem>();
    types.add<SceneRenderSettings>();
}

void registerRenderAssets(AssetStore& store) {
    store.registerRecord<Material>();
    store.registerRecord<Mesh>();
    store.registerRecord<Sprite>();
}

}  // namespace iw
