#pragma once
// The game's asset folder for tests that read the real assets. ctest sets IW_ASSETS; a test run
// by hand without it fails with a clear message instead of crashing on a null path.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace iw::test {

inline std::string assetsDir() {
    const char* assets = std::getenv("IW_ASSETS");
    if (!assets) {
        ADD_FAILURE() << "run through ctest, which sets IW_ASSETS";
        return "assets";
    }
    return assets;
}

}  // namespace iw::test
