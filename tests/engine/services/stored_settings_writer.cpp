// Writes the keys <prefix>0, <prefix>1, ... (value = index) into the stored settings of a
// folder and prints each index once its write has returned. The stored-settings tests kill it
// mid-stream and run two at once. Usage: <folder> <prefix> <count, 0 for up to a million>
// [batch]. With "batch", each index is one batch of three keys: <prefix><i>.int = i,
// <prefix><i>.text = "<i>" and <prefix><i>.last = i, and the previous index's ".last" deleted.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "engine/services/stored_settings.h"

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s <folder> <prefix> <count> [batch]\n", argv[0]);
        return 2;
    }
    iw::Log log;
    iw::StoredSettings settings(log, argv[1]);
    if (!settings.persistent()) return 1;
    const std::string prefix = argv[2];
    long count = std::strtol(argv[3], nullptr, 10);
    if (count <= 0) count = 1'000'000;
    const bool batch = argc == 5 && std::string(argv[4]) == "batch";
    for (long i = 0; i < count; ++i) {
        std::string key = prefix + std::to_string(i);
        bool stored = false;
        if (batch) {
            iw::SettingsBatch changes;
            changes.setInt(key + ".int", int(i))
                .setString(key + ".text", std::to_string(i))
                .setInt(key + ".last", int(i));
            if (i > 0) changes.deleteKey(prefix + std::to_string(i - 1) + ".last");
            stored = settings.commit(changes);
        } else {
            stored = settings.setInt(key, int(i));
        }
        if (!stored) return 1;
        std::printf("%ld\n", i);
        std::fflush(stdout);
    }
    return 0;
}
