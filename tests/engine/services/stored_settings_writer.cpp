// Writes the keys <prefix>0, <prefix>1, ... (value = index) into the stored settings of a
// folder and prints each index once its write has returned. The stored-settings tests kill it
// mid-stream and run two at once. Usage: <folder> <prefix> <count, 0 for up to a million>.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "engine/services/stored_settings.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <folder> <prefix> <count>\n", argv[0]);
        return 2;
    }
    iw::Log log;
    iw::StoredSettings settings(log, argv[1]);
    if (!settings.persistent()) return 1;
    const std::string prefix = argv[2];
    long count = std::strtol(argv[3], nullptr, 10);
    if (count <= 0) count = 1'000'000;
    for (long i = 0; i < count; ++i) {
        if (!settings.setInt(prefix + std::to_string(i), int(i))) return 1;
        std::printf("%ld\n", i);
        std::fflush(stdout);
    }
    return 0;
}
