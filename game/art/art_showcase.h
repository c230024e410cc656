// A scene that shows the generated look at a glance: friendly and enemy ships, a submarine,
// the robot and soldiers on a beach with its shore pieces, mines and a buoy on the sea, a
// shell's trail, funnel smoke, a translucent light cone, a radar view in the corner and an
// instruction panel. For screenshots of the kit and timed runs of the renderer.
#pragma once

namespace iw {
class Scene;
}

namespace art {

// The layer the radar marks are on: the radar camera sees only it, the main camera all else.
constexpr int kShowcaseRadarLayer = 12;

// Fills the scene; its world needs Display, RenderSettings and UISystem services for it all
// to show, and an AssetStore (with the animation loaders) and AnimationSystem for the figures.
void buildArtShowcase(iw::Scene& scene);
// Moves the main camera close to the row of animated figures.
void lookAtFigures(iw::Scene& scene);

}  // namespace art
