/*
 * Writes small JSON files into a temporary directory and loads them through an AssetStore as a
 * material, a mesh and a sprite, comparing the fields that come out. The loaders have to be
 * registered with the store first, which the fixture does. A separate test looks up the render
 * components in a TypeRegistry by the names that scene files use.
 */
#include "engine/render/render_types.h"

#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/sprite.h"
#include "engine/scene/asset_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace iw {
namespace {

namespace fs = std::filesystem;

class RenderAssets : public ::testing::Test {
protected:
    // The process id in the path keeps test processes running at the same time out of each other's
    // files.
    RenderAssets()
        : root(fs::temp_directory_path() / ("iw_render_assets_" + std::to_string(::getpid()))) {
        fs::create_directories(root);
        registerRenderAssets(store);
    }
    ~RenderAssets() override { fs::remove_all(root); }
    // The temporary stream is closed at the end of the statement, so the file is complete when the
    // store reads it.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(root / name) << text;
    }

    // Declared before store, which is initialised from it; members are built in this order.
    fs::path root;
    AssetStore store{root};
};

TEST_F(RenderAssets, AMaterialFileGivesItsShaderColourAndProperties) {
    write("glow.json",
          R"({"shader": "Unlit/Transparent", "color": [1, 0.5, 0, 1], "blend": "Additive",
        "textures": [{"name": "_MainTex", "texture": "fx/glow.png", "scale": [2, 1]}],
        "vectors": [{"name": "_CustomUVS", "value": [0, 0, 0.5, 0.5]}]})");
    std::string error;
    auto m = store.get<Material>("glow.json", &error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->shader, "Unlit/Transparent");
    EXPECT_EQ(m->color, (Color{1, 0.5f, 0, 1}));
    EXPECT_EQ(m->blend, BlendMode::Additive);
    EXPECT_EQ(m->mainTexture(), "fx/glow.png");
    EXPECT_EQ(m->textureScale("_MainTex"), Vec2(2, 1));
    EXPECT_EQ(m->vector("_CustomUVS"), Vec4(0, 0, 0.5f, 0.5f));
}

TEST_F(RenderAssets, AMeshFileGivesItsArraysAndBounds) {
    write("tri.json", R"({"vertices": [[0,0,0],[0,1,0],[2,0,0]], "triangles": [0,1,2],
        "colors": [[1,0,0,1],[0,1,0,1],[0,0,1,1]]})");
    std::string error;
    auto m = store.get<Mesh>("tri.json", &error);
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(m->check(), "");
    EXPECT_EQ(m->triangleCount(), 1u);
    // The largest value on each axis, taken from different vertices: x from the third, y from the
    // second.
    EXPECT_EQ(m->bounds().max(), Vec3(2, 1, 0));
}

TEST_F(RenderAssets, ASpriteFileGivesItsRectangleAndBorders) {
    write("button.json", R"({"texture": "ui/atlas.png", "textureSize": [256, 256],
        "rect": [0, 0, 64, 32], "border": [8, 8, 8, 8]})");
    std::string error;
    auto s = store.get<Sprite>("button.json", &error);
    ASSERT_TRUE(s) << error;
    // z is the right edge: 64 wide less the border of 8 gives 56 of 256 pixels.
    EXPECT_FLOAT_EQ(s->innerUVRect().z, 56.0f / 256);
}

TEST(RenderTypes, EveryComponentIsRegisteredByItsName) {
    TypeRegistry types;
    registerRenderTypes(types);
    for (const char* name :
         {"Camera", "Light", "MeshFilter", "MeshRenderer", "LineRenderer", "SpriteRenderer",
          "Projector", "ParticleSystem", "SceneRenderSettings"}) {
        const TypeInfo* t = types.find(name);
        // Stops here on a missing name, since the next line reads through t.
        ASSERT_NE(t, nullptr) << name;
        EXPECT_TRUE(t->create) << name;
    }
    EXPECT_NE(types.find("MeshRenderer")->findField("materials"), nullptr);
    EXPECT_NE(types.find("ParticleSystem")->findField("bursts"), nullptr);
}

}  // namespace
}  // namespace iw
