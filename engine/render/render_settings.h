// The scene's fog and ambient light, and the player's graphics options. `RenderSettings` is a
// world service that renderers read every frame and game code writes (the follow camera
// changes the fog density under water, the settings panel the quality); the atmosphere
// returns to the defaults when a scene unloads, as it belongs to a scene. A scene file sets
// its own atmosphere with a `SceneRenderSettings` component.
#pragma once

#include "engine/core/component.h"
#include "engine/core/service.h"

#include <optional>

namespace iw {

enum class FogMode { Linear, Exponential, ExponentialSquared };

template <>
struct EnumNames<FogMode> {
    static constexpr const char* names[] = {"Linear", "Exponential", "ExponentialSquared"};
};

struct Atmosphere {
    static void describeRecord(RecordBuilder<Atmosphere>& r);

    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    FogMode fogMode = FogMode::ExponentialSquared;
    float fogDensity = 0.01f;    // for the exponential modes
    float fogStartDistance = 0;  // for the linear mode, world units
    float fogEndDistance = 300;
    Color ambientLight{0.21f, 0.23f, 0.26f, 1};

    // The open sea and the sky the windowed renderer draws behind everything.
    bool sea = true;                             // draw the animated sea surface
    float seaLevel = 0;                          // world y of the water surface
    float waveHeight = 0.4f;                     // crest to trough, world units
    Color seaColor{0.05f, 0.22f, 0.34f, 1};      // deep water seen from above
    Color skyColor{0.33f, 0.55f, 0.82f, 1};      // straight up
    Color horizonColor{0.75f, 0.84f, 0.9f, 1};   // at the horizon
    // Seen from below the surface: the water's own colour fills the fog, the sky and the deep.
    Color underwaterColor{0.04f, 0.24f, 0.3f, 1};
    float underwaterFogDensity = 0.03f;  // exponential squared, at least

    // The look from an eye at `eye`: the atmosphere itself above the sea, under it the
    // water's colour and fog (a submarine, or a camera that dips with it).
    Atmosphere seenFrom(Vec3 eye) const;

    // How much of a surface's colour survives at a distance (1 near, toward 0 far away).
    float fogFactor(float distance) const;
};

enum class GraphicsQuality { Low, Medium, High };

template <>
struct EnumNames<GraphicsQuality> {
    static constexpr const char* names[] = {"Low", "Medium", "High"};
};

// How much the machine is asked to draw: the 3D scene is drawn at `renderScale` of the
// window's pixels and scaled up (the UI always at full size), with a coarser sea and, at Low,
// a budget of particle fill and coarse shading. Belongs to the player, not to a scene.
struct GraphicsOptions {
    static constexpr float minRenderScale = 0.25f;
    // The stored-settings key the game keeps the chosen quality under (an int 0..2).
    static constexpr const char* storedKey = "graphicsQuality";
    static constexpr GraphicsQuality defaultQuality = GraphicsQuality::Medium;

    // The preset of a quality: its render scale and its details.
    static GraphicsOptions preset(GraphicsQuality quality);
    // The quality a stored int names; none when it is out of range.
    static std::optional<GraphicsQuality> qualityOf(int stored);

    GraphicsQuality quality = defaultQuality;
    float renderScale = 1;  // in [minRenderScale, 1]

    // The share of the sea mesh's rings and segments drawn, in (0, 1].
    float seaDetail() const;
    // The share of the scene's pixels that particles may cover in a frame, counted as the
    // squares of their on-screen sides; infinity for no limit.
    float particleFill() const;
    // The sky and the sea work their colour per vertex of a coarse grid; only the sun's disc
    // and its glints on the water are worked per pixel.
    bool coarseShading() const { return quality == GraphicsQuality::Low; }

    bool operator==(const GraphicsOptions&) const = default;
};

class RenderSettings : public Service, public Atmosphere {
public:
    RenderSettings() : options(GraphicsOptions::preset(GraphicsOptions::defaultQuality)) {}

    // The scene's atmosphere goes back to the defaults; the graphics options stay.
    void sceneUnloading(Scene&) override { static_cast<Atmosphere&>(*this) = Atmosphere{}; }

    // The renderer applies a change in the next frame it draws.
    const GraphicsOptions& graphics() const { return options; }
    // Takes the options with the render scale clamped into [minRenderScale, 1].
    void setGraphics(GraphicsOptions o);
    // The preset of the quality.
    void setQuality(GraphicsQuality q) { setGraphics(GraphicsOptions::preset(q)); }

private:
    GraphicsOptions options;
};

class SceneRenderSettings : public Component {
public:
    static constexpr const char* typeName = "SceneRenderSettings";
    static void describe(TypeBuilder& t);

    Atmosphere settings;

    // Copies the settings into the world's RenderSettings, when it has one.
    void apply();
    void onEnable() override { apply(); }
};

}  // namespace iw
