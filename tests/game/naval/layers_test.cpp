#include "game/naval/layers.h"

#include "engine/scene/project.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace iw {
namespace {

// The project table numbers the layers; the names the game's code uses must agree with it.
TEST(GameLayers, AgreeWithTheProjectTable) {
    const char* assets = std::getenv("IW_ASSETS");
    ASSERT_NE(assets, nullptr) << "run through ctest, which sets IW_ASSETS";
    std::string error;
    auto project = Project::load(std::filesystem::path(assets) / Project::kFileName, error);
    ASSERT_TRUE(project) << error;
    EXPECT_EQ(project->layerMask("Water"), layers::kWaterMask);
    EXPECT_EQ(project->layerMask("Body"), layers::kBodyMask);
    EXPECT_EQ(project->layer("Player"), layers::kPlayer);
    EXPECT_EQ(project->layer("Ragdoll"), layers::kRagdoll);
    EXPECT_EQ(layers::kWaterMask, layerBit(layers::kWater));
}

}  // namespace
}  // namespace iw
