/*
 * Reaches the RenderScene that a world keeps as its record.
 */
#include "engine/render/render_scene.h"

#include "engine/core/world.h"

namespace iw {

RenderScene& RenderScene::of(World& world) { return world.record<RenderScene>(); }

}  // namespace iw
