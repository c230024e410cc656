#include "engine/render/gl/ui_pass.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/gl/font_cache.h"
#include "engine/render/gl/shaders.h"
#include "engine/render/gl/texture_cache.h"
#include "engine/render/gl/ui_geometry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace iw {

namespace {

TextBox boxFor(const ScreenRect& r, TextAlignment a) {
    int i = int(a);
    return {r.min, r.max, TextHAlign(i % 3), TextVAlign(i / 3), true};
}

}  // namespace

std::string UiPass::start(GlDialect dialect) {
    std::string why = program.build("ui", shaders::ui, dialect);
    if (!why.empty()) return why;
    screenAt = program.uniform("uScreen");
    textureAt = program.uniform("uTexture");
    coverageAt = program.uniform("uCoverage");
    stream.create({2, 2, 4});
    runs.reserve(64);
    triangles.reserve(64);
    return "";
}

void UiPass::release() {
    program.release();
    stream.release();
}

void UiPass::begin(GLuint texture, bool coverage) {
    if (!runs.empty() && runs.back().texture == texture && runs.back().coverage == coverage) return;
    runs.push_back({texture, coverage, stream.vertexCount(), 0});
}

void UiPass::vertex(Vec2 p, Vec2 uv, Color c) {
    stream.data().insert(stream.data().end(), {p.x, p.y, uv.x, uv.y, c.r, c.g, c.b, c.a});
    ++runs.back().count;
}

void UiPass::rect(const ScreenRect& r, Vec2 uvMin, Vec2 uvMax, Color c) {
    Vec2 a = r.min, b = r.max;
    vertex(a, uvMin, c);
    vertex({b.x, a.y}, {uvMax.x, uvMin.y}, c);
    vertex(b, uvMax, c);
    vertex(a, uvMin, c);
    vertex(b, uvMax, c);
    vertex({a.x, b.y}, {uvMin.x, uvMax.y}, c);
}

void UiPass::draw(World& world, Vec2 screen, TextureCache& textures, FontCache& fonts) {
    UISystem* ui = world.service<UISystem>();
    if (!ui || screen.x <= 0 || screen.y <= 0) return;
    ui->collectElements(elements);
    stream.clear();
    runs.clear();
    for (const UIElement& e : elements) {
        if (e.group.alpha <= 0) continue;
        for (const auto& c : e.object->components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (auto* image = dynamic_cast<const Image*>(c.get())) addImage(*image, e, screen, textures);
            else if (auto* text = dynamic_cast<const Text*>(c.get())) addText(*text, e, screen, fonts);
        }
    }
    if (runs.empty()) return;
    stream.upload();
    program.use();
    setUniform(screenAt, screen);
    setUniform(textureAt, 0);
    glViewport(0, 0, GLsizei(screen.x), GLsizei(screen.y));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glActiveTexture(GL_TEXTURE0);
    for (const Run& r : runs) {
        glBindTexture(GL_TEXTURE_2D, r.texture);
        setUniform(coverageAt, r.coverage ? 1 : 0);
        glDrawArrays(GL_TRIANGLES, r.first, r.count);
    }
    glEnable(GL_DEPTH_TEST);
}

void UiPass::addImage(const Image& image, const UIElement& e, Vec2 screen,
                      TextureCache& textures) {
    Color c = image.color;
    c.a *= e.group.alpha;
    if (c.a <= 0) return;
    const Sprite* sprite = image.sprite.get();
    Vec2 uvMin{0}, uvMax{1};
    float aspect = 0;
    if (sprite) {
        Vec4 uv = sprite->uvRect();
        uvMin = {uv.x, uv.y};
        uvMax = {uv.z, uv.w};
        aspect = sprite->rect.w > 0 ? sprite->rect.z / sprite->rect.w : 0;
    }
    begin(textures.get(sprite ? std::string_view(sprite->texture) : ""), false);
    ScreenRect r = e.rect;
    if (image.preserveAspect && aspect > 0 && image.type != ImageType::Sliced) r = fitAspect(r, aspect);
    if (image.type == ImageType::Sliced && sprite && sprite->border != Vec4(0)) {
        float scale = e.canvas ? e.canvas->scaleFactor(screen) : 1;
        Vec2 tex = glm::max(sprite->textureSize, Vec2(1));
        Vec4 uvBorder = sprite->border / Vec4(tex.x, tex.y, tex.x, tex.y);
        for (const Slice& s : nineSlices(r, sprite->border * scale, uvMin, uvMax, uvBorder))
            if (s.rect.size().x > 0 && s.rect.size().y > 0) rect(s.rect, s.uvMin, s.uvMax, c);
        return;
    }
    if (image.type != ImageType::Filled) {
        rect(r, uvMin, uvMax, c);
        return;
    }
    triangles.clear();
    fillTriangles(r, image.fillMethod, image.fillOrigin, image.fillClockwise, image.fillAmount(),
                  triangles);
    Vec2 size = glm::max(r.size(), Vec2(1e-6f));
    for (Vec2 p : triangles) vertex(p, uvMin + (p - r.min) / size * (uvMax - uvMin), c);
}

void UiPass::addText(const Text& text, const UIElement& e, Vec2 screen, FontCache& fonts) {
    Color c = text.color;
    c.a *= e.group.alpha;
    if (c.a <= 0 || text.text.empty()) return;
    float scale = e.canvas ? e.canvas->scaleFactor(screen) : 1;
    float pixels = float(text.fontSize) * scale;
    const FontCache::Baked* font = fonts.get(text.font, pixels);
    if (!font) return;
    layout.layout(*font->atlas, text.text, pixels, boxFor(e.rect, text.alignment));
    if (layout.quads().empty()) return;
    begin(font->texture, true);
    for (const GlyphQuad& q : layout.quads()) rect({q.min, q.max}, q.uvMin, q.uvMax, c);
}

}  // namespace iw
