// For level design in the windowed game (--nav-debug): draws the navigation mesh's polygon
// edges as thin green ribbons just above it, and every agent's remaining path in yellow, as
// two meshes on an object of the current scene made for it. It bakes (or reads) the scene's
// mesh at once, so a level shows its mesh before any agent needs it.
#pragma once

#include "engine/core/ref.h"
#include "engine/core/service.h"
#include "engine/core/math.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace iw {

class Mesh;
class SceneObject;

class NavDebugDraw : public Service {
public:
    static constexpr float kEdgeWidth = 0.06f;  // metres
    static constexpr float kPathWidth = 0.15f;
    static constexpr float kLift = 0.15f;       // metres above the mesh, so it is not hidden

    NavDebugDraw();
    ~NavDebugDraw() override;

    // After the frame's scene swap, before drawing.
    void endFrame() override;

private:
    void makeObjects();

    Ref<SceneObject> edgesObject;
    std::shared_ptr<Mesh> edges, paths;
    uint64_t drawnVersion = ~uint64_t(0);
    std::vector<Vec3> edgeLines, pathLines;
};

// Rewrites `mesh` as one flat ribbon per pair of points in `lines`.
void ribbonMesh(Mesh& mesh, const std::vector<Vec3>& lines, float width, float lift);

}  // namespace iw
