// The scene's fog and ambient light. `RenderSettings` is a world service that renderers read
// every frame and game code writes (the follow camera changes the fog density under water);
// it returns to the defaults when a scene unloads, as these settings belong to a scene.
// A scene file sets its own values with a `SceneRenderSettings` component.
#pragma once

#include "engine/core/component.h"
#include "engine/core/service.h"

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

    // How much of a surface's colour survives at a distance (1 near, toward 0 far away).
    float fogFactor(float distance) const;
};

class RenderSettings : public Service, public Atmosphere {
public:
    void sceneUnloading(Scene&) override { static_cast<Atmosphere&>(*this) = Atmosphere{}; }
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
