/*
 * Turns UI elements into one vertex stream and draws it in as few calls as the texture units
 * allow. start() compiles the programs and fixes the unit limit, and has to succeed before draw().
 * Each draw() first walks the elements, where addImage() and addText() call begin() to choose a
 * texture unit and then write vertices, and only afterwards uploads the stream and issues one call
 * per run. The stream and the runs advance together: a run's first vertex and count index straight
 * into the stream.
 */
#include "engine/render/gl/ui_pass.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/gl/font_cache.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/gl/shaders.h"
#include "engine/render/gl/texture_cache.h"
#include "engine/render/gl/ui_geometry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

#include <algorithm>
#include <array>

namespace iw {

namespace {

TextBox boxFor(const ScreenRect& r, TextAlignment a) {
    // The alignment's number counts through three horizontal choices for each vertical one: 5
    // gives horizontal 5 % 3 = 2 and vertical 5 / 3 = 1, so the order of the enum values matters.
    int i = int(a);
    return {r.min, r.max, TextHAlign(i % 3), TextVAlign(i / 3), true};
}

// A GPU draws a call's worth of pixels for less than the call costs, so runs bind up to
// maxUnits textures (both dialects promise 16). A software renderer samples every unit of the
// shader at every pixel, and its UI calls are cheap: measured there, one texture a run is
// fastest (8 units cost a Low frame about 5 ms more at 1280x720).
int unitsToBatch() {
    if (GlRenderer::softwareContext()) return 1;
    GLint available = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &available);
    return std::min<int>(available, UiRun::maxUnits);
}

}  // namespace

std::string UiPass::start(GlDialect dialect) {
    static constexpr std::array<GLint, UiRun::maxUnits> units = {0, 1, 2, 3, 4, 5, 6, 7};
    const int limit = unitsToBatch();
    // Only the programs a run can need: none samples more units than the limit.
    built = 0;
    // A limit of 8 builds four programs, with 1, 2, 4 and 8 units; a limit of 1 builds just the
    // first.
    for (int i = 0; i < std::min(programCount, UiRuns::programsFor(limit)); ++i) {
        Program& p = programs[size_t(i)];
        p.units = 1 << i;
        std::string source = str("#define UNITS ", p.units, "\n", shaders::ui);
        std::string why = p.program.build(str("ui", p.units).c_str(), source.c_str(), dialect);
        if (!why.empty()) return why;
        p.screenAt = p.program.uniform("uScreen");
        p.texturesAt = p.program.uniform("uTextures");
        p.program.use();
        // Sampler i reads texture unit i. glUniform1iv acts on the program in use, hence the use()
        // above.
        glUniform1iv(p.texturesAt, GLsizei(p.units), units.data());
        // Counted only after a successful build, so a failure leaves programFor() choosing among
        // finished programs.
        built = i + 1;
    }
    glUseProgram(0);
    runs = UiRuns(limit);
    // Position, texture coordinates, colour, then the unit sampled and whether it is a font.
    stream.create({2, 2, 4, 2});
    triangles.reserve(64);
    return "";
}

void UiPass::release() {
    for (Program& p : programs) p.program.release();
    stream.release();
}

// Must come before the vertices it applies to: it opens or extends a run at the current end of the
// stream, and vertex() copies the unit and coverage set here into each vertex.
void UiPass::begin(GLuint texture, bool isCoverage) {
    unit = float(runs.use(texture, stream.vertexCount()));
    coverage = isCoverage ? 1.0f : 0.0f;
}

void UiPass::vertex(Vec2 p, Vec2 uv, Color c) {
    // Ten floats in the order given to stream.create(); a change to one needs the same change in
    // the other and in the shader.
    stream.data().insert(stream.data().end(),
                         {p.x, p.y, uv.x, uv.y, c.r, c.g, c.b, c.a, unit, coverage});
    // Keeps the run's count level with the stream, which UiRuns::use() asserts when it starts a
    // new run.
    runs.add(1);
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
    calls = 0;
    // Textures and fonts are fetched during this walk, before any draw state is set, so uploads
    // they cause cannot disturb the drawing below.
    for (const UIElement& e : elements) {
        if (e.group.alpha <= 0) continue;
        for (const auto& c : e.object->components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (auto* image = dynamic_cast<const Image*>(c.get())) addImage(*image, e, screen, textures);
            else if (auto* text = dynamic_cast<const Text*>(c.get())) addText(*text, e, screen, fonts);
        }
    }
    if (stream.vertexCount() == 0) return;
    stream.upload();
    glViewport(0, 0, GLsizei(screen.x), GLsizei(screen.y));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own source factor so that an opaque target stays opaque: 0.5 over 1 gives 0.5
    // + 1 * 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const Program* current = nullptr;
    for (const UiRun& r : runs.runs()) {
        // An image whose fill covers nothing calls begin() but writes no vertices, which can leave
        // an empty run.
        if (r.count == 0) continue;
        const Program* p = &programFor(r.textureCount);
        if (p != current) {
            current = p;
            p->program.use();
            // Uniform values belong to a program, so the screen size is set again at each switch.
            setUniform(p->screenAt, screen);
        }
        for (int u = 0; u < r.textureCount; ++u) {
            glActiveTexture(GLenum(GL_TEXTURE0 + u));
            glBindTexture(GL_TEXTURE_2D, r.textures[size_t(u)]);
        }
        glDrawArrays(GL_TRIANGLES, r.first, r.count);
        ++calls;
    }
    // Later texture binds act on the active unit, so unit 0 is selected again after the runs moved
    // it.
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
}

const UiPass::Program& UiPass::programFor(int textures) const {
    // The programs are in rising order of units, so the first that fits samples the least: a run
    // of 3 textures gets the 4-unit program. At least one program must be built.
    for (int i = 0; i < built; ++i)
        if (programs[size_t(i)].units >= textures) return programs[size_t(i)];
    return programs[size_t(built - 1)];
}

void UiPass::addImage(const Image& image, const UIElement& e, Vec2 screen,
                      TextureCache& textures) {
    Color c = image.color;
    c.a *= e.group.alpha;
    if (c.a <= 0) return;
    const Sprite* sprite = image.sprite.get();
    Vec2 uvMin{0}, uvMax{1};
    // Zero means no known aspect, as with no sprite or a sprite of zero height, and turns off the
    // fitting below.
    float aspect = 0;
    if (sprite) {
        Vec4 uv = sprite->uvRect();
        uvMin = {uv.x, uv.y};
        uvMax = {uv.z, uv.w};
        aspect = sprite->rect.w > 0 ? sprite->rect.z / sprite->rect.w : 0;
    }
    // Without a sprite the empty path yields the white texture, so the image is a plain rectangle
    // in its colour.
    begin(textures.get(sprite ? std::string_view(sprite->texture) : ""), false);
    ScreenRect r = e.rect;
    if (image.preserveAspect && aspect > 0 && image.type != ImageType::Sliced) r = fitAspect(r, aspect);
    if (image.type == ImageType::Sliced && sprite && sprite->border != Vec4(0)) {
        float scale = e.canvas ? e.canvas->scaleFactor(screen) : 1;
        Vec2 tex = glm::max(sprite->textureSize, Vec2(1));
        // The border is needed in two measures: with a 10 pixel border, a 100 pixel texture and a
        // canvas scale of 2, it takes 20 screen pixels but 0.1 in texture coordinates.
        Vec4 uvBorder = sprite->border / Vec4(tex.x, tex.y, tex.x, tex.y);
        for (const Slice& s : nineSlices(r, sprite->border * scale, uvMin, uvMax, uvBorder))
            if (s.rect.size().x > 0 && s.rect.size().y > 0) rect(s.rect, s.uvMin, s.uvMax, c);
        return;
    }
    // A sliced image without a border also lands here and is stretched whole.
    if (image.type != ImageType::Filled) {
        rect(r, uvMin, uvMax, c);
        return;
    }
    triangles.clear();
    fillTriangles(r, image.fillMethod, image.fillOrigin, image.fillClockwise, image.fillAmount(),
                  triangles);
    Vec2 size = glm::max(r.size(), Vec2(1e-6f));
    // Texture coordinates follow the position in the rectangle, so a partial fill cuts the picture
    // instead of squeezing it: a point a quarter across, with u from 0.5 to 1, gets 0.625.
    for (Vec2 p : triangles) vertex(p, uvMin + (p - r.min) / size * (uvMax - uvMin), c);
}

void UiPass::addText(const Text& text, const UIElement& e, Vec2 screen, FontCache& fonts) {
    Color c = text.color;
    c.a *= e.group.alpha;
    if (c.a <= 0 || text.text.empty()) return;
    float scale = e.canvas ? e.canvas->scaleFactor(screen) : 1;
    // Glyphs are requested at their final size on the screen, so a canvas scale of 2 makes a size
    // 20 text ask for 40 pixels.
    float pixels = float(text.fontSize) * scale;
    const FontCache::Baked* font = fonts.get(text.font, pixels);
    if (!font) return;
    layout.layout(*font->atlas, text.text, pixels, boxFor(e.rect, text.alignment));
    if (layout.quads().empty()) return;
    // Called only once there are quads to write, so a missing font or empty layout takes up no
    // texture unit.
    begin(font->texture, true);
    for (const GlyphQuad& q : layout.quads()) rect({q.min, q.max}, q.uvMin, q.uvMax, c);
}

}  // namespace iw
