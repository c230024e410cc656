// A line drawn through a list of points, as a flat ribbon facing the camera: its width and
// colour blend from the start to the end. Points are in world space, or in the object's own
// space when `useWorldSpace` is false (the line then moves with the object).
#pragma once

#include "engine/render/renderer.h"

#include <span>
#include <vector>

namespace iw {

class LineRenderer : public Renderer {
public:
    static constexpr const char* typeName = "LineRenderer";
    static void describe(TypeBuilder& t);

    std::vector<Vec3> positions;
    float startWidth = 0.1f;  // world units
    float endWidth = 0.1f;
    Color startColor = Color::white();
    Color endColor = Color::white();
    bool useWorldSpace = true;
    bool loop = false;  // joins the last point to the first

    int positionCount() const { return int(positions.size()); }
    // New points start at the origin.
    void setPositionCount(int count);
    void setPosition(int index, Vec3 p);
    Vec3 getPosition(int index) const;
    void setPositions(std::span<const Vec3> points);
    // The point in world space, whichever space the line keeps it in.
    Vec3 worldPosition(int index) const;
    // Width and colour at a fraction of the way along the line (0 start, 1 end).
    float widthAt(float t) const;
    Color colorAt(float t) const;

    void onEnable() override;
    void onDisable() override;

private:
    int32_t liveSlot = -1;
};

}  // namespace iw
