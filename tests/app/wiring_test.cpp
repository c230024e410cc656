/*
 * Checks that a stored graphics quality reaches the render settings when the engine services are
 * added. Where a case has a stored value, one world writes it to a fresh folder, and a second
 * world then starts on that folder.
 */
#include "app/wiring.h"

#include "engine/core/world.h"
#include "engine/render/render_settings.h"
#include "engine/services/stored_settings.h"
#include "tests/support/assets_dir.h"
#include "tests/support/game_world.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace iw {
namespace {

// The quality a run starts with, from what the previous run stored.
TEST(Wiring, TheStoredGraphicsQualityIsAppliedAtStart) {
    // 7 and -1 match no preset and give the default, just as a missing value does.
    struct Case {
        std::optional<int> stored;
        GraphicsQuality expected;
    } cases[] = {{std::nullopt, GraphicsOptions::defaultQuality},
                 {0, GraphicsQuality::Low},
                 {2, GraphicsQuality::High},
                 {7, GraphicsOptions::defaultQuality},
                 {-1, GraphicsOptions::defaultQuality}};
    for (const Case& c : cases) {
        auto folder = test::freshFolder();
        if (c.stored) {
            World before;
            // The settings object is a temporary and its world ends with this block, so both are
            // gone before the second world opens the folder.
            StoredSettings(before.log(), folder).setInt(GraphicsOptions::storedKey, *c.stored);
        }
        World world;
        Options opt;
        opt.headless = true;
        opt.dataDir = folder.string();
        ASSERT_EQ(addEngineServices(world, opt, iw::test::assetsDir()), "");
        const auto& g = world.service<RenderSettings>()->graphics();
        // -99 marks a case with nothing stored in the failure message.
        EXPECT_EQ(g, GraphicsOptions::preset(c.expected)) << c.stored.value_or(-99);
        std::filesystem::remove_all(folder);
    }
}

}  // namespace
}  // namespace iw
