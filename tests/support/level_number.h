// The number a level plays under: its place in the gameplay scene's list of levels, found by
// the name of its level object, so run tests need not follow the list's order.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace iw::test {

// The level objects under "Levels/" in the order of the gameplay scene's list.
inline const std::vector<std::string>& levelList() {
    // Read once per test program: run tests ask for a level's number several times each.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        const char* assets = std::getenv("IW_ASSETS");
        if (!assets) {
            ADD_FAILURE() << "run through ctest, which sets IW_ASSETS";
            return out;
        }
        std::ifstream in(std::string(assets) + "/scenes/Gameplay.json");
        std::stringstream text;
        text << in.rdbuf();
        const std::string all = text.str();
        const std::string key = "\"LevelObject\": \"Levels/";
        for (auto at = all.find(key); at != std::string::npos; at = all.find(key, at + 1)) {
            const auto begin = at + key.size();
            out.push_back(all.substr(begin, all.find('"', begin) - begin));
        }
        return out;
    }();
    return names;
}

// `name` is the level object under "Levels/" ("LevelDuel"); 0 when the list has no such level.
inline int levelNumber(const std::string& name) {
    const auto& names = levelList();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return int(i) + 1;
    ADD_FAILURE() << "the gameplay scene lists no level Levels/" << name;
    return 0;
}

// The stored "level" after winning `level` from a record that reached it: the next level, or
// the same one for the last level of the list, which unlocks nothing further.
inline int levelAfterWin(int level) {
    return level == int(levelList().size()) ? level : level + 1;
}

}  // namespace iw::test
