/*
 * Builds the art showcase in a test world without a window and checks what it holds once frames
 * have run. The fixture adds the services first and builds the scene last, and each test steps
 * before it reads the log, the render lists, the cameras or the UI elements. The tests look at the
 * scene's contents, not at drawn pixels.
 */
#include "game/art/art_showcase.h"

#include "engine/anim/animation_system.h"
#include "engine/anim/animator_controller.h"
#include "engine/render/camera.h"
#include "engine/render/display.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/render_scene.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/scene/asset_store.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "tests/support/assets_dir.h"
#include "tests/support/test_world.h"

namespace art {
namespace {

class ArtShowcase : public iw::test::TestWorld {
protected:
    ArtShowcase() {
        world.addService(std::make_unique<iw::Display>());
        // Points at the settings the world owns, so a test reads the world's own values, not a
        // copy.
        settings = &world.addService(std::make_unique<iw::RenderSettings>());
        world.addService(std::make_unique<iw::UISystem>());
        iw::registerAnimAssets(world.addService(std::make_unique<iw::AssetStore>(iw::test::assetsDir())));
        world.addService(std::make_unique<iw::AnimationSystem>());
        buildArtShowcase(world.scene());
    }
    iw::RenderSettings* settings = nullptr;
};

TEST_F(ArtShowcase, RunsHeadlessWithoutComplaint) {
    // 120 frames of 1/60 s are two seconds of play, enough for errors that come after the first
    // frame to reach the log.
    step(120);
    for (const auto& line : world.log().lines()) EXPECT_NE(line.level, iw::LogLevel::Error) << line.text;
}

TEST_F(ArtShowcase, EveryRendererHasAMeshAndTheFogIsOn) {
    step();
    EXPECT_TRUE(settings->fog);
    const auto& rs = iw::RenderScene::of(world);
    EXPECT_GT(rs.meshRenderers.size(), 25u);
    for (const iw::MeshRenderer* r : rs.meshRenderers.all()) {
        const auto* f = r->object().getComponent<iw::MeshFilter>();
        ASSERT_NE(f, nullptr);
        EXPECT_NE(f->sharedMesh(), nullptr) << r->object().name;
    }
    EXPECT_EQ(rs.particleSystems.size(), 1u);
    EXPECT_EQ(rs.lineRenderers.size(), 1u);
}

TEST_F(ArtShowcase, TheRadarSeesOnlyTheMarksAndTheMainCameraEverythingElse) {
    step();
    iw::Camera* main = iw::Camera::main(world);
    ASSERT_NE(main, nullptr);
    // A mask has one bit per layer. The main camera must lack the radar's bit, and the other
    // cameras must have that bit and no other.
    EXPECT_EQ(main->cullingMask & (1 << kShowcaseRadarLayer), 0);
    int marks = 0;
    for (iw::Camera* c : iw::Camera::allCameras(world)) {
        if (c == main) continue;
        EXPECT_EQ(c->cullingMask, 1 << kShowcaseRadarLayer);
        EXPECT_GT(c->depth, main->depth);  // drawn after, into its corner
        EXPECT_LT(c->rect.z, 0.5f);
    }
    for (const iw::MeshRenderer* r : iw::RenderScene::of(world).meshRenderers.all())
        if (r->object().layer == kShowcaseRadarLayer) ++marks;
    EXPECT_EQ(marks, 4);  // the four warships
}

TEST_F(ArtShowcase, ThePanelSaysWhatToDo) {
    step();
    bool found = false;
    // A result of 0 from find means the text begins with the phrase, so a panel that has it
    // further on does not count.
    for (const auto& e : world.service<iw::UISystem>()->elements())
        if (auto* t = e.object->getComponent<iw::Text>(); t && t->text.find("Sink the enemy battleship") == 0)
            found = true;
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace art
