#include "engine/render/gl/ui_geometry.h"

#include <algorithm>
#include <cmath>

namespace iw {

namespace {

Vec2 dirOf(float degrees) {
    float r = glm::radians(degrees);
    return {std::cos(r), std::sin(r)};
}

// Where a ray from a point inside (or on the edge of) the rectangle leaves it.
Vec2 exitPoint(const ScreenRect& r, Vec2 from, Vec2 d) {
    float t = 1e30f;
    if (d.x > 1e-6f) t = std::min(t, (r.max.x - from.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, (r.min.x - from.x) / d.x);
    if (d.y > 1e-6f) t = std::min(t, (r.max.y - from.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, (r.min.y - from.y) / d.y);
    return from + d * std::max(t, 0.0f);
}

void addQuad(Vec2 a, Vec2 b, std::vector<Vec2>& out) {
    out.insert(out.end(), {a, {b.x, a.y}, b, a, b, {a.x, b.y}});
}

// A pie of the rectangle about `centre`, from `start` degrees over `sweep` degrees (negative
// clockwise). The rectangle's corners within the sweep become points of the outline, so the
// straight edges come out exact with a handful of triangles.
void pie(const ScreenRect& r, Vec2 centre, float start, float sweep, std::vector<Vec2>& out) {
    if (std::abs(sweep) < 1e-4f) return;
    float angles[6];
    int n = 0;
    angles[n++] = 0;
    const Vec2 corners[4] = {r.min, {r.max.x, r.min.y}, r.max, {r.min.x, r.max.y}};
    for (Vec2 c : corners) {
        Vec2 d = c - centre;
        if (glm::length(d) < 1e-4f) continue;
        float a = glm::degrees(std::atan2(d.y, d.x));
        // How far along the sweep's own direction the corner lies, in [0, 360).
        float along = sweep < 0 ? start - a : a - start;
        along = std::fmod(std::fmod(along, 360.0f) + 360.0f, 360.0f);
        if (along > 1e-3f && along < std::abs(sweep) - 1e-3f) angles[n++] = along;
    }
    // At most four corners: an insertion sort puts them in order along the sweep.
    for (int i = 2; i < n; ++i)
        for (int j = i; j > 1 && angles[j] < angles[j - 1]; --j) std::swap(angles[j], angles[j - 1]);
    angles[n++] = std::abs(sweep);
    float sign = sweep < 0 ? -1.0f : 1.0f;
    for (int i = 0; i + 1 < n; ++i) {
        Vec2 a = exitPoint(r, centre, dirOf(start + sign * angles[i]));
        Vec2 b = exitPoint(r, centre, dirOf(start + sign * angles[i + 1]));
        out.insert(out.end(), {centre, a, b});
    }
}

}  // namespace

void fillTriangles(const ScreenRect& r, FillMethod method, int origin, bool clockwise,
                   float amount, std::vector<Vec2>& out) {
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount <= 0) return;
    Vec2 size = r.size();
    switch (method) {
    case FillMethod::Horizontal:
        if (origin == 1)
            addQuad({r.max.x - size.x * amount, r.min.y}, r.max, out);
        else
            addQuad(r.min, {r.min.x + size.x * amount, r.max.y}, out);
        return;
    case FillMethod::Vertical:
        if (origin == 1)
            addQuad({r.min.x, r.max.y - size.y * amount}, r.max, out);
        else
            addQuad(r.min, {r.max.x, r.min.y + size.y * amount}, out);
        return;
    case FillMethod::Radial90: {
        // The corner, and the lower end of the quarter it opens onto.
        const Vec2 corner[4] = {r.min, {r.min.x, r.max.y}, r.max, {r.max.x, r.min.y}};
        const float low[4] = {0, -90, 180, 90};
        int o = std::clamp(origin, 0, 3);
        float lo = low[o], span = 90 * amount;
        pie(r, corner[o], clockwise ? lo + 90 : lo, clockwise ? -span : span, out);
        return;
    }
    case FillMethod::Radial180: {
        Vec2 c = r.centre();
        const Vec2 edge[4] = {{c.x, r.min.y}, {r.min.x, c.y}, {c.x, r.max.y}, {r.max.x, c.y}};
        const float low[4] = {0, -90, 180, 90};
        int o = std::clamp(origin, 0, 3);
        float lo = low[o], span = 180 * amount;
        pie(r, edge[o], clockwise ? lo + 180 : lo, clockwise ? -span : span, out);
        return;
    }
    case FillMethod::Radial360: {
        const float toward[4] = {-90, 0, 90, 180};
        float start = toward[std::clamp(origin, 0, 3)], span = 360 * amount;
        pie(r, r.centre(), start, clockwise ? -span : span, out);
        return;
    }
    }
}

std::array<Slice, 9> nineSlices(const ScreenRect& r, Vec4 border, Vec2 uvMin, Vec2 uvMax,
                                Vec4 uvBorder) {
    Vec2 size = r.size();
    // Borders that do not fit shrink together, keeping their proportions.
    float sx = border.x + border.z > size.x && border.x + border.z > 0 ? size.x / (border.x + border.z) : 1;
    float sy = border.y + border.w > size.y && border.y + border.w > 0 ? size.y / (border.y + border.w) : 1;
    const float xs[4] = {r.min.x, r.min.x + border.x * sx, r.max.x - border.z * sx, r.max.x};
    const float ys[4] = {r.min.y, r.min.y + border.y * sy, r.max.y - border.w * sy, r.max.y};
    const float us[4] = {uvMin.x, uvMin.x + uvBorder.x, uvMax.x - uvBorder.z, uvMax.x};
    const float vs[4] = {uvMin.y, uvMin.y + uvBorder.y, uvMax.y - uvBorder.w, uvMax.y};
    std::array<Slice, 9> out;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            out[size_t(row * 3 + col)] = {{{xs[col], ys[row]}, {xs[col + 1], ys[row + 1]}},
                                          {us[col], vs[row]},
                                          {us[col + 1], vs[row + 1]}};
    return out;
}

ScreenRect fitAspect(const ScreenRect& r, float aspect) {
    Vec2 size = r.size();
    if (aspect <= 0 || size.x <= 0 || size.y <= 0) return r;
    Vec2 fit = size.x / size.y > aspect ? Vec2(size.y * aspect, size.y) : Vec2(size.x, size.x / aspect);
    Vec2 c = r.centre();
    return {c - fit * 0.5f, c + fit * 0.5f};
}

}  // namespace iw
