/*
 * Holds five independent effects that share no state. Most find their sibling components in
 * onStart and do nothing further when something they need is absent. The light cone is rebuilt
 * every frame and the caustics advance on a repeating call, while the sprite rectangle and the
 * spin are set up once at start. The font is applied when ApplyGlobalFont is called.
 */
#include "game/hud/visual_effects.h"

#include "engine/core/world.h"
#include "engine/render/light.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/projector.h"
#include "engine/render/sprite_renderer.h"
#include "engine/services/tween.h"
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

void VolumtericLightMesh::describe(iw::TypeBuilder& t) {
    t.field("maxOpacity", &VolumtericLightMesh::maxOpacity);
}

void VolumtericLightMesh::onStart() {
    filter = object().getComponent<iw::MeshFilter>();
    _light = object().getComponent<iw::Light>();
    // The cone is built from the spot angle, so a light of another type is turned into a spot
    // light.
    if (_light && _light->type != iw::LightType::Spot) _light->type = iw::LightType::Spot;
    if (!filter || !_light)
        log().error(iw::str("VolumtericLightMesh on ", object().name, " needs a light and a mesh filter"));
}

void VolumtericLightMesh::onUpdate() {
    if (!filter || !_light) return;
    if (!_mesh) {
        _mesh = std::make_shared<iw::Mesh>();
        // The filter gets the mesh once; later frames overwrite its contents in place.
        filter->setMesh(_mesh);
    }
    *_mesh = BuildMesh();
}

// Builds a four-sided pyramid with its apex at the light and an open far end. The half width at
// the far end is tan(angle / 2) * range: 90 degrees and range 10 give 10, so the corners lie at
// plus and minus 10, at depth 10.
iw::Mesh VolumtericLightMesh::BuildMesh() const {
    iw::Mesh m;
    if (!_light) return m;
    float r = _light->range;
    // At 180 degrees the tangent of the half angle has no finite value, hence the upper limit.
    float angle = std::clamp(_light->spotAngle, 0.0f, kMaxSpotAngle);
    float h = std::tan(angle * glm::pi<float>() / 180 * 0.5f) * r;
    m.vertices = {{0, 0, 0}, {h, h, r}, {-h, h, r}, {-h, -h, r}, {h, -h, r}};
    iw::Color far = _light->color;
    far.a = 0;
    iw::Color apex = _light->color;
    apex.a = _light->color.a * maxOpacity;
    // One colour per vertex, in vertex order: the apex first, then four corners with alpha 0,
    // which makes the light fade with distance.
    m.colors = {apex, far, far, far, far};
    m.triangles = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1};
    m.recalculateNormals();
    return m;
}

void ProjctorCaustics::describe(iw::TypeBuilder& t) {
    t.field("fps", &ProjctorCaustics::fps)
        .field("frames", &ProjctorCaustics::frames)
        .method("NextFrame", &ProjctorCaustics::NextFrame);
}

void ProjctorCaustics::onStart() {
    projector = object().getComponent<iw::Projector>();
    // Written as !(fps > 0) so that NaN is refused along with zero and negative rates, before fps
    // is used as a divisor.
    if (frames.empty() || !(fps > 0)) {
        log().error(iw::str("ProjctorCaustics on ", object().name, " needs frames and a rate above 0"));
        return;
    }
    // Shows the first frame at once; the repeating call starts only after one full interval, about
    // 0.033 seconds at 30 fps.
    NextFrame();
    invokeRepeating("NextFrame", 1 / fps, 1 / fps);
}

void ProjctorCaustics::NextFrame() {
    if (frames.empty() || !projector) return;
    // frameIndex is a public field, so it is brought into range before it is used as an index.
    frameIndex = std::clamp(frameIndex, 0, int(frames.size()) - 1);
    projector->material().setTexture("_ShadowTex", frames[frameIndex]);
    // Wraps to the start: with 3 frames the order is 0, 1, 2, 0.
    frameIndex = (frameIndex + 1) % int(frames.size());
}

void SpriteMaskController::describe(iw::TypeBuilder&) {}

void SpriteMaskController::onStart() {
    m_spriteRenderer = object().getComponent<iw::SpriteRenderer>();
    if (!m_spriteRenderer || !m_spriteRenderer->sprite) return;
    m_uvs = m_spriteRenderer->sprite->innerUVRect();
    // Sent once at start, so a sprite swapped in later keeps the first sprite's rectangle.
    m_spriteRenderer->material().setVector("_CustomUVS", m_uvs);
}

void TextSettings::describe(iw::TypeBuilder& t) {
    t.field("globalFontStyle", &TextSettings::globalFontStyle)
        .method("ApplyGlobalFont", &TextSettings::ApplyGlobalFont);
}

void TextSettings::ApplyGlobalFont() {
    textsInTHeScene.clear();
    // Texts that are inactive or disabled at the time of the call are left out and keep their own
    // font.
    for (iw::Text* text : scene().findAll<iw::Text>())
        if (text->isActiveAndEnabled()) textsInTHeScene.emplace_back(text);
    if (globalFontStyle.empty()) {
        log().error(iw::str("TextSettings on ", object().name, " has no font to apply"));
        return;
    }
    for (auto& text : textsInTHeScene) text->font = globalFontStyle;
}

void RotationHelper::describe(iw::TypeBuilder& t) {
    t.field("duration", &RotationHelper::duration).field("rotation", &RotationHelper::rotation);
}

void RotationHelper::onStart() {
    if (!(duration > 0)) {
        log().error(iw::str("RotationHelper on ", object().name, " needs a duration above 0"));
        return;
    }
    // Without a tween service the object simply stays still.
    if (auto* tween = world().service<iw::Tween>())
        tween->rotateBy(transform(), iw::axis::right, float(rotation), duration);
}
