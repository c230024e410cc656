// Writes its argument count and each argument on a line of the file named by
// IW_RECORD_ARGS_FILE, then renames it into place so a reader never sees half of it.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const char* target = std::getenv("IW_RECORD_ARGS_FILE");
    if (!target) return 2;
    std::string partial = std::string(target) + ".part";
    FILE* f = std::fopen(partial.c_str(), "w");
    if (!f) return 3;
    std::fprintf(f, "%d\n", argc - 1);
    for (int i = 1; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
    std::fclose(f);
    return std::rename(partial.c_str(), target) == 0 ? 0 : 4;
}
