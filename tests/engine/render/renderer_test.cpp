/*
 * Checks which material a renderer draws with, which renderers the RenderScene lists, and how
 * materials, sprites and lights compute the values they hand out. Renderers may share one
 * Material; the first call to material() makes a private copy that is drawn from then on, until
 * another shared material is set. RenderScene keeps separate lists by kind of component, and
 * enabling, disabling or destroying an object changes them.
 */
#include "engine/render/renderer.h"
#include "engine/render/light.h"
#include "engine/render/projector.h"
#include "engine/render/render_scene.h"
#include "engine/render/sprite_renderer.h"

#include "tests/engine/render/render_world.h"

namespace iw {
namespace {

// Makes a new Material on each call, so two calls never share one. The shader and texture are
// there to show later that a copy carries them over.
std::shared_ptr<Material> tinted(Color c) {
    auto m = std::make_shared<Material>();
    m->shader = "Unlit";
    m->color = c;
    m->setTexture("_MainTex", "textures/hull.png");
    return m;
}

using Renderers = test::RenderWorld;

TEST_F(Renderers, ChangingTheMaterialWorksOnTheRenderersOwnCopy) {
    auto shared = tinted(Color::red());
    auto& a = make<MeshRenderer>("a");
    auto& b = make<MeshRenderer>("b");
    a.setSharedMaterial(shared);
    b.setSharedMaterial(shared);
    EXPECT_EQ(a.drawnMaterial(), shared.get());
    EXPECT_FALSE(a.hasOwnMaterial());

    // The call itself makes the copy, even before anything is written to it.
    Material& own = a.material();
    EXPECT_TRUE(a.hasOwnMaterial());
    EXPECT_NE(&own, shared.get());
    EXPECT_EQ(own.shader, "Unlit");  // a copy of the shared one
    EXPECT_EQ(own.mainTexture(), "textures/hull.png");
    own.setVector("_CustomUVS", {0.1f, 0.2f, 0.3f, 0.4f});
    own.color = Color::white();

    EXPECT_EQ(a.drawnMaterial(), &own);
    EXPECT_EQ(&a.material(), &own);  // made once
    EXPECT_EQ(a.sharedMaterial(), shared.get());
    EXPECT_EQ(shared->color, Color::red());
    EXPECT_FALSE(shared->hasProperty("_CustomUVS"));
    EXPECT_EQ(b.drawnMaterial(), shared.get());
}

TEST_F(Renderers, AnotherSharedMaterialReplacesTheOwnCopy) {
    auto& r = make<MeshRenderer>("r");
    Material& own = r.material();  // no shared material: a default one
    EXPECT_EQ(own.shader, "Standard");
    auto other = tinted(Color::white());
    r.setSharedMaterial(other);
    EXPECT_FALSE(r.hasOwnMaterial());
    EXPECT_EQ(r.drawnMaterial(), other.get());
    // Setting slot 2 widens the list to three slots and leaves slot 1 empty, which reads as null.
    r.setSharedMaterial(tinted(Color::red()), 2);
    EXPECT_EQ(r.materialCount(), 3u);
    EXPECT_EQ(r.drawnMaterial(1), nullptr);
    EXPECT_EQ(r.drawnMaterial(2)->color, Color::red());
}

TEST_F(Renderers, AProjectorsMaterialIsItsOwnOnceChanged) {
    auto shared = tinted(Color::white());
    auto& p = make<Projector>("caustics");
    p.sharedMaterial.asset = shared;
    EXPECT_EQ(p.drawnMaterial(), shared.get());
    p.material().setTexture("_ShadowTex", "caustics/frame0.png");
    EXPECT_EQ(p.drawnMaterial()->texture("_ShadowTex"), "caustics/frame0.png");
    EXPECT_EQ(shared->texture("_ShadowTex"), "");
}

TEST_F(Renderers, LiveRenderersAreListedForTheBackend) {
    RenderScene& rs = RenderScene::of(world);
    auto& a = make<MeshRenderer>("a");
    auto& b = make<MeshRenderer>("b");
    auto& c = make<MeshRenderer>("c");
    make<Light>("sun");
    make<SpriteRenderer>("flag");
    make<Projector>("blob");
    EXPECT_EQ(rs.meshRenderers.size(), 3u);
    EXPECT_EQ(rs.lights.size(), 1u);
    EXPECT_EQ(rs.spriteRenderers.size(), 1u);
    EXPECT_EQ(rs.projectors.size(), 1u);
    a.setEnabled(false);  // leaves from the front: the last takes its place
    // From a, b, c the list becomes c, b, so its order is not the order of creation.
    EXPECT_EQ(
        std::vector<MeshRenderer*>(rs.meshRenderers.all().begin(), rs.meshRenderers.all().end()),
        (std::vector<MeshRenderer*>{&c, &b}));
    b.object().setActive(false);
    EXPECT_EQ(rs.meshRenderers.all().front(), &c);
    EXPECT_EQ(rs.meshRenderers.size(), 1u);
    a.setEnabled(true);
    b.object().setActive(true);
    EXPECT_EQ(rs.meshRenderers.size(), 3u);
    destroy(c.object());
    step();
    EXPECT_EQ(rs.meshRenderers.size(), 2u);
}

TEST(Materials, PropertiesAreAddedOnceAndReadAsZeroWhenAbsent) {
    Material m;
    m.setTexture("_ShadowTex", "a.png");
    m.setTexture("_ShadowTex", "b.png");
    m.setTextureOffset("_ShadowTex", {0.5f, 0});
    // Setting a scale for an unknown name adds an entry with no texture, hence the two entries.
    m.setTextureScale("_MainTex", {2, 2});
    EXPECT_EQ(m.textures.size(), 2u);
    EXPECT_EQ(m.texture("_ShadowTex"), "b.png");
    EXPECT_EQ(m.textureOffset("_ShadowTex"), Vec2(0.5f, 0));
    EXPECT_EQ(m.textureScale("_MainTex"), Vec2(2, 2));
    EXPECT_EQ(m.texture("_MainTex"), "");
    // A missing scale reads as 1, unlike missing vectors and floats, which read as 0.
    EXPECT_EQ(m.textureScale("_BumpMap"), Vec2(1, 1));
    m.setVector("_CustomUVS", {1, 2, 3, 4});
    m.setVector("_CustomUVS", {4, 3, 2, 1});
    EXPECT_EQ(m.vectors.size(), 1u);
    EXPECT_EQ(m.vector("_CustomUVS"), Vec4(4, 3, 2, 1));
    EXPECT_EQ(m.vector("_Missing"), Vec4(0));
    m.setFloat("_Glossiness", 0.7f);
    EXPECT_FLOAT_EQ(m.getFloat("_Glossiness"), 0.7f);
    EXPECT_EQ(m.getFloat("_Missing"), 0);
    // The name _Color stands for the material's main color field and not for an entry in colors,
    // so only _EmissionColor adds to that list.
    m.setColor("_Color", Color::red());
    m.setColor("_EmissionColor", {0, 1, 0, 1});
    EXPECT_EQ(m.color, Color::red());
    EXPECT_EQ(m.getColor("_Color"), Color::red());
    EXPECT_EQ(m.getColor("_EmissionColor"), (Color{0, 1, 0, 1}));
    EXPECT_TRUE(m.colors.size() == 1 && m.hasProperty("_EmissionColor"));
    EXPECT_FALSE(m.hasProperty("_Missing"));
}

TEST(Sprites, TheInnerRectangleLiesInsideTheBordersInTextureCoordinates) {
    Sprite s;
    s.textureSize = {200, 100};
    s.rect = {10, 20, 100, 50};
    // rect is x, y, width, height, while the result is left, bottom, right, top: (10 + 100) / 200
    // = 0.55 and (20 + 50) / 100 = 0.7.
    EXPECT_EQ(s.uvRect(), Vec4(0.05f, 0.2f, 0.55f, 0.7f));
    EXPECT_EQ(s.innerUVRect(), s.uvRect());  // no borders: the whole sprite
    s.border = {5, 5, 10, 10};               // left, bottom, right, top
    Vec4 inner = s.innerUVRect();
    EXPECT_FLOAT_EQ(inner.x, 15.0f / 200);
    EXPECT_FLOAT_EQ(inner.y, 25.0f / 100);
    // The right border comes off the far edge: 110 - 10 = 100 pixels; the top likewise, 70 - 10 =
    // 60.
    EXPECT_FLOAT_EQ(inner.z, 100.0f / 200);
    EXPECT_FLOAT_EQ(inner.w, 60.0f / 100);
    // 100 by 50 pixels come out as 1 by 0.5 units, so the default is 100 pixels to a unit.
    EXPECT_EQ(s.worldSize(), Vec2(1, 0.5f));
}

TEST_F(Renderers, ASpriteRendererFlipsTheRectangleItDraws) {
    auto& r = make<SpriteRenderer>("flag");
    EXPECT_EQ(r.drawnUV(), Vec4(0, 0, 1, 1));
    auto s = std::make_shared<Sprite>();
    s->textureSize = {4, 4};
    s->rect = {0, 2, 2, 2};
    r.sprite.asset = s;
    EXPECT_EQ(r.drawnUV(), Vec4(0, 0.5f, 0.5f, 1));
    r.flipX = true;
    // flipX swaps the left edge with the right, and flipY the bottom with the top; the rectangle
    // covers the same pixels, read the other way round.
    EXPECT_EQ(r.drawnUV(), Vec4(0.5f, 0.5f, 0, 1));
    r.flipY = true;
    EXPECT_EQ(r.drawnUV(), Vec4(0.5f, 1, 0, 0.5f));
}

TEST_F(Renderers, ALightShinesAlongItsObjectsForwardAxis) {
    auto& l = make<Light>("spot");
    EXPECT_EQ(l.type, LightType::Point);
    l.transform().setEulerAngles({0, 90, 0});
    // A quarter turn about y takes forward onto right; the dot product of two equal unit vectors
    // is 1.
    EXPECT_NEAR(glm::dot(l.direction(), axis::right), 1, 1e-6);
}

}  // namespace
}  // namespace iw
