/*
 * Draws lines, particles and sprites as world-space triangles built on the CPU. build writes a
 * vertex range for each effect item into one shared stream and uploads it; bind sets the program,
 * the view's uniforms and the GL state; draw then issues one item's range with its own blend, tint
 * and texture. Particles first pass a pixel budget that caps their side on screen. Ribbons and
 * particles are turned towards the camera given to build, so another view needs its own build
 * before bind and draw.
 */
#include "engine/render/gl/effects_pass.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/gl/blend_state.h"
#include "engine/render/gl/shaders.h"
#include "engine/render/gl/texture_cache.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_fill.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace iw {

namespace {

// The side of a ribbon at a point: across the line and across the view.
Vec3 ribbonSide(Vec3 tangent, Vec3 toCamera, Vec3 fallback) {
    // A line running straight at the camera has a zero cross product; the fallback then gives the
    // ribbon's width a direction.
    Vec3 side = normalizeSafe(glm::cross(tangent, toCamera));
    return side == Vec3(0) ? fallback : side;
}

}  // namespace

std::string EffectsPass::start(GlDialect dialect) {
    std::string why = program.build("effects", shaders::effects, dialect);
    if (!why.empty()) return why;
    viewProjAt = program.uniform("uViewProj");
    cameraAt = program.uniform("uCameraPos");
    textureAt = program.uniform("uTexture");
    colorAt = program.uniform("uColor");
    additiveAt = program.uniform("uAdditive");
    fogAt = program.uniform("uFog");
    fogColorAt = program.uniform("uFogColor");
    // Position, colour and texture coordinates: nine floats a vertex, in the order that vertex()
    // appends them.
    stream.create({3, 4, 2});
    ranges.reserve(256);
    return "";
}

void EffectsPass::release() {
    program.release();
    stream.release();
}

void EffectsPass::vertex(Vec3 p, Color c, Vec2 uv) {
    auto& f = stream.data();
    f.insert(f.end(), {p.x, p.y, p.z, c.r, c.g, c.b, c.a, uv.x, uv.y});
}

// Corners go bottom left, bottom right, top right, top left, and the quad splits along the first
// to third. uv holds the left, bottom, right and top edges.
void EffectsPass::quad(const Vec3 (&q)[4], Color c, Vec4 uv) {
    Vec2 bl{uv.x, uv.y}, br{uv.z, uv.y}, tr{uv.z, uv.w}, tl{uv.x, uv.w};
    vertex(q[0], c, bl);
    vertex(q[1], c, br);
    vertex(q[2], c, tr);
    vertex(q[0], c, bl);
    vertex(q[2], c, tr);
    vertex(q[3], c, tl);
}

void EffectsPass::build(std::span<const DrawItem> items, const FrameView& v, TextureCache& textures,
                        Vec2 viewport) {
    stream.clear();
    // This must come before the loop, because addParticles reads the sideCap and focal it sets.
    budgetParticles(items, v, viewport);
    ranges.assign(items.size(), Range{});
    for (size_t i = 0; i < items.size(); ++i) {
        const DrawItem& item = items[i];
        Range& r = ranges[i];
        r.first = stream.vertexCount();
        const Material* m = item.material;
        r.blend = m ? m->blend : BlendMode::Transparent;
        // Effects are always blended, so an opaque material is drawn as a transparent one.
        if (r.blend == BlendMode::Opaque) r.blend = BlendMode::Transparent;
        r.tint = m ? m->color : Color::white();
        std::string_view tex = m ? m->mainTexture() : std::string_view();
        r.texture = textures.get(tex);
        switch (item.kind) {
        case DrawKind::Mesh:
            // A mesh adds no vertices; its entry stays so that ranges and items share their
            // indices, which draw relies on.
            continue;
        case DrawKind::Line:
            addLine(*static_cast<const LineRenderer*>(item.source), v);
            break;
        case DrawKind::Particles:
            if (tex.empty()) r.texture = textures.softDot();
            addParticles(*static_cast<const ParticleSystem*>(item.source), v);
            break;
        case DrawKind::Sprite: {
            auto* s = static_cast<const SpriteRenderer*>(item.source);
            r.texture = textures.get(s->sprite ? std::string_view(s->sprite->texture) : "");
            addSprite(*s);
            break;
        }
        }
        r.count = stream.vertexCount() - r.first;
    }
    stream.upload();
}

void EffectsPass::addLine(const LineRenderer& line, const FrameView& v) {
    int n = line.positionCount();
    if (n < 2) return;
    // A closed line visits its first point again: with n = 4 there are 5 points, and at(4) wraps
    // to point 0.
    int points = line.loop ? n + 1 : n;
    auto at = [&](int i) { return line.worldPosition(i % n); };
    float total = 0;
    for (int i = 1; i < points; ++i) total += glm::distance(at(i - 1), at(i));
    float along = 0;
    Vec3 prevLeft{0}, prevRight{0};
    Color prevColor;
    float prevV = 0;
    for (int i = 0; i < points; ++i) {
        Vec3 p = at(i);
        if (i > 0) along += glm::distance(at(i - 1), p);
        // The tangent spans both neighbours, or one at an open end. On a closed line the first
        // point and its repeat both use points n - 1 and 1, so the ribbon's two ends meet without
        // a step.
        Vec3 before = i > 0 ? at(i - 1) : (line.loop ? at(n - 1) : p);
        Vec3 after = i + 1 < points ? at(i + 1) : (line.loop ? at(1) : p);
        Vec3 tangent = normalizeSafe(after - before);
        // t is the share of the length walked: points 0, 1 and 4 units along get 0, 0.25 and 1. If
        // all points coincide, the index is used instead, which avoids dividing by zero.
        float t = total > 0 ? along / total : float(i) / float(points - 1);
        Vec3 side = ribbonSide(tangent, v.position - p, v.up) * (line.widthAt(t) * 0.5f);
        Color c = line.colorAt(t);
        Vec3 left = p - side, right = p + side;
        // Each point after the first closes a quad with the previous point's edge, so neighbouring
        // quads share their corners and bends leave no gaps.
        if (i > 0) {
            vertex(prevLeft, prevColor, {0, prevV});
            vertex(prevRight, prevColor, {1, prevV});
            vertex(right, c, {1, t});
            vertex(prevLeft, prevColor, {0, prevV});
            vertex(right, c, {1, t});
            vertex(left, c, {0, t});
        }
        prevLeft = left;
        prevRight = right;
        prevColor = c;
        prevV = t;
    }
}

float EffectsPass::pixelsPerUnit(const FrameView& v, Vec3 centre) const {
    // This element carries the view depth into w, so it is zero when the projection has no
    // perspective.
    if (v.projection[2][3] == 0) return focal;  // orthographic: the same at every depth
    float depth = glm::dot(centre - v.position, v.forward);
    // Zero marks a centre on or behind the camera's plane; addParticles then leaves the size
    // uncapped.
    return depth > 0 ? focal / depth : 0;
}

void EffectsPass::budgetParticles(std::span<const DrawItem> items, const FrameView& v, Vec2 viewport) {
    sideCap = std::numeric_limits<float>::infinity();
    // An infinite share turns the budget off: sideCap stays infinite and focal, unused in that
    // case, is not refreshed.
    if (std::isinf(fillShare)) return;
    // Pixels per world unit, at depth 1 in perspective. An orthographic half height of 5 on 1000
    // pixels gives 0.2 * 1000 * 0.5 = 100.
    focal = v.projection[1][1] * viewport.y * 0.5f;
    // A particle larger than the viewport costs the viewport at most.
    const float widest = std::max(viewport.x, viewport.y);
    sides.clear();
    for (const DrawItem& item : items) {
        if (item.kind != DrawKind::Particles) continue;
        auto& system = *static_cast<const ParticleSystem*>(item.source);
        Mat4 toWorld = system.simulationToWorld();
        for (const Particle& p : system.particles()) {
            Vec3 c = Vec3(toWorld * Vec4(p.position, 1));
            // Particles out of view use none of the budget.
            if (v.seesSphere(c, p.size)) sides.push_back(std::min(p.size * pixelsPerUnit(v, c), widest));
        }
    }
    // fillShare counts in whole viewports: 2 on a 1000 x 500 viewport allows a million pixels.
    sideCap = particleSideCap(sides, fillShare * viewport.x * viewport.y, sideScratch);
}

void EffectsPass::addParticles(const ParticleSystem& system, const FrameView& v) {
    Mat4 toWorld = system.simulationToWorld();
    bool stretched = system.renderMode == ParticleRenderMode::Stretched;
    const bool capped = !std::isinf(sideCap);
    for (const Particle& p : system.particles()) {
        Vec3 c = Vec3(toWorld * Vec4(p.position, 1));
        float size = p.size;
        Color color = p.color;
        if (capped) {
            float perUnit = pixelsPerUnit(v, c);
            // Turns the cap from pixels into world units: 50 pixels at 100 per unit cut a size of
            // 1 to 0.5, and an alpha of 0.3 then rises to 0.6.
            if (perUnit > 0) size = std::min(size, sideCap / perUnit);
            // A shrunk particle is denser, so that a wake stays about as white as it was.
            if (size < p.size) color.a = std::min(1.0f, color.a * p.size / size);
        }
        float half = size * 0.5f;
        Vec3 along = v.up * half, across = v.right * half;
        if (stretched) {
            // The zero w leaves out the matrix's translation, as a velocity only turns and scales.
            Vec3 vel = Vec3(toWorld * Vec4(p.velocity, 0));
            float speed = glm::length(vel);
            if (speed > kEpsilon) {
                Vec3 dir = vel / speed;
                // The length is at least the size, so slow particles stay square. A speed of 4
                // with a lengthScale of 0.5 makes a particle of size 1 two units long.
                along = dir * (std::max(size, speed * system.lengthScale) * 0.5f);
                across = ribbonSide(dir, v.position - c, v.right) * half;
            }
        }
        const Vec3 q[4] = {c - across - along, c + across - along, c + across + along,
                           c - across + along};
        quad(q, color, {0, 0, 1, 1});
    }
}

void EffectsPass::addSprite(const SpriteRenderer& s) {
    if (!s.sprite) return;
    const Sprite& sp = *s.sprite.get();
    Vec2 size = sp.worldSize();
    // The pivot is a fraction of the size and lands on the object's origin: 0.5, 0.5 on a 2 x 1
    // sprite spans -1, -0.5 to 1, 0.5.
    Vec2 lo = -sp.pivot * size, hi = lo + size;
    const Transform& t = s.transform();
    const Vec3 q[4] = {t.transformPoint({lo.x, lo.y, 0}), t.transformPoint({hi.x, lo.y, 0}),
                       t.transformPoint({hi.x, hi.y, 0}), t.transformPoint({lo.x, hi.y, 0})};
    quad(q, s.color, s.drawnUV());
}

void EffectsPass::bind(const FrameView& v, Vec4 fog, Color fogColor) {
    program.use();
    setUniform(viewProjAt, v.viewProjection);
    setUniform(cameraAt, v.position);
    setUniform(textureAt, 0);
    setUniform(fogAt, fog);
    setUniform(fogColorAt, fogColor);
    stream.bindArray();
    // Ribbons and sprites can be seen from either side, and see-through surfaces must not write
    // depth, or they would hide effects drawn after them. Both settings stay in force after the
    // pass's draws.
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
}

void EffectsPass::draw(size_t item) {
    const Range& r = ranges[item];
    if (r.count == 0) return;
    setBlend(r.blend);
    setUniform(colorAt, r.tint);
    setUniform(additiveAt, r.blend == BlendMode::Additive ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, r.texture);
    glDrawArrays(GL_TRIANGLES, r.first, r.count);
}

}  // namespace iw
