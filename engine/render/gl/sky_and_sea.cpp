/*
 * Draws the sky as one large triangle or, when coarse, as a grid with the sun's disc added on top,
 * and the sea as one polar disc that the vertex shader sizes and lifts. start() must succeed
 * before any draw, since it builds the programs, looks up their uniforms and makes the vertex
 * arrays. Each draw then selects a program and fills the uniform locations that belong to it. The
 * sea's geometry is built late: discIndices at zero marks it as missing, so setDetail() clears it
 * to have the next drawSea() rebuild. Both draws turn face culling off and leave it off.
 */
#include "engine/render/gl/sky_and_sea.h"

#include "engine/render/camera.h"
#include "engine/render/gl/blend_state.h"
#include "engine/render/gl/sea_waves.h"
#include "engine/render/gl/shaders.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace iw {

// Works on the plane one unit along d, where an offset of tan(reach) is seen under the angle
// reach. That holds for the middles of the sides, so the corners lie farther out and the whole
// disc fits inside.
std::array<Vec3, 4> sunSquare(Vec3 towardSun, float reach) {
    Vec3 d = normalizeSafe(towardSun);
    // A zero direction becomes straight up, which then also takes the fallback for `across` below.
    if (d == Vec3(0)) d = {0, 1, 0};
    // Any axis across the sun will do; the world's up fails only for a sun straight up or down.
    Vec3 across = normalizeSafe(glm::cross(d, Vec3(0, 1, 0)));
    if (across == Vec3(0)) across = {1, 0, 0};
    Vec3 side = across * std::tan(reach), up = glm::cross(across, d) * std::tan(reach);
    return {d - side - up, d + side - up, d - side + up, d + side + up};
}

// The disc adds colour * gain * s^power at a cosine s from the centre (shaders::sun).
float sunDiscReach(float brightest) {
    const float least = 0.5f / 255.0f;
    const float gain = float(IW_SUN_DISC_GAIN), power = float(IW_SUN_DISC_POWER);
    // Past this test the ratio below is under 1, so acos gets a valid cosine and the reach is
    // above zero. Written as a negation, it also turns a NaN away.
    if (!(brightest * gain > least)) return 0;
    // Solves brightest * gain * s^power = least for s. With brightest 1 that is (0.00196 /
    // 4)^(1/900), about 0.9916, an angle near 0.13 radians or 7.4 degrees.
    return std::acos(std::pow(least / (brightest * gain), 1.0f / power));
}

// The values must stand in the order of the struct's fields, here and in seaUniformsOf(): all are
// GLint, so the compiler would accept two swapped ones.
SkyAndSea::SkyUniforms SkyAndSea::skyUniformsOf(const ShaderProgram& s) {
    return {s.uniform("uInverseViewProj"), s.uniform("uCameraPos"), s.uniform("uSkyColor"),
            s.uniform("uHorizonColor"), s.uniform("uSeaColor"), s.uniform("uSunDir"),
            s.uniform("uSunColor"), s.uniform("uFog"), s.uniform("uFogColor")};
}

SkyAndSea::SeaUniforms SkyAndSea::seaUniformsOf(const ShaderProgram& w) {
    return {w.uniform("uViewProj"), w.uniform("uCameraPos"), w.uniform("uSeaLevel"), w.uniform("uRadii"),
            w.uniform("uWaveShape"), w.uniform("uWaveAmp"), w.uniform("uTime"),
            w.uniform("uFade"), w.uniform("uSeaColor"), w.uniform("uSkyColor"),
            w.uniform("uHorizonColor"), w.uniform("uSunDir"), w.uniform("uSunColor"),
            w.uniform("uAmbient"), w.uniform("uFog"), w.uniform("uFogColor"),
            w.uniform("uRingStep")};
}

// Returns an empty string on success, else the message of the first program that failed; later
// ones are then not built, and no vertex array or buffer is made.
std::string SkyAndSea::start(GlDialect dialect) {
    std::string why = skyProgram.build("sky", shaders::sky, dialect);
    if (why.empty()) why = coarseSkyProgram.build("coarse sky", shaders::coarseSky, dialect);
    if (why.empty()) why = sunProgram.build("sun", shaders::sun, dialect);
    if (why.empty()) why = seaProgram.build("sea", shaders::sea, dialect);
    const std::string coarseSea = std::string(shaders::kCoarseDefine) + shaders::sea;
    if (why.empty()) why = coarseSeaProgram.build("coarse sea", coarseSea.c_str(), dialect);
    if (!why.empty()) return why;
    // Locations belong to one linked program, so the fine and coarse variants each keep their own
    // set even though the names are the same.
    skyAt = skyUniformsOf(skyProgram);
    coarseSkyAt = skyUniformsOf(coarseSkyProgram);
    gridAt = coarseSkyProgram.uniform("uGrid");
    auto& u = sunProgram;
    sunAt = {u.uniform("uViewProj"), u.uniform("uCorners"), u.uniform("uSunDir"), u.uniform("uSunColor"),
             u.uniform("uFog")};
    seaAt = seaUniformsOf(seaProgram);
    coarseSeaAt = seaUniformsOf(coarseSeaProgram);
    glGenVertexArrays(1, &emptyVao);
    glGenVertexArrays(1, &discVao);
    glGenBuffers(1, &discVbo);
    glGenBuffers(1, &discIbo);
    return "";
}

// Can be called again, as the destructor does, because names are zeroed once deleted. While any
// are held, the GL context must still be current.
void SkyAndSea::release() {
    skyProgram.release();
    coarseSkyProgram.release();
    sunProgram.release();
    seaProgram.release();
    coarseSeaProgram.release();
    if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
    if (discVao) glDeleteVertexArrays(1, &discVao);
    if (discVbo) glDeleteBuffers(1, &discVbo);
    if (discIbo) glDeleteBuffers(1, &discIbo);
    emptyVao = discVao = discVbo = discIbo = 0;
    discIndices = 0;
}

// `at` must hold the locations of the program in use, so use() comes first.
void SkyAndSea::setSkyUniforms(const SkyUniforms& at, const FrameView& v, const Lighting& l,
                               const Atmosphere& look) {
    setUniform(at.inverseViewProj, glm::inverse(v.viewProjection));
    setUniform(at.cameraPos, v.position);
    setUniform(at.sky, look.skyColor);
    setUniform(at.horizon, look.horizonColor);
    setUniform(at.sea, look.seaColor);
    setUniform(at.sunDir, l.sunDirection);
    setUniform(at.sunColor, l.sunColor);
    setUniform(at.fog, fogUniform(look));
    setUniform(at.fogColor, look.fogColor);
}

int SkyAndSea::drawSky(const FrameView& v, const Lighting& l, const Atmosphere& look) {
    // The sun's square sits at infinity, which an orthographic view cannot place.
    const bool grid = coarse && !(v.camera && v.camera->orthographic);
    (grid ? coarseSkyProgram : skyProgram).use();
    setSkyUniforms(grid ? coarseSkyAt : skyAt, v, l, look);
    if (grid) glUniform2i(gridAt, kSkyCellsAcross, kSkyRows);
    // GL_LEQUAL also passes a depth equal to the stored one, which a sky at the far plane needs
    // against a cleared depth buffer. With writes off, the sky leaves the scene's depth as it was.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao);
    // No vertex data is read: the grid is 24 * 16 cells of two triangles, 2304 vertices, and the
    // plain sky is a single triangle.
    glDrawArrays(GL_TRIANGLES, 0, grid ? kSkyCellsAcross * kSkyRows * 6 : 3);
    int draws = 1;
    if (grid && drawSun(v, l, look)) ++draws;
    // Restored only after drawSun(), which relies on this depth state and on emptyVao still being
    // bound.
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    return draws;
}

// Added onto the coarse sky where the sun shows, with the sky's depth state; behind the
// camera it is clipped away.
bool SkyAndSea::drawSun(const FrameView& v, const Lighting& l, const Atmosphere& look) {
    const Vec4 c = l.sunColor;
    // Alpha scales the sun's strength, so the brightest channel times alpha decides the reach; at
    // zero alpha there is no disc.
    float reach = c.a > 0 ? sunDiscReach(std::max({c.r, c.g, c.b}) * c.a) : 0;
    if (reach <= 0) return false;
    const std::array<Vec3, 4> corners = sunSquare(l.sunDirection, reach);
    sunProgram.use();
    setUniform(sunAt.viewProj, v.viewProjection);
    // Reads twelve floats in a row from the first corner, so Vec3 must stay three packed floats.
    glUniform3fv(sunAt.corners, 4, &corners[0].x);
    setUniform(sunAt.sunDir, l.sunDirection);
    setUniform(sunAt.sunColor, c);
    setUniform(sunAt.fog, fogUniform(look));
    setBlend(BlendMode::Additive);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    setBlend(BlendMode::Opaque);
    return true;
}

// Touches no GL state. A share of 0.5 gives 32 rings and 48 segments; 0.1 would give 6 and 10,
// which the lower limits raise to 8 and 12. Shares that round to the present counts keep the disc.
void SkyAndSea::setDetail(float share) {
    int r = std::clamp(int(std::lround(kRings * share)), 8, kRings);
    int s = std::clamp(int(std::lround(kSegments * share)), 12, kSegments);
    if (r == rings && s == segments) return;
    rings = r;
    segments = s;
    discIndices = 0;
}

// Vertices hold (t, angle): the shader makes a ring's radius kInnerRadius * (far /
// kInnerRadius)^t, so rings grow geometrically out to any camera's far plane and each ring is
// about as wide on the screen as the next. The centre has t = -1.
void SkyAndSea::buildDisc() {
    std::vector<float> polar;
    std::vector<uint32_t> indices;
    polar.reserve(size_t(rings + 1) * segments * 2 + 2);
    polar.insert(polar.end(), {-1.0f, 0.0f});
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s < segments; ++s)
            polar.insert(polar.end(), {float(r) / rings, 6.2831853f * float(s) / segments});
    // Vertex 0 is the centre, hence the 1. The modulo joins the last segment to the first: with 96
    // segments, at(0, 96) is 1 again, so no seam vertices are needed.
    auto at = [this](int ring, int seg) { return uint32_t(1 + ring * segments + seg % segments); };
    // A fan closes the middle; the loops after it split each cell between two rings into two
    // triangles. At full detail that makes 288 + 36864 indices.
    for (int s = 0; s < segments; ++s) indices.insert(indices.end(), {0u, at(0, s + 1), at(0, s)});
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s)
            indices.insert(indices.end(), {at(r, s), at(r, s + 1), at(r + 1, s + 1), at(r, s),
                                           at(r + 1, s + 1), at(r + 1, s)});
    glBindVertexArray(discVao);
    glBindBuffer(GL_ARRAY_BUFFER, discVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(polar.size() * sizeof(float)), polar.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    // The vertex array records this binding, so discVao must be bound here; drawSea() then binds
    // only the array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, discIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    discIndices = GLsizei(indices.size());
    glBindVertexArray(0);
}

void SkyAndSea::drawSea(const FrameView& v, const Lighting& l, const Atmosphere& look, float time) {
    // The disc holds no distances, so one build serves every camera and far plane.
    if (!discIndices) buildDisc();
    SeaWaveSet waves = seaWaves(look.waveHeight);
    (coarse ? coarseSeaProgram : seaProgram).use();
    const SeaUniforms& at = coarse ? coarseSeaAt : seaAt;
    setUniform(at.viewProj, v.viewProjection);
    setUniform(at.cameraPos, v.position);
    setUniform(at.seaLevel, look.seaLevel);
    // Needs a camera, unlike drawSky(), which accepts a null one. The lower limit keeps far /
    // kInnerRadius at 2 or more, so the rings always grow outward.
    const float far = std::max(v.camera->farClipPlane, kInnerRadius * 2);
    setUniform(at.radii, Vec2(kInnerRadius, far));
    // Each ring is this share of its radius wider than the one inside it.
    glUniform1f(at.ringStep, std::pow(far / kInnerRadius, 1.0f / float(rings)) - 1.0f);
    glUniform4fv(at.waveShape, kSeaWaveCount, &waves.shape[0].x);
    glUniform4fv(at.waveAmp, kSeaWaveCount, &waves.amplitude[0].x);
    setUniform(at.time, time);
    setUniform(at.fade, Vec2(kWaveFadeStart, kWaveFadeEnd));
    setUniform(at.seaColor, look.seaColor);
    setUniform(at.sky, look.skyColor);
    setUniform(at.horizon, look.horizonColor);
    setUniform(at.sunDir, l.sunDirection);
    setUniform(at.sunColor, l.sunColor);
    setUniform(at.ambient, l.ambient);
    setUniform(at.fog, fogUniform(look));
    setUniform(at.fogColor, look.fogColor);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);  // seen from below too, by a submarine
    glBindVertexArray(discVao);
    glDrawElements(GL_TRIANGLES, discIndices, GL_UNSIGNED_INT, nullptr);
}

}  // namespace iw
