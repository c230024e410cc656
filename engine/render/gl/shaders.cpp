#include "engine/render/gl/shaders.h"

namespace iw::shaders {

// Fog as Atmosphere::fogFactor computes it: x mode (0 off, 1 linear, 2 exponential,
// 3 exponential squared), y density, z start, w end.
#define IW_FOG_GLSL                                                          \
    "uniform vec4 uFog;\n"                                                   \
    "uniform vec4 uFogColor;\n"                                              \
    "float fogFactor(float d) {\n"                                           \
    "    if (uFog.x < 0.5) return 1.0;\n"                                    \
    "    if (uFog.x < 1.5) {\n"                                              \
    "        float span = uFog.w - uFog.z;\n"                                \
    "        if (span <= 0.0) return d < uFog.w ? 1.0 : 0.0;\n"              \
    "        return clamp((uFog.w - d) / span, 0.0, 1.0);\n"                 \
    "    }\n"                                                                \
    "    if (uFog.x < 2.5) return exp(-uFog.y * d);\n"                       \
    "    float e = uFog.y * d;\n"                                            \
    "    return exp(-e * e);\n"                                              \
    "}\n"                                                                    \
    "vec3 applyFog(vec3 c, float d) { return mix(uFogColor.rgb, c, fogFactor(d)); }\n"

// Each instance's model matrix, normal matrix and light mask (InstanceStream's layout).
#define IW_INSTANCE_GLSL                                                     \
    "layout(location = 4) in mat4 aModel;\n"                                 \
    "layout(location = 8) in mat3 aNormalMatrix;\n"                          \
    "layout(location = 11) in float aLightMask;\n"

// Skinned variants (SKINNED defined): the bone palette of the figure drawn, and each
// vertex's four bone indices and normalised weights (MeshCache's layout). skinLocal() blends
// the bone matrices as skinMatrix() in skinned_mesh_renderer.cpp does on the CPU.
#define IW_SKIN_GLSL                                                         \
    "#ifdef SKINNED\n"                                                       \
    "layout(std140) uniform BonePalette { mat4 uBones[64]; };\n"             \
    "layout(location = 12) in vec4 aBones;\n"                                \
    "layout(location = 13) in vec4 aWeights;\n"                              \
    "mat4 skinMatrix() {\n"                                                  \
    "    return uBones[int(aBones.x + 0.5)] * aWeights.x +\n"                \
    "           uBones[int(aBones.y + 0.5)] * aWeights.y +\n"                \
    "           uBones[int(aBones.z + 0.5)] * aWeights.z +\n"                \
    "           uBones[int(aBones.w + 0.5)] * aWeights.w;\n"                 \
    "}\n"                                                                    \
    "#endif\n"                                                               \
    "void skinLocal(inout vec4 p, inout vec3 n) {\n"                         \
    "#ifdef SKINNED\n"                                                       \
    "    mat4 m = skinMatrix();\n"                                           \
    "    p = m * p;\n"                                                       \
    "    n = mat3(m) * n;\n"                                                 \
    "#endif\n"                                                               \
    "}\n"

static_assert(kMaxBones == 64, "the palette size written in IW_SKIN_GLSL");

const char* const surface =
    "uniform mat4 uViewProj;\n"
    "uniform vec4 uTexTransform;\n"  // xy scale, zw offset
    "#ifdef VERTEX\n"
    "layout(location = 0) in vec3 aPosition;\n"
    "layout(location = 1) in vec3 aNormal;\n"
    "layout(location = 2) in vec4 aColor;\n"
    "layout(location = 3) in vec2 aUV;\n"
    IW_INSTANCE_GLSL
    IW_SKIN_GLSL
    "out vec3 vWorld;\n"
    "out vec3 vNormal;\n"
    "out vec4 vColor;\n"
    "out vec2 vUV;\n"
    "flat out int vLightMask;\n"
    "void main() {\n"
    "    vec4 local = vec4(aPosition, 1.0);\n"
    "    vec3 normal = aNormal;\n"
    "    skinLocal(local, normal);\n"
    "    vec4 w = aModel * local;\n"
    "    vWorld = w.xyz;\n"
    "    vNormal = aNormalMatrix * normal;\n"
    "    vLightMask = int(aLightMask + 0.5);\n"
    "    vColor = aColor;\n"
    "    vUV = aUV * uTexTransform.xy + uTexTransform.zw;\n"
    "    gl_Position = uViewProj * w;\n"
    "}\n"
    "#else\n"
    IW_FOG_GLSL
    "uniform sampler2D uTexture;\n"
    "uniform vec4 uColor;\n"
    "uniform int uLit;\n"
    "uniform int uAdditive;\n"
    "uniform vec3 uCameraPos;\n"
    "uniform vec3 uAmbient;\n"
    "uniform int uLightCount;\n"
    "uniform vec4 uLightPos[8];\n"    // xyz position, w type (0 directional, 1 point, 2 spot)
    "uniform vec4 uLightDir[8];\n"    // xyz the way it shines, w cosine of the cone's edge
    "uniform vec4 uLightColor[8];\n"  // rgb colour times intensity, w range
    "in vec3 vWorld;\n"
    "in vec3 vNormal;\n"
    "in vec4 vColor;\n"
    "in vec2 vUV;\n"
    "flat in int vLightMask;\n"
    "out vec4 fragColor;\n"
    "vec3 lightAt(int i, vec3 n) {\n"
    "    vec4 p = uLightPos[i];\n"
    "    vec3 l;\n"
    "    float fade = 1.0;\n"
    "    if (p.w < 0.5) {\n"
    "        l = -uLightDir[i].xyz;\n"
    "    } else {\n"
    "        vec3 d = p.xyz - vWorld;\n"
    "        float dist = length(d);\n"
    "        l = d / max(dist, 1e-4);\n"
    "        float t = clamp(1.0 - (dist * dist) / (uLightColor[i].w * uLightColor[i].w), 0.0, 1.0);\n"
    "        fade = t * t;\n"
    "        if (p.w > 1.5) {\n"
    "            float c = dot(-l, uLightDir[i].xyz);\n"
    "            float edge = uLightDir[i].w;\n"
    "            fade *= smoothstep(edge, mix(edge, 1.0, 0.25), c);\n"
    "        }\n"
    "    }\n"
    "    return uLightColor[i].rgb * max(dot(n, l), 0.0) * fade;\n"
    "}\n"
    "void main() {\n"
    "    vec4 base = texture(uTexture, vUV) * vColor * uColor;\n"
    "    vec3 c = base.rgb;\n"
    "    if (uLit != 0) {\n"
    "        vec3 n = normalize(vNormal);\n"
    "        if (!gl_FrontFacing) n = -n;\n"
    "        vec3 light = uAmbient;\n"
    "        for (int i = 0; i < uLightCount; ++i)\n"
    "            if (((vLightMask >> i) & 1) != 0) light += lightAt(i, n);\n"
    "        c *= light;\n"
    "    }\n"
    "    float d = distance(vWorld, uCameraPos);\n"
    // Fog fades added light to nothing, and other surfaces toward the fog's colour.
    "    fragColor = vec4(uAdditive != 0 ? c * fogFactor(d) : applyFog(c, d), base.a);\n"
    "}\n"
    "#endif\n";

// The sky seen through a point of the viewport: a gradient from the horizon up, the sun's
// glow and, when `disc` is 1, its disc; fog at the horizon.
#define IW_NUMBER_TEXT(x) #x
#define IW_NUMBER(x) IW_NUMBER_TEXT(x)

// The sun's disc at a cosine s from its centre, and the share of fog toward the horizon at a
// direction's height `up`: the full sky's and Low's separate disc alike.
#define IW_SUN_GLSL                                                                            \
    "float sunDisc(float s) {\n"                                                               \
    "    return pow(s, " IW_NUMBER(IW_SUN_DISC_POWER) ") * " IW_NUMBER(IW_SUN_DISC_GAIN) ";\n"      \
    "}\n"                                                                                      \
    "float horizonFog(float up) { return (1.0 - smoothstep(0.0, 0.35, abs(up))) * 0.85; }\n"

#define IW_SKY_GLSL                                                                            \
    IW_FOG_GLSL                                                                                \
    IW_SUN_GLSL                                                                                \
    "uniform mat4 uInverseViewProj;\n"                                                         \
    "uniform vec3 uCameraPos;\n"                                                               \
    "uniform vec4 uSkyColor;\n"                                                                \
    "uniform vec4 uHorizonColor;\n"                                                            \
    "uniform vec4 uSeaColor;\n"                                                                \
    "uniform vec3 uSunDir;\n"    /* toward the sun */                                          \
    "uniform vec4 uSunColor;\n"  /* rgb, a 0 when there is no sun */                           \
    "vec3 skyAt(vec2 ndc, float disc) {\n"                                                     \
    "    vec4 far = uInverseViewProj * vec4(ndc, 1.0, 1.0);\n"                                 \
    "    vec3 dir = normalize(far.xyz / far.w - uCameraPos);\n"                                \
    "    float up = dir.y;\n"                                                                  \
    "    vec3 c = up >= 0.0 ? mix(uHorizonColor.rgb, uSkyColor.rgb, pow(up, 0.55))\n"          \
    "                       : mix(uHorizonColor.rgb, uSeaColor.rgb, clamp(-up * 6.0, 0.0, 1.0));\n" \
    "    float s = max(dot(dir, uSunDir), 0.0);\n"                                             \
    "    c += uSunColor.rgb * uSunColor.a * (sunDisc(s) * disc + pow(s, 12.0) * 0.25);\n"     \
    "    if (uFog.x > 0.5) c = mix(c, uFogColor.rgb, horizonFog(up));\n"                       \
    "    return c;\n"                                                                          \
    "}\n"

const char* const sky =
    "#ifdef VERTEX\n"
    "out vec2 vNdc;\n"
    "void main() {\n"
    "    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;\n"
    "    vNdc = p;\n"
    "    gl_Position = vec4(p, 1.0, 1.0);\n"
    "}\n"
    "#else\n"
    IW_SKY_GLSL
    "in vec2 vNdc;\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = vec4(skyAt(vNdc, 1.0), 1.0); }\n"
    "#endif\n";

// Low's sky: worked per corner of a grid over the viewport (cell x + row y * across, two
// triangles a cell), the sun's disc left to `sun`.
const char* const coarseSky =
    "#ifdef VERTEX\n"
    IW_SKY_GLSL
    "uniform ivec2 uGrid;\n"  // cells across, rows up
    "out vec3 vColor;\n"
    "void main() {\n"
    "    int cell = gl_VertexID / 6, corner = gl_VertexID - cell * 6;\n"
    "    int dx = (corner == 1 || corner == 2 || corner == 4) ? 1 : 0;\n"
    "    int dy = (corner == 2 || corner == 4 || corner == 5) ? 1 : 0;\n"
    "    ivec2 at = ivec2(cell - (cell / uGrid.x) * uGrid.x + dx, cell / uGrid.x + dy);\n"
    "    vec2 p = vec2(at) / vec2(uGrid) * 2.0 - 1.0;\n"
    "    vColor = skyAt(p, 0.0);\n"
    "    gl_Position = vec4(p, 1.0, 1.0);\n"
    "}\n"
    "#else\n"
    "in vec3 vColor;\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = vec4(vColor, 1.0); }\n"
    "#endif\n";

const char* const sun =
    "uniform vec4 uFog;\n"
    "#ifdef VERTEX\n"
    "uniform mat4 uViewProj;\n"
    "uniform vec3 uCorners[4];\n"  // directions, in triangle-strip order
    "out vec3 vDir;\n"
    "void main() {\n"
    "    vDir = uCorners[gl_VertexID];\n"
    "    gl_Position = (uViewProj * vec4(vDir, 0.0)).xyww;\n"  // at infinity, on the far plane
    "}\n"
    "#else\n"
    IW_SUN_GLSL
    "uniform vec3 uSunDir;\n"
    "uniform vec4 uSunColor;\n"
    "in vec3 vDir;\n"
    "out vec4 fragColor;\n"
    "void main() {\n"
    "    vec3 dir = normalize(vDir);\n"
    "    float s = max(dot(dir, uSunDir), 0.0);\n"
    "    float keep = uFog.x > 0.5 ? 1.0 - horizonFog(dir.y) : 1.0;\n"
    "    fragColor = vec4(uSunColor.rgb * uSunColor.a * sunDisc(s) * keep, 1.0);\n"
    "}\n"
    "#endif\n";

// With COARSE defined (Low), the water's colour and fog are worked per vertex and only the
// sun's glint per pixel, where it needs the surface's own slope.
const char* const sea =
    "uniform vec4 uWaveShape[4];\n"  // direction xz, wave number, angular speed
    "uniform vec4 uWaveAmp[4];\n"    // amplitude, phase
    "uniform float uTime;\n"
    "uniform vec3 uCameraPos;\n"
    "uniform vec2 uFade;\n"          // distances where the waves begin and end fading out
    "float fadeAt(float d) { return 1.0 - smoothstep(uFade.x, uFade.y, d); }\n"
    IW_FOG_GLSL
    "uniform vec4 uSeaColor;\n"
    "uniform vec4 uSkyColor;\n"
    "uniform vec4 uHorizonColor;\n"
    "uniform vec3 uSunDir;\n"
    "uniform vec4 uSunColor;\n"
    "uniform vec3 uAmbient;\n"
    // The water seen along v (toward the eye) where its normal is n: the sea's body lit by the
    // sun and the sky's reflection; from below, the dim surface.
    "vec3 waterAt(vec3 n, vec3 v, bool below, float crest) {\n"
    "    float facing = clamp(dot(n, v), 0.0, 1.0);\n"
    "    float fresnel = 0.02 + 0.98 * pow(1.0 - facing, 5.0);\n"
    "    vec3 r = reflect(-v, n);\n"
    "    vec3 sky = mix(uHorizonColor.rgb, uSkyColor.rgb, pow(clamp(r.y, 0.0, 1.0), 0.55));\n"
    "    float sunLight = max(uSunDir.y, 0.0) * uSunColor.a;\n"
    "    vec3 body = uSeaColor.rgb * (uAmbient + uSunColor.rgb * (0.35 + 0.65 * sunLight));\n"
    "    body *= 1.0 + 0.25 * crest;\n"
    "    return below ? uSeaColor.rgb * 0.6 : mix(body, sky, fresnel * 0.8);\n"
    "}\n"
    "vec3 glintAt(vec3 n, vec3 h) { return uSunColor.rgb * uSunColor.a * pow(max(dot(n, h), 0.0), 500.0) * 1.2; }\n"
    "#ifdef VERTEX\n"
    "layout(location = 0) in vec2 aPolar;\n"  // ring fraction t (-1 the centre), angle
    "uniform mat4 uViewProj;\n"
    "uniform float uSeaLevel;\n"
    "uniform vec2 uRadii;\n"                   // the innermost ring's radius, the outermost's
    "uniform float uRingStep;\n"               // a ring's width over its radius
    "out vec3 vWorld;\n"
    "out vec3 vNormal;\n"
    "out float vCrest;\n"
    "#ifdef COARSE\n"
    "out vec3 vWater;\n"
    "out vec3 vHalf;\n"  // halfway between the eye and the sun
    "out float vFog;\n"
    "#endif\n"
    // Height and slope per vertex: the grid is finest where the waves are seen close up, and
    // a software renderer pays for every pixel's sines.
    "void main() {\n"
    "    float radius = aPolar.x < 0.0 ? 0.0 : uRadii.x * pow(uRadii.y / uRadii.x, aPolar.x);\n"
    "    vec2 xz = uCameraPos.xz + radius * vec2(cos(aPolar.y), sin(aPolar.y));\n"
    "    float fade = fadeAt(radius);\n"
    "    float h = 0.0;\n"
    "    float amp = 0.0;\n"
    "    vec2 g = vec2(0.0);\n"
    // A wave shorter than about three rings would alias into dark and light bands toward the
    // horizon, so each wave fades out where the rings grow too wide for it.
    "    float spacing = radius * uRingStep;\n"
    "    for (int i = 0; i < 4; ++i) {\n"
    "        vec4 s = uWaveShape[i];\n"
    "        float a = uWaveAmp[i].x * (1.0 - 0.7 * smoothstep(2.0, 3.5, spacing * s.z));\n"
    "        float phase = s.z * dot(s.xy, xz) - s.w * uTime + uWaveAmp[i].y;\n"
    "        h += a * sin(phase);\n"
    "        g += a * s.z * cos(phase) * s.xy;\n"
    "        amp += uWaveAmp[i].x;\n"
    "    }\n"
    "    vCrest = amp > 0.0 ? h / amp * fade : 0.0;\n"
    "    vNormal = vec3(-g.x * fade, 1.0, -g.y * fade);\n"
    "    vWorld = vec3(xz.x, uSeaLevel + h * fade, xz.y);\n"
    "    gl_Position = uViewProj * vec4(vWorld, 1.0);\n"
    "#ifdef COARSE\n"
    "    vec3 n = normalize(vNormal);\n"
    "    vec3 v = normalize(uCameraPos - vWorld);\n"
    "    bool below = uCameraPos.y < vWorld.y;\n"
    "    vWater = waterAt(below ? -n : n, v, below, vCrest);\n"
    "    vHalf = normalize(uSunDir + v);\n"
    "    vFog = fogFactor(distance(vWorld, uCameraPos));\n"
    "#endif\n"
    "}\n"
    "#else\n"
    "in vec3 vWorld;\n"
    "in vec3 vNormal;\n"
    "in float vCrest;\n"
    "out vec4 fragColor;\n"
    "#ifdef COARSE\n"
    "in vec3 vWater;\n"
    "in vec3 vHalf;\n"
    "in float vFog;\n"
    "void main() {\n"
    "    vec3 c = vWater;\n"
    "    if (uCameraPos.y >= vWorld.y) c += glintAt(normalize(vNormal), normalize(vHalf));\n"
    "    fragColor = vec4(mix(uFogColor.rgb, c, vFog), 1.0);\n"
    "}\n"
    "#else\n"
    "void main() {\n"
    "    float dist = distance(vWorld, uCameraPos);\n"
    "    vec3 n = normalize(vNormal);\n"
    "    vec3 v = normalize(uCameraPos - vWorld);\n"
    "    bool below = uCameraPos.y < vWorld.y;\n"
    "    if (below) n = -n;\n"
    "    vec3 c = waterAt(n, v, below, vCrest);\n"
    "    vec3 h = normalize(uSunDir + v);\n"
    "    if (!below) c += glintAt(n, h);\n"
    "    fragColor = vec4(applyFog(c, dist), 1.0);\n"
    "}\n"
    "#endif\n"
    "#endif\n";

const char* const effects =
    "uniform mat4 uViewProj;\n"
    "uniform vec3 uCameraPos;\n"
    "#ifdef VERTEX\n"
    "layout(location = 0) in vec3 aPosition;\n"
    "layout(location = 1) in vec4 aColor;\n"
    "layout(location = 2) in vec2 aUV;\n"
    "out vec3 vWorld;\n"
    "out vec4 vColor;\n"
    "out vec2 vUV;\n"
    "void main() {\n"
    "    vWorld = aPosition;\n"
    "    vColor = aColor;\n"
    "    vUV = aUV;\n"
    "    gl_Position = uViewProj * vec4(aPosition, 1.0);\n"
    "}\n"
    "#else\n"
    IW_FOG_GLSL
    "uniform sampler2D uTexture;\n"
    "uniform vec4 uColor;\n"
    "uniform int uAdditive;\n"
    "in vec3 vWorld;\n"
    "in vec4 vColor;\n"
    "in vec2 vUV;\n"
    "out vec4 fragColor;\n"
    "void main() {\n"
    "    vec4 c = texture(uTexture, vUV) * vColor * uColor;\n"
    "    float f = fogFactor(distance(vWorld, uCameraPos));\n"
    // Fog fades added light to nothing, and blended colours toward the fog.
    "    if (uAdditive != 0) c.rgb *= f; else c.rgb = mix(uFogColor.rgb, c.rgb, f);\n"
    "    fragColor = c;\n"
    "}\n"
    "#endif\n";

const char* const projector =
    "uniform mat4 uViewProj;\n"
    "uniform mat4 uProjector;\n"
    "uniform vec3 uProjectorDir;\n"
    "#ifdef VERTEX\n"
    "layout(location = 0) in vec3 aPosition;\n"
    "layout(location = 1) in vec3 aNormal;\n"
    IW_INSTANCE_GLSL
    IW_SKIN_GLSL
    "out vec4 vProj;\n"
    "out float vFacing;\n"
    "void main() {\n"
    "    vec4 local = vec4(aPosition, 1.0);\n"
    "    vec3 normal = aNormal;\n"
    "    skinLocal(local, normal);\n"
    "    vec4 w = aModel * local;\n"
    "    vProj = uProjector * w;\n"
    "    vFacing = dot(normalize(aNormalMatrix * normal), -uProjectorDir);\n"
    "    gl_Position = uViewProj * w;\n"
    "}\n"
    "#else\n"
    "uniform sampler2D uTexture;\n"
    "uniform vec4 uColor;\n"
    "uniform vec4 uTexTransform;\n"
    "uniform int uAdditive;\n"
    "in vec4 vProj;\n"
    "in float vFacing;\n"
    "out vec4 fragColor;\n"
    "void main() {\n"
    "    vec3 p = vProj.xyz / max(vProj.w, 1e-6) * 0.5 + 0.5;\n"
    "    bool inside = vProj.w > 0.0 && all(greaterThanEqual(p, vec3(0.0))) &&\n"
    "                  all(lessThanEqual(p, vec3(1.0))) && vFacing > 0.0;\n"
    "    vec4 t = texture(uTexture, p.xy * uTexTransform.xy + uTexTransform.zw) * uColor;\n"
    "    float w = inside ? clamp(vFacing * 2.0, 0.0, 1.0) : 0.0;\n"
    // Additive: light added; otherwise the texture multiplies what is there (white: no change).
    "    fragColor = uAdditive != 0 ? vec4(t.rgb * t.a * w, 1.0) : vec4(mix(vec3(1.0), t.rgb, t.a * w), 1.0);\n"
    "}\n"
    "#endif\n";

const char* const ui =
    "#ifdef VERTEX\n"
    "layout(location = 0) in vec2 aPosition;\n"
    "layout(location = 1) in vec2 aUV;\n"
    "layout(location = 2) in vec4 aColor;\n"
    "layout(location = 3) in vec2 aUnit;\n"  // the texture unit sampled; 1 for a font's coverage
    "uniform vec2 uScreen;\n"
    "out vec2 vUV;\n"
    "out vec4 vColor;\n"
    "flat out int vUnit;\n"
    "flat out int vCoverage;\n"
    "void main() {\n"
    "    vUV = aUV;\n"
    "    vColor = aColor;\n"
    "    vUnit = int(aUnit.x + 0.5);\n"
    "    vCoverage = int(aUnit.y + 0.5);\n"
    "    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);\n"
    "}\n"
    "#else\n"
    "uniform sampler2D uTextures[UNITS];\n"
    "in vec2 vUV;\n"
    "in vec4 vColor;\n"
    "flat in int vUnit;\n"
    "flat in int vCoverage;\n"
    "out vec4 fragColor;\n"
    // Both dialects index sampler arrays by constants only. The software renderer samples
    // every branch, so the pass builds one program per count of units (1, 2, 4 or 8).
    "vec4 sampleUnit(vec2 uv) {\n"
    "#if UNITS > 1\n"
    "    if (vUnit == 1) return texture(uTextures[1], uv);\n"
    "#endif\n"
    "#if UNITS > 2\n"
    "    if (vUnit == 2) return texture(uTextures[2], uv);\n"
    "    if (vUnit == 3) return texture(uTextures[3], uv);\n"
    "#endif\n"
    "#if UNITS > 4\n"
    "    if (vUnit == 4) return texture(uTextures[4], uv);\n"
    "    if (vUnit == 5) return texture(uTextures[5], uv);\n"
    "    if (vUnit == 6) return texture(uTextures[6], uv);\n"
    "    if (vUnit == 7) return texture(uTextures[7], uv);\n"
    "#endif\n"
    "    return texture(uTextures[0], uv);\n"
    "}\n"
    "void main() {\n"
    "    vec4 t = sampleUnit(vUV);\n"
    "    fragColor = vCoverage != 0 ? vec4(vColor.rgb, vColor.a * t.r) : t * vColor;\n"
    "}\n"
    "#endif\n";

}  // namespace iw::shaders
