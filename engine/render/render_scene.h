// Everything a renderer draws in a frame: the live cameras, lights, renderers, projectors and
// particle systems of the current scene. A world record that components join when they are
// enabled on an active object and leave when disabled, so a backend reads plain arrays each
// frame, with no search and no allocation.
#pragma once

#include "engine/core/live_list.h"

namespace iw {

class World;
class Camera;
class Light;
class MeshRenderer;
class SkinnedMeshRenderer;
class LineRenderer;
class SpriteRenderer;
class Projector;
class ParticleSystem;

struct RenderScene {
    LiveList<Camera> cameras;
    LiveList<Light> lights;
    LiveList<MeshRenderer> meshRenderers;
    LiveList<SkinnedMeshRenderer> skinnedMeshRenderers;
    LiveList<LineRenderer> lineRenderers;
    LiveList<SpriteRenderer> spriteRenderers;
    LiveList<Projector> projectors;
    LiveList<ParticleSystem> particleSystems;

    static RenderScene& of(World& world);
};

}  // namespace iw
