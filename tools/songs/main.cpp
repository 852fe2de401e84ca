// gen-songs OUTDIR: writes the ten song files of the jukebox into OUTDIR.
#include "tools/songs/songs.h"

#include <cstdio>
#include <exception>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen-songs OUTDIR\n");
        return 2;
    }
    // Declared outside the try block so that the handler can name the song that failed.
    int row = 0;
    try {
        for (; row < songCount; ++row) {
            // The song is complete in memory before its file is opened, so a failed composition
            // leaves no empty file behind.
            std::vector<uint8_t> bytes = songFile(row);
            std::string path = std::string(argv[1]) + "/" + songFileName(row);
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            // One test covers both steps: writing to a stream that did not open leaves it failed.
            if (!out) {
                std::fprintf(stderr, "gen-songs: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gen-songs: song %d: %s\n", row, e.what());
        return 1;
    }
    return 0;
}
