/*
 * Draws the world once per frame, camera by camera. For each camera it picks lights, gathers items
 * into an opaque and a transparent list, batches their instances into a shared stream, and then
 * draws opaque meshes, sea, projections, sky and transparent items in that order. `atmosphere`,
 * `fog` and `lighting` hold the current camera's values while its passes run. Batches refer to
 * items by position, so the lists must not be reordered once batched. start must succeed before
 * draw does anything, and the GL calls need the context current, shutdown's included.
 */
#include "engine/render/gl/gl_renderer.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/display.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/particle_system.h"
#include "engine/render/projector.h"
#include "engine/render/render_scene.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/gl/blend_state.h"
#include "engine/scene/asset_store.h"
#include "engine/scene/project.h"
#include "engine/services/video.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace iw {

static_assert(shaders::kMaxBones == SkinnedMeshRenderer::kMaxBones, "the GPU palette holds every bone");

namespace {

// The range test comes first, as shifting by a negative count or by 32 and more is undefined. A
// mask of -1 holds all 32 layers.
bool layerIn(int mask, int layer) { return layer >= 0 && layer < 32 && ((uint32_t(mask) >> layer) & 1u); }

// Unlit shaders by the names scene data gives them ("Unlit/Color", "Particles/Additive").
bool isUnlit(const Material& m) {
    std::string_view s = m.shader;
    return s.find("Unlit") != std::string_view::npos || s.starts_with("Particles") ||
           s.starts_with("Sprites") || s.starts_with("UI");
}

// Scale in xy and offset in zw; a material without the texture gets the identity, 1, 1, 0, 0.
Vec4 texTransformOf(const Material& m, std::string_view name) {
    const TextureProperty* t = m.findTexture(name);
    if (!t) return {1, 1, 0, 0};
    return {t->scale.x, t->scale.y, t->offset.x, t->offset.y};
}

// The longest of the three transformed axes, so a bounding sphere grown by it still covers the
// mesh when the scale is uneven: scales 1, 3 and 2 turn a radius of 2 into 6.
float maxScale(const Mat4& m) {
    return std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
}

void setCull(CullMode mode, bool mirrored) {
    if (mode == CullMode::Off) {
        glDisable(GL_CULL_FACE);
        return;
    }
    glEnable(GL_CULL_FACE);
    glCullFace(mode == CullMode::Front ? GL_FRONT : GL_BACK);
    // A mirroring scale turns clockwise corners counter-clockwise on the screen.
    glFrontFace(mirrored ? GL_CCW : GL_CW);
}

// The sea is on the project's "Water" layer; a project without one shows it to every camera.
int waterLayerOf(World& world) {
    static const Project defaults;
    const Project* project = world.service<Project>();
    return (project ? project : &defaults)->layer("Water").value_or(-1);
}

double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

GlRenderer::~GlRenderer() { shutdown(); }

std::string GlRenderer::describeContext() {
    auto text = [](GLenum e) {
        const GLubyte* s = glGetString(e);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return text(GL_VERSION) + ", " + text(GL_RENDERER);
}

// Recognises Mesa's software rasterisers by name; start keeps the answer for handOver.
bool GlRenderer::softwareContext() {
    const GLubyte* s = glGetString(GL_RENDERER);
    std::string_view name = s ? reinterpret_cast<const char*>(s) : "";
    return name.find("llvmpipe") != std::string_view::npos || name.find("softpipe") != std::string_view::npos;
}

void GlRenderer::setupAssetsRoot() {
    const std::filesystem::path root = AssetStore::rootOf(world());
    textures.setRoot(root);
    fonts.setRoot(root);
    textures.setLog(&world().log());
    fonts.setLog(&world().log());
}

std::string GlRenderer::buildPrograms() {
    // The skinned variants are the same source with a define in front, so a change to a shader
    // reaches both.
    const std::string skinnedSurface = std::string(shaders::kSkinnedDefine) + shaders::surface;
    const std::string skinnedProjector = std::string(shaders::kSkinnedDefine) + shaders::projector;
    std::string why = surface.rigid.build("surface", shaders::surface, dialect);
    if (why.empty()) why = surface.skinned.build("skinned surface", skinnedSurface.c_str(), dialect);
    if (why.empty()) why = projector.rigid.build("projector", shaders::projector, dialect);
    if (why.empty()) why = projector.skinned.build("skinned projector", skinnedProjector.c_str(), dialect);
    if (!why.empty()) return why;
    auto surfaceAt = [](const ShaderProgram& s) {
        return SurfaceUniforms{s.uniform("uViewProj"), s.uniform("uTexTransform"), s.uniform("uTexture"),
                               s.uniform("uColor"), s.uniform("uLit"), s.uniform("uAdditive"),
                               s.uniform("uCameraPos"), s.uniform("uAmbient"), s.uniform("uLightCount"),
                               s.uniform("uLightPos"), s.uniform("uLightDir"), s.uniform("uLightColor"),
                               s.uniform("uFog"), s.uniform("uFogColor")};
    };
    auto projectorAt = [](const ShaderProgram& p) {
        return ProjectorUniforms{p.uniform("uViewProj"), p.uniform("uProjector"), p.uniform("uProjectorDir"),
                                 p.uniform("uTexture"), p.uniform("uColor"), p.uniform("uTexTransform"),
                                 p.uniform("uAdditive")};
    };
    // Locations exist only once a program is linked, and each variant has its own, so they are
    // asked for after all four builds.
    surface.rigidAt = surfaceAt(surface.rigid);
    surface.skinnedAt = surfaceAt(surface.skinned);
    projector.rigidAt = projectorAt(projector.rigid);
    projector.skinnedAt = projectorAt(projector.skinned);
    if (!BonePalettes::attach(surface.skinned.handle()) || !BonePalettes::attach(projector.skinned.handle()))
        return "the skinned programs have no bone palette";
    return "";
}

std::string GlRenderer::start() {
    std::string why = buildPrograms();
    if (why.empty()) why = skyAndSea.start(dialect);
    if (why.empty()) why = effects.start(dialect);
    if (why.empty()) why = ui.start(dialect);
    // Whatever was built before the failure is released again through shutdown.
    if (!why.empty()) {
        shutdown();
        return why;
    }
    palettes.start();
    // Made now, not when the first particles show: its mipmaps make a software renderer
    // compile a program, which took a frame of play about 100 ms.
    textures.softDot();
    defaultTransparent.blend = BlendMode::Transparent;
    opaque.reserve(1024);
    transparent.reserve(1024);
    meshDraws.reserve(1024);
    scratch.reserve(1024);
    opaqueBatches.reserve(256);
    transparentBatches.reserve(256);
    cameras.reserve(8);
    lightOrder.reserve(64);
    setupAssetsRoot();
    software = softwareContext();
    glEnable(GL_DEPTH_TEST);
    glFrontFace(GL_CW);
    started = true;
    return "";
}

void GlRenderer::shutdown() {
    // surface.rigid is the first thing start builds, so its handle also tells of a start that
    // failed halfway, when `started` was not yet set.
    if (!started && !surface.rigid.handle()) return;
    started = false;
    sceneTarget.release();
    instances.release();
    palettes.release();
    surface.rigid.release();
    surface.skinned.release();
    projector.rigid.release();
    projector.skinned.release();
    meshes.release();
    textures.release();
    fonts.release();
    skyAndSea.release();
    effects.release();
    ui.release();
    videoQuad.release();
}

void GlRenderer::readPixels(int width, int height, std::vector<uint8_t>& rgba) const {
    // Four bytes per pixel, 2 by 3 pixels making 24 bytes; GL gives the bottom row first.
    rgba.resize(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

void GlRenderer::draw() {
    if (!started) return;
    double begin = now();
    ++frameNumber;
    drawCalls = 0;
    instances.beginFrame();
    palettes.beginFrame();
    paletteSeconds = 0;
    // One slot per skinned renderer, -1 until a camera sees the figure. paletteOf indexes it by
    // place in the scene's list, so that list must not change during the frame.
    figurePalettes.assign(RenderScene::of(world()).skinnedMeshRenderers.size(), -1);
    Vec2 screen = screenSize(world());
    const Video* film = world().service<Video>();
    // A film over the whole screen replaces the scene, and the frame still ends through
    // finishFrame so that errors and time are recorded.
    if (film && film->coversScreen()) {
        videoQuad.draw(film->picture(), film->pictureNumber(), int(screen.x), int(screen.y), true);
        finishFrame(begin);
        return;
    }
    GraphicsOptions graphics;
    if (const RenderSettings* rs = world().service<RenderSettings>()) {
        // A copy, as drawCamera changes it for each camera; without settings the defaults replace
        // last frame's values.
        atmosphere = *rs;
        graphics = rs->graphics();
    } else {
        atmosphere = Atmosphere{};
    }
    fog = fogUniform(atmosphere);
    waterLayer = waterLayerOf(world());
    skyAndSea.setDetail(graphics.seaDetail());
    skyAndSea.setCoarse(graphics.coarseShading());
    effects.setParticleFill(graphics.particleFill());

    int wide = int(screen.x), high = int(screen.y);
    bool scaled = graphics.renderScale < 1 && wide > 0 && high > 0;
    float scale = 1;
    if (scaled) {
        int w = SceneTarget::scaledSide(wide, graphics.renderScale);
        int h = SceneTarget::scaledSide(high, graphics.renderScale);
        // begin returns an empty text on success; otherwise wide, high and scale keep their
        // full-size values and the frame is drawn without the target.
        if (const char* why = sceneTarget.begin(w, h); *why) {
            reportOnce(why);
            scaled = false;
        } else {
            scale = float(w) / float(wide);
            wide = w;
            high = h;
        }
    }
    // glClear obeys the scissor and the depth mask, and both may be left over from earlier
    // drawing; the clear must reach the whole target, since cameras may cover only part of it.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, GLsizei(wide), GLsizei(high));
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    orderCameras(RenderScene::of(world()).cameras.all(), cameras);
    // Cameras run in the order orderCameras gives, later ones over earlier. With drawsUi off,
    // those whose rect.z is below 1 are left out.
    for (const Camera* c : cameras)
        if (drawsUi || c->rect.z >= 1) drawCamera(*c, scale);
    glDisable(GL_SCISSOR_TEST);
    // The scaled picture goes to the screen before the UI, which is thus drawn at the screen's own
    // size.
    if (scaled) sceneTarget.present(int(screen.x), int(screen.y));
    if (drawsUi) {
        ui.draw(world(), screen, textures, fonts);
        drawCalls += ui.drawCalls();
    }
    if (film && film->picture())
        videoQuad.draw(film->picture(), film->pictureNumber(), int(screen.x), int(screen.y), false);
    if (frameNumber % 60 == 0) meshes.evict(frameNumber);
    finishFrame(begin);
}

void GlRenderer::handOver() {
    // Flushing submits the calls recorded so far, so a software rasteriser can start on them while
    // the next batches are recorded.
    if (software) glFlush();
}

void GlRenderer::finishFrame(double begin) {
    reportGlError();
    drawSeconds = now() - begin;
}

void GlRenderer::reportOnce(const char* why) {
    if (reportedTarget) return;
    reportedTarget = true;
    world().log().error(str("The scene is drawn at full size: ", why));
}

// A GL error means a fault of the renderer: said once, with the frame it showed in.
void GlRenderer::reportGlError() {
    GLenum e = glGetError();
    if (e == GL_NO_ERROR || reportedGlError) return;
    reportedGlError = true;
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", unsigned(e));
    world().log().error(str("OpenGL error ", code, " in frame ", world().time().frame));
}

void GlRenderer::clearViewport(const Camera& camera) {
    glDepthMask(GL_TRUE);
    switch (camera.clearFlags) {
    // Skybox clears no colour, as drawCamera draws the sky later; Depth keeps what earlier cameras
    // drew. The scissor set by drawCamera holds these clears to the camera's rectangle.
    case ClearFlags::Skybox:
    case ClearFlags::Depth:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    case ClearFlags::SolidColor: {
        Color c = camera.backgroundColor;
        glClearColor(c.r, c.g, c.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    }
    case ClearFlags::Nothing:
        break;
    }
}

void GlRenderer::drawCamera(const Camera& camera, float scale) {
    Vec4 px = camera.pixelRect() * scale;
    // Edges are rounded, not sizes, so neighbours meet without gap or overlap: halves of 101
    // pixels share the edge at 50.5, rounded to 51, and get 51 and 50 pixels.
    GLint x = GLint(std::lround(px.x)), y = GLint(std::lround(px.y));
    GLsizei w = GLsizei(std::lround(px.x + px.z)) - x, h = GLsizei(std::lround(px.y + px.w)) - y;
    if (w <= 0 || h <= 0) return;
    glViewport(x, y, w, h);
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    clearViewport(camera);

    FrameView v = makeFrameView(camera);
    // A camera under the sea sees the water's own fog and colour, for this camera only.
    const Atmosphere scene = atmosphere;
    atmosphere = scene.seenFrom(v.position);
    // Fog needs both the scene's and the camera's consent; the uniform is made again because `fog`
    // still holds the scene's.
    atmosphere.fog = atmosphere.fog && camera.fog;
    fog = fogUniform(atmosphere);
    // Lights come first, since gatherItems asks lightMaskFor, which reads the chosen lights.
    gatherLights(v);
    gatherItems(v, Vec2(float(w), float(h)));

    bindSurface(v);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    for (size_t i = 0; i < opaqueBatches.size(); ++i) {
        drawBatch(opaque, opaqueBatches[i], false);
        if ((i + 1) % kBatchesPerHandOver == 0) handOver();
    }
    handOver();
    if (atmosphere.sea && (waterLayer < 0 || layerIn(camera.cullingMask, waterLayer))) {
        skyAndSea.drawSea(v, lighting, atmosphere, float(world().time().time));
        ++drawCalls;
    }
    drawProjections(v);
    // The sky is in place before the transparent items, which blend with what lies behind them.
    if (camera.clearFlags == ClearFlags::Skybox) drawCalls += skyAndSea.drawSky(v, lighting, atmosphere);
    handOver();
    drawTransparent(v);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // The next camera starts again from the scene's atmosphere, not from this one's view of it.
    atmosphere = scene;
    fog = fogUniform(atmosphere);
}

// Directional lights first, the brightest leading (it is the sun of the sky and the sea),
// then point and spot lights by how near their reach comes to the camera, up to the shader's
// limit.
void GlRenderer::gatherLights(const FrameView& v) {
    Lighting& l = lighting;
    Color amb = atmosphere.ambientLight;
    l.ambient = {amb.r, amb.g, amb.b};
    l.sunColor = Vec4(0);
    l.sunDirection = {0, 1, 0};
    auto strength = [](const Light* x) { return x->intensity * (x->color.r + x->color.g + x->color.b); };
    auto reachGap = [&](const Light* x) {
        return glm::distance(x->transform().position(), v.position) - x->range;
    };
    auto all = RenderScene::of(world()).lights.all();
    lightOrder.assign(all.begin(), all.end());
    std::sort(lightOrder.begin(), lightOrder.end(), [&](const Light* a, const Light* b) {
        bool da = a->type == LightType::Directional, db = b->type == LightType::Directional;
        if (da != db) return da;
        // Smaller keys come first. A light 10 away with range 4 has a gap of 6, one 30 away with
        // range 28 a gap of 2 and so goes ahead; inside a light's reach the gap is negative.
        float ka = da ? -strength(a) : reachGap(a), kb = db ? -strength(b) : reachGap(b);
        return ka != kb ? ka < kb : std::less<const Light*>()(a, b);
    });
    l.count = 0;
    for (const Light* light : lightOrder) {
        if (l.count == shaders::kMaxLights) break;
        if (light->type != LightType::Directional && reachGap(light) > v.camera->farClipPlane) continue;
        size_t i = size_t(l.count++);
        l.lights[i] = light;
        Vec3 p = light->transform().position(), d = light->direction();
        float type = light->type == LightType::Directional ? 0.0f : light->type == LightType::Point ? 1.0f : 2.0f;
        Color c = light->color;
        float k = light->intensity;
        l.position[i] = {p, type};
        // The cosine of half the cone's angle, so 60 degrees give cos 30, about 0.866.
        l.direction[i] = {d, std::cos(glm::radians(light->spotAngle * 0.5f))};
        // Colour carries intensity already, and its fourth part the range, held above zero.
        l.color[i] = {c.r * k, c.g * k, c.b * k, std::max(light->range, 1e-3f)};
        // Directional lights sort first, so if index 0 is not one there is no sun and sunColor
        // keeps its alpha of 0. The direction is turned round to point at the light.
        if (i == 0 && type == 0) {
            l.sunDirection = -d;
            l.sunColor = {c.r * k, c.g * k, c.b * k, 1};
        }
    }
}

int GlRenderer::lightMaskFor(int layer, Vec3 centre, float radius) const {
    int mask = 0;
    // Bit i stands for lighting.lights[i], so lights 0 and 2 give 5, and the mask fits only the
    // current camera's choice. A point light of range 5 reaches a sphere of radius 2 up to 7 away.
    for (int i = 0; i < lighting.count; ++i) {
        const Light& light = *lighting.lights[size_t(i)];
        if (!layerIn(light.cullingMask, layer)) continue;
        if (light.type != LightType::Directional &&
            glm::distance(light.transform().position(), centre) > light.range + radius)
            continue;
        mask |= 1 << i;
    }
    return mask;
}

void GlRenderer::gatherItems(const FrameView& v, Vec2 viewport) {
    opaque.clear();
    transparent.clear();
    meshDraws.clear();
    uint32_t sequence = 0;
    const RenderScene& rs = RenderScene::of(world());
    // Depth along the view direction, not distance, so objects side by side on a plane facing the
    // camera get equal depths.
    auto depthOf = [&](Vec3 p) { return glm::dot(p - v.position, v.forward); };

    for (const MeshRenderer* r : rs.meshRenderers.all()) {
        const SceneObject& o = r->object();
        if (!layerIn(v.cullingMask, o.layer)) continue;
        const MeshFilter* filter = o.getComponent<MeshFilter>();
        const Mesh* mesh = filter ? filter->sharedMesh() : nullptr;
        if (!mesh || mesh->triangles.empty()) continue;
        MeshDraw d;
        d.mesh = mesh;
        d.model = o.transform().localToWorld();
        const Bounds& b = mesh->bounds();
        d.centre = Vec3(d.model * Vec4(b.center, 1));
        // The length of the extents is the radius of the sphere around the box: extents of 3, 4
        // and 0 give 5 before scaling.
        d.radius = glm::length(b.extents) * maxScale(d.model);
        if (!v.seesSphere(d.centre, d.radius)) continue;
        d.layer = o.layer;
        d.lightMask = lightMaskFor(o.layer, d.centre, d.radius);
        const Material* m = r->drawnMaterial(0);
        if (!m) m = &defaultMaterial;
        // The slot is the index d is about to take, so the item is made before the push.
        DrawItem item{DrawKind::Mesh, r, m, depthOf(d.centre), r->sortingOrder, sequence++,
                      int32_t(meshDraws.size())};
        item.mesh = mesh;
        // A negative determinant means an odd number of flipped axes: scale -1, 1, 1 is mirrored,
        // while -1, -1, 1 is only a turn.
        item.mirrored = glm::determinant(glm::mat3(d.model)) < 0;
        meshDraws.push_back(d);
        (m->blend == BlendMode::Opaque ? opaque : transparent).push_back(item);
    }
    gatherSkinned(v, sequence);
    for (const SpriteRenderer* s : rs.spriteRenderers.all()) {
        if (!layerIn(v.cullingMask, s->object().layer) || !s->sprite) continue;
        const Material* m = s->drawnMaterial(0);
        transparent.push_back({DrawKind::Sprite, s, m ? m : &defaultTransparent,
                               depthOf(s->transform().position()), s->sortingOrder, sequence++});
    }
    for (const LineRenderer* line : rs.lineRenderers.all()) {
        int n = line->positionCount();
        if (n < 2 || !layerIn(v.cullingMask, line->object().layer)) continue;
        // A line is sorted as one item, by the point midway between its two ends, whatever its
        // bends.
        Vec3 middle = (line->worldPosition(0) + line->worldPosition(n - 1)) * 0.5f;
        const Material* m = line->drawnMaterial(0);
        transparent.push_back({DrawKind::Line, line, m ? m : &defaultTransparent, depthOf(middle),
                               line->sortingOrder, sequence++});
    }
    for (const ParticleSystem* ps : rs.particleSystems.all()) {
        if (ps->particleCount() == 0 || !layerIn(v.cullingMask, ps->object().layer)) continue;
        const Material* m = ps->drawnMaterial();
        transparent.push_back({DrawKind::Particles, ps, m ? m : &defaultTransparent,
                               depthOf(ps->transform().position()), 0, sequence++});
    }
    // The order here matters: effects.build and the batches record positions in the lists, so
    // sorting comes first, and the upload waits until both lists have written their instances.
    groupOpaque(opaque, scratch);
    sortTransparent(transparent);
    effects.build(transparent, v, textures, viewport);
    batchInstances(opaque, opaqueBatches);
    batchInstances(transparent, transparentBatches);
    instances.upload();
    double begin = now();
    palettes.upload();
    paletteSeconds += now() - begin;
}

// Skinned meshes are placed by their palettes, which are in world space: their instance
// carries no model transform.
void GlRenderer::gatherSkinned(const FrameView& v, uint32_t& sequence) {
    auto figures = RenderScene::of(world()).skinnedMeshRenderers.all();
    for (size_t i = 0; i < figures.size(); ++i) {
        const SkinnedMeshRenderer& r = *figures[i];
        const SceneObject& o = r.object();
        if (!layerIn(v.cullingMask, o.layer)) continue;
        const Mesh* mesh = r.sharedMesh();
        if (!mesh || mesh->triangles.empty() || !r.drawable()) continue;
        MeshDraw d;
        d.mesh = mesh;
        r.worldSphere(d.centre, d.radius);
        if (!v.seesSphere(d.centre, d.radius)) continue;
        d.layer = o.layer;
        d.lightMask = lightMaskFor(o.layer, d.centre, d.radius);
        const Material* m = r.drawnMaterial(0);
        if (!m) m = &defaultMaterial;
        DrawItem item{DrawKind::Mesh, &r, m, glm::dot(d.centre - v.position, v.forward), r.sortingOrder,
                      sequence++, int32_t(meshDraws.size())};
        item.mesh = mesh;
        // Taken from the object's transform, because d.model is not set for a skinned mesh.
        item.mirrored = glm::determinant(glm::mat3(o.transform().localToWorld())) < 0;
        // Asked for only after the culling tests, so figures no camera sees cost no palette.
        item.palette = paletteOf(i);
        meshDraws.push_back(d);
        (m->blend == BlendMode::Opaque ? opaque : transparent).push_back(item);
    }
}

// A figure's palette is made when a camera first sees it in the frame, and kept for the rest.
int GlRenderer::paletteOf(size_t figure) {
    int& slot = figurePalettes[figure];
    // Later cameras in the frame find the slot filled and skip the bone work; draw resets it to
    // -1.
    if (slot < 0) {
        double begin = now();
        RenderScene::of(world()).skinnedMeshRenderers.all()[figure]->bonePalette(paletteScratch);
        slot = palettes.add(paletteScratch);
        paletteSeconds += now() - begin;
    }
    return slot;
}

// One batch per run of items that sameBatch joins, their instances written in item order.
void GlRenderer::batchInstances(const std::vector<DrawItem>& items, std::vector<MeshBatch>& out) {
    out.clear();
    for (size_t i = 0; i < items.size();) {
        size_t end = batchEnd(items, i);
        if (items[i].kind == DrawKind::Mesh) {
            // A batch holds its first item, its length and its first instance. If items 0 to 2
            // join, 3 is a sprite and 4 a mesh, an empty stream gives {0, 3, 0} and {4, 1, 3}; the
            // sprite gets no batch.
            MeshBatch b{uint32_t(i), uint32_t(end - i), uint32_t(instances.size())};
            for (size_t j = i; j < end; ++j) {
                const MeshDraw& d = meshDraws[size_t(items[j].slot)];
                instances.add(d.model, d.lightMask);
            }
            out.push_back(b);
        }
        i = end;
    }
}

// The camera's uniforms go to both variants; the rigid one is left in use.
void GlRenderer::bindSurface(const FrameView& v) {
    // Other passes switch programs on their own, so the remembered one is forgotten; otherwise
    // useSurface could skip a needed switch and the uniforms would go to the wrong program.
    boundProgram = nullptr;
    for (bool skinned : {true, false}) {
        const SurfaceUniforms& at = useSurface(skinned);
        setUniform(at.viewProj, v.viewProjection);
        setUniform(at.cameraPos, v.position);
        setUniform(at.ambient, lighting.ambient);
        setUniform(at.texture, 0);
        setUniform(at.lightCount, lighting.count);
        glUniform4fv(at.lightPos, shaders::kMaxLights, &lighting.position[0].x);
        glUniform4fv(at.lightDir, shaders::kMaxLights, &lighting.direction[0].x);
        glUniform4fv(at.lightColor, shaders::kMaxLights, &lighting.color[0].x);
        setUniform(at.fog, fog);
        setUniform(at.fogColor, atmosphere.fogColor);
    }
}

const GlRenderer::SurfaceUniforms& GlRenderer::useSurface(bool skinned) {
    const ShaderProgram& p = skinned ? surface.skinned : surface.rigid;
    if (boundProgram != &p) p.use();
    boundProgram = &p;
    return skinned ? surface.skinnedAt : surface.rigidAt;
}

void GlRenderer::drawBatch(const std::vector<DrawItem>& items, const MeshBatch& b, bool transparentPass) {
    // The first item speaks for the whole batch: its mesh, material, palette and mirroring are
    // used for all instances, so sameBatch has to join only items that agree in them.
    const DrawItem& item = items[b.first];
    const MeshDraw& d = meshDraws[size_t(item.slot)];
    const MeshCache::Entry& gpu = meshes.get(*d.mesh, frameNumber);
    if (gpu.indexCount == 0) return;
    const Material& m = *item.material;
    // The program has to be in use before the uniforms below, as glUniform writes to the current
    // one.
    const SurfaceUniforms& at = useSurface(item.palette >= 0);
    if (item.palette >= 0) palettes.bind(item.palette);
    setUniform(at.texTransform, texTransformOf(m, Material::kMainTexture));
    setUniform(at.color, m.color);
    setUniform(at.lit, isUnlit(m) ? 0 : 1);
    setUniform(at.additive, transparentPass && m.blend == BlendMode::Additive ? 1 : 0);
    setCull(m.cull, item.mirrored);
    setBlend(transparentPass ? m.blend : BlendMode::Opaque);
    // Transparent meshes test depth but do not write it, so they never hide an item blended later.
    glDepthMask(transparentPass ? GL_FALSE : GL_TRUE);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures.get(m.mainTexture()));
    // ES 3.0 has no draw call with a base instance, so the instance attributes are pointed at the
    // batch's first one instead.
    instances.attach(gpu.vao, b.instance);
    glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(b.count));
    ++drawCalls;
}

// Each projector draws the opaque meshes inside its frustum again, with its texture thrown
// along its forward: added as light (additive materials, caustics) or multiplied (shadows).
void GlRenderer::drawProjections(const FrameView& v) {
    auto projectors = RenderScene::of(world()).projectors.all();
    if (projectors.empty() || opaque.empty()) return;
    for (const ShaderProgram* program : {&projector.rigid, &projector.skinned}) {
        const ProjectorUniforms& at = program == &projector.rigid ? projector.rigidAt : projector.skinnedAt;
        program->use();
        setUniform(at.viewProj, v.viewProjection);
        setUniform(at.texture, 0);
    }
    // The same surfaces are drawn a second time at nearly the same depth: GL_LESS would reject
    // equal depths, and the offset pulls the copies slightly toward the camera.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -1);
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    for (const Projector* p : projectors) {
        const Material* m = p->drawnMaterial();
        if (!m) continue;
        std::string_view name = m->texture("_ShadowTex").empty() ? Material::kMainTexture : "_ShadowTex";
        if (m->texture(name).empty()) continue;
        bool additive = m->blend == BlendMode::Additive;
        // Additive light sums with the target; the other case multiplies, 0.8 under 0.5 becoming
        // 0.4 and white leaving the target alone.
        if (additive) glBlendFunc(GL_ONE, GL_ONE);
        else glBlendFunc(GL_DST_COLOR, GL_ZERO);
        Mat4 toProjector = p->projectionMatrix() * p->viewMatrix();
        // Only the planes are filled in, which is all seesSphere reads.
        FrameView frustum;
        frustum.planes = frustumPlanes(toProjector);
        // The rigid program comes last because drawProjected expects it in use.
        for (const ShaderProgram* program : {&projector.skinned, &projector.rigid}) {
            const ProjectorUniforms& at = program == &projector.rigid ? projector.rigidAt : projector.skinnedAt;
            program->use();
            setUniform(at.projector, toProjector);
            setUniform(at.projectorDir, p->transform().forward());
            setUniform(at.color, m->color);
            setUniform(at.texTransform, texTransformOf(*m, name));
            setUniform(at.additive, additive ? 1 : 0);
        }
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, textures.get(m->texture(name)));
        drawProjected(*p, frustum);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
}

// The opaque batches again, each with the instances the projector reaches; the rigid program
// is in use on entry, and again on return.
void GlRenderer::drawProjected(const Projector& p, const FrameView& frustum) {
    bool skinnedInUse = false;
    for (const MeshBatch& b : opaqueBatches) {
        // The projector's instances are appended behind those already in the stream, whose
        // positions the transparent batches still need.
        size_t first = instances.size();
        for (uint32_t j = b.first; j < b.first + b.count; ++j) {
            const MeshDraw& d = meshDraws[size_t(opaque[j].slot)];
            if (layerIn(p.ignoreLayers, d.layer) || !frustum.seesSphere(d.centre, d.radius)) continue;
            instances.add(d.model, 0);
        }
        size_t count = instances.size() - first;
        if (count == 0) continue;
        // These instances were added after gatherItems' upload, so they need their own before the
        // draw.
        instances.upload();
        const MeshCache::Entry& gpu = meshes.get(*meshDraws[size_t(opaque[b.first].slot)].mesh, frameNumber);
        if (gpu.indexCount == 0) continue;
        int palette = opaque[b.first].palette;
        // Programs are switched only when the kind changes; both already carry this projector's
        // uniforms.
        if ((palette >= 0) != skinnedInUse) {
            skinnedInUse = palette >= 0;
            (skinnedInUse ? projector.skinned : projector.rigid).use();
        }
        if (palette >= 0) palettes.bind(palette);
        instances.attach(gpu.vao, first);
        glDrawElementsInstanced(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(count));
        ++drawCalls;
    }
    if (skinnedInUse) projector.rigid.use();
}

void GlRenderer::drawTransparent(const FrameView& v) {
    if (transparent.empty()) return;
    // At most one of the two is true: each kind of item changes programs and state, so the other
    // must be bound again after it.
    bool surfaceBound = false, effectsBound = false;
    size_t nextBatch = 0;
    for (size_t i = 0; i < transparent.size();) {
        const DrawItem& item = transparent[i];
        if (item.kind == DrawKind::Mesh) {
            if (!surfaceBound) bindSurface(v);
            surfaceBound = true;
            effectsBound = false;
            // nextBatch keeps step because batchInstances made its batches over this same list,
            // one for each run of meshes. With a batch of 3, a sprite and a mesh, i goes 0, 3, 4
            // and nextBatch 0, 1.
            const MeshBatch& b = transparentBatches[nextBatch++];
            drawBatch(transparent, b, true);
            i += b.count;
        } else {
            if (!effectsBound) effects.bind(v, fog, atmosphere.fogColor);
            effectsBound = true;
            surfaceBound = false;
            // The place in the list is the key, since build was given the same list in this order.
            effects.draw(i);
            ++drawCalls;
            ++i;
        }
    }
}

}  // namespace iw
