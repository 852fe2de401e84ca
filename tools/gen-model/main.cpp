// gen-model OUTDIR: writes OUTDIR/player.3ds, the player model the intro shows.
#include <cstdio>
#include <exception>
#include <string>

#include "tools/gen-model/player.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen-model OUTDIR\n");
        return 2;
    }
    try {
        // The whole file is built in memory before the output is opened, so an exception from the
        // mesh building leaves an existing player.3ds untouched.
        std::vector<uint8_t> bytes = playerFile();
        std::string path = std::string(argv[1]) + "/player.3ds";
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) {
            std::fprintf(stderr, "gen-model: cannot write %s\n", path.c_str());
            return 1;
        }
        bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        // Buffered bytes may reach the disk only in fclose, so its result counts too. It stands
        // first in the condition so that the file is closed even after a short write.
        if (std::fclose(file) != 0 || !written) {
            std::fprintf(stderr, "gen-model: cannot write %s\n", path.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gen-model: %s\n", e.what());
        return 1;
    }
    return 0;
}
