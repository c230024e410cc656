// Wires a world as the game wires itself for a headless run of the gameplay scene, with the
// scripted input of a fixture file and stored settings kept in a test's own folder.
#pragma once

#include "app/wiring.h"
#include "engine/core/world.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace iw::test {

// The input script is a file under tests/fixtures/input. `beforeLoad` runs once the services
// are in place, before the scene loads (to register test types or seed stored settings).
template <class BeforeLoad>
void wireGameplayRun(World& world, const std::filesystem::path& dataDir, const std::string& script,
                     BeforeLoad beforeLoad) {
    world.log().setEcho(false);
    world.log().setCapture(true);
    Options opt;
    opt.headless = true;
    opt.dataDir = dataDir.string();
    opt.seed = 7;
    opt.inputScript = std::string(IW_TEST_FIXTURES) + "/input/" + script;
    const char* assets = std::getenv("IW_ASSETS");
    ASSERT_NE(assets, nullptr) << "run through ctest, which sets IW_ASSETS";
    registerAllTypes(world.types());
    ASSERT_EQ(addEngineServices(world, opt, assets), "");
    beforeLoad();
}

}  // namespace iw::test
