// The OpenGL renderer: a world service that draws, at the end of every frame, exactly what the
// render components hold. Cameras draw in depth order into their viewport rectangles: opaque
// meshes front to back in batches drawn by instancing, the sea, texture projections, the sky where nothing else is, then
// transparent meshes, sprites, lines and particles back to front; the UI goes on top of all.
// A full-screen video replaces the whole picture while it plays.
// Below a render scale of 1 the cameras draw into a smaller picture that is stretched over the
// window before the UI, which is always drawn at the window's size. Skinned figures draw one
// call each with the skinned variants of the same programs, their bone palettes computed and
// uploaded once per frame, when a camera first sees them.
// In the steady state a frame allocates nothing: every list is kept and reused.
#pragma once

#include "engine/core/service.h"
#include "engine/render/gl/bone_palettes.h"
#include "engine/render/gl/draw_list.h"
#include "engine/render/gl/effects_pass.h"
#include "engine/render/gl/font_cache.h"
#include "engine/render/gl/frame_view.h"
#include "engine/render/gl/instance_stream.h"
#include "engine/render/gl/mesh_cache.h"
#include "engine/render/gl/scene_target.h"
#include "engine/render/gl/shader_program.h"
#include "engine/render/gl/sky_and_sea.h"
#include "engine/render/gl/texture_cache.h"
#include "engine/render/gl/ui_pass.h"
#include "engine/render/gl/video_quad.h"
#include "engine/render/material.h"

#include <cstdint>
#include <string>
#include <vector>

namespace iw {

class Camera;
class Light;
class Mesh;
class Projector;

class GlRenderer : public Service {
public:
    explicit GlRenderer(GlDialect dialect) : dialect(dialect) {}
    ~GlRenderer() override;

    // Compiles the programs and sets the fixed state; "" or what failed. The GL context must
    // be current, and stay so until shutdown().
    std::string start();
    // Frees every GL object while the context still lives; draws nothing afterwards.
    void shutdown();
    bool running() const { return started; }

    void draw() override;
    bool drawsUi = true;  // false: the scene alone, without the UI and inset cameras (the radar)

    // Seconds the last draw() took to issue its commands (the GPU may still be working).
    double lastDrawSeconds() const { return drawSeconds; }
    // The draw calls the last draw() issued.
    int lastDrawCalls() const { return drawCalls; }
    // The skinned figures the last draw() drew, the bytes of their bone palettes, and the
    // seconds spent making and sending those.
    int lastSkinnedFigures() const { return palettes.size(); }
    size_t lastPaletteBytes() const { return palettes.uploadedBytes(); }
    double lastPaletteSeconds() const { return paletteSeconds; }
    // The back buffer's pixels, bottom row first, RGBA.
    void readPixels(int width, int height, std::vector<uint8_t>& rgba) const;
    // "OpenGL 4.5 (Core Profile) Mesa 22.3.6, llvmpipe (LLVM 15.0.6, 256 bits)".
    static std::string describeContext();
    // Whether the context draws on the CPU (Mesa's llvmpipe or softpipe).
    static bool softwareContext();

private:
    struct SurfaceUniforms {
        GLint viewProj, texTransform, texture, color, lit, additive, cameraPos, ambient,
            lightCount, lightPos, lightDir, lightColor, fog, fogColor;
    };
    struct ProjectorUniforms {
        GLint viewProj, projector, projectorDir, texture, color, texTransform, additive;
    };
    // A run of items drawn by one instanced call, and where their instances start.
    struct MeshBatch {
        uint32_t first = 0, count = 0;
        uint32_t instance = 0;
    };
    struct MeshDraw {
        const Mesh* mesh = nullptr;
        Mat4 model{1};
        Vec3 centre{0};
        float radius = 0;
        int layer = 0;
        int lightMask = 0;
    };
    // The two variants of a mesh program, rigid and skinned.
    struct SurfacePrograms {
        ShaderProgram rigid, skinned;
        SurfaceUniforms rigidAt{}, skinnedAt{};
    };
    struct ProjectorPrograms {
        ShaderProgram rigid, skinned;
        ProjectorUniforms rigidAt{}, skinnedAt{};
    };

    // A software renderer's threads start on commands only once a flush hands them over: each
    // part of a camera's drawing is handed over as it is issued, so they draw the picture while
    // this thread goes on with the next part (measured on two cores: a fifth off the frame).
    static constexpr size_t kBatchesPerHandOver = 12;
    void handOver();
    void drawCamera(const Camera& camera, float scale);
    void reportOnce(const char* why);
    void clearViewport(const Camera& camera);
    void gatherLights(const FrameView& v);
    void gatherItems(const FrameView& v, Vec2 viewport);
    void gatherSkinned(const FrameView& v, uint32_t& sequence);
    int paletteOf(size_t figure);
    std::string buildPrograms();
    const SurfaceUniforms& useSurface(bool skinned);
    int lightMaskFor(int layer, Vec3 centre, float radius) const;
    void bindSurface(const FrameView& v);
    void batchInstances(const std::vector<DrawItem>& items, std::vector<MeshBatch>& out);
    void drawBatch(const std::vector<DrawItem>& items, const MeshBatch& b, bool transparent);
    void drawProjections(const FrameView& v);
    void drawProjected(const Projector& p, const FrameView& frustum);
    void drawTransparent(const FrameView& v);
    void setupAssetsRoot();
    void reportGlError();
    void finishFrame(double begin);

    GlDialect dialect;
    bool started = false;
    bool software = false;  // the context draws on the CPU
    bool reportedGlError = false;
    bool reportedTarget = false;
    uint64_t frameNumber = 0;
    double drawSeconds = 0;
    double paletteSeconds = 0;
    int drawCalls = 0;
    int waterLayer = -1;

    SurfacePrograms surface;
    ProjectorPrograms projector;
    const ShaderProgram* boundProgram = nullptr;
    BonePalettes palettes;
    MeshCache meshes;
    TextureCache textures;
    FontCache fonts;
    SkyAndSea skyAndSea;
    EffectsPass effects;
    SceneTarget sceneTarget;
    InstanceStream instances;
    UiPass ui;
    VideoQuad videoQuad;

    Material defaultMaterial;
    Material defaultTransparent;
    Atmosphere atmosphere;
    Vec4 fog{0};
    Lighting lighting;
    std::vector<Camera*> cameras;
    std::vector<const Light*> lightOrder;
    std::vector<DrawItem> opaque, transparent, scratch;
    std::vector<MeshBatch> opaqueBatches, transparentBatches;
    std::vector<MeshDraw> meshDraws;
    std::vector<int> figurePalettes;  // by skinned renderer: its palette this frame, or -1
    std::vector<Mat4> paletteScratch;
};

}  // namespace iw
