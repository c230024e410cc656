/*
 * Derives the look of fog and water at an eye position, turns a graphics quality into drawing
 * limits, and carries a scene's atmosphere into the world's RenderSettings. `seenFrom` returns an
 * adjusted copy, so fog under water comes from calling `fogFactor` on that copy and not on the
 * stored atmosphere.
 */
#include "engine/render/render_settings.h"

#include "engine/core/world.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace iw {

void Atmosphere::describeRecord(RecordBuilder<Atmosphere>& r) {
    r.field("fog", &Atmosphere::fog)
        .field("fogColor", &Atmosphere::fogColor)
        .field("fogMode", &Atmosphere::fogMode)
        .field("fogDensity", &Atmosphere::fogDensity)
        .field("fogStartDistance", &Atmosphere::fogStartDistance)
        .field("fogEndDistance", &Atmosphere::fogEndDistance)
        .field("ambientLight", &Atmosphere::ambientLight)
        .field("sea", &Atmosphere::sea)
        .field("seaLevel", &Atmosphere::seaLevel)
        .field("waveHeight", &Atmosphere::waveHeight)
        .field("seaColor", &Atmosphere::seaColor)
        .field("skyColor", &Atmosphere::skyColor)
        .field("horizonColor", &Atmosphere::horizonColor)
        .field("underwaterColor", &Atmosphere::underwaterColor)
        .field("underwaterFogDensity", &Atmosphere::underwaterFogDensity);
}

Atmosphere Atmosphere::seenFrom(Vec3 eye) const {
    // An eye exactly at seaLevel counts as above the water.
    if (!sea || eye.y >= seaLevel) return *this;
    Atmosphere under = *this;
    under.fog = true;
    under.fogColor = underwaterColor;
    // Fog already set up as exponential squared thickens; other modes give way to it.
    const bool squared = fog && fogMode == FogMode::ExponentialSquared;
    under.fogMode = FogMode::ExponentialSquared;
    // With the default 0.03 under water, a squared fog of 0.01 rises to 0.03 and one of 0.05
    // stays. The density of any other mode is ignored, because it follows a different curve or is
    // not in use.
    under.fogDensity = squared ? std::max(fogDensity, underwaterFogDensity) : underwaterFogDensity;
    under.skyColor = under.horizonColor = under.seaColor = underwaterColor;
    return under;
}

float Atmosphere::fogFactor(float distance) const {
    if (!fog) return 1;
    distance = std::max(distance, 0.0f);
    switch (fogMode) {
        case FogMode::Linear: {
            float span = fogEndDistance - fogStartDistance;
            // Equal or reversed distances leave no ramp to divide by, so the fog becomes a hard
            // cut at fogEndDistance.
            if (span <= 0) return distance < fogEndDistance ? 1.0f : 0.0f;
            // From 0 to 300, a surface at 75 keeps (300 - 75) / 300 = 0.75 of its colour.
            return std::clamp((fogEndDistance - distance) / span, 0.0f, 1.0f);
        }
        case FogMode::Exponential:
            return std::exp(-fogDensity * distance);
        case FogMode::ExponentialSquared: {
            float d = fogDensity * distance;
            // Density 0.01 at distance 100 gives d = 1, so about 0.37 of the colour is left.
            return std::exp(-d * d);
        }
    }
    return 1;
}

GraphicsOptions GraphicsOptions::preset(GraphicsQuality quality) {
    GraphicsOptions o;
    o.quality = quality;
    switch (quality) {
    case GraphicsQuality::Low: o.renderScale = 0.5f; break;
    case GraphicsQuality::Medium: o.renderScale = 0.75f; break;
    case GraphicsQuality::High: o.renderScale = 1; break;
    }
    return o;
}

std::optional<GraphicsQuality> GraphicsOptions::qualityOf(int stored) {
    // The range is tested before the cast, and the test relies on High staying the last
    // enumerator.
    if (stored < 0 || stored > int(GraphicsQuality::High)) return std::nullopt;
    return GraphicsQuality(stored);
}

float GraphicsOptions::seaDetail() const {
    switch (quality) {
    case GraphicsQuality::Low: return 0.5f;
    case GraphicsQuality::Medium: return 0.75f;
    case GraphicsQuality::High: return 1;
    }
    return 1;
}

float GraphicsOptions::particleFill() const {
    return quality == GraphicsQuality::Low ? 0.5f : std::numeric_limits<float>::infinity();
}

void RenderSettings::setGraphics(GraphicsOptions o) {
    // A NaN scale is not below the minimum either: it becomes full size.
    if (std::isnan(o.renderScale)) o.renderScale = 1;
    o.renderScale = std::clamp(o.renderScale, GraphicsOptions::minRenderScale, 1.0f);
    options = o;
}

void SceneRenderSettings::describe(TypeBuilder& t) {
    t.field("settings", &SceneRenderSettings::settings);
    t.method("Apply", &SceneRenderSettings::apply);
}

void SceneRenderSettings::apply() {
    // The cast assigns only the Atmosphere part, so the player's graphics options survive. The
    // whole atmosphere is replaced, and later edits to `settings` show only after another `apply`.
    if (auto* rs = world().service<RenderSettings>()) static_cast<Atmosphere&>(*rs) = settings;
}

}  // namespace iw
