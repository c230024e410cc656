// The number a level plays under: its place in the gameplay scene's list of levels, found by
// the name of its level object, so run tests need not follow the list's order.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace iw::test {

// `name` is the level object under "Levels/" ("LevelDuel"); 0 when the list has no such level.
inline int levelNumber(const std::string& name) {
    const char* assets = std::getenv("IW_ASSETS");
    if (!assets) {
        ADD_FAILURE() << "run through ctest, which sets IW_ASSETS";
        return 0;
    }
    // Read once per test program: run tests ask for a level's number several times each.
    static const std::string all = [&] {
        std::ifstream in(std::string(assets) + "/scenes/Gameplay.json");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }();
    const std::string key = "\"LevelObject\": \"Levels/";
    int number = 0;
    for (auto at = all.find(key); at != std::string::npos; at = all.find(key, at + 1)) {
        ++number;
        const auto end = all.find('"', at + key.size());
        if (all.compare(at + key.size(), end - at - key.size(), name) == 0) return number;
    }
    ADD_FAILURE() << "the gameplay scene lists no level Levels/" << name;
    return 0;
}

}  // namespace iw::test
