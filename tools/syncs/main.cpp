// vantrel-syncs FILE [SECONDS]: plays an Extended Module or a ProTracker module offline, looped
// as the jukebox plays it, and prints one line per instrument event: "TIME INSTRUMENT NOTE",
// TIME in seconds with three decimals (the event's sample position / 44,100), the instrument
// from 1 (instruments 1 to 32 are watched, as in the program), the note 0..119 (C-0 = 0).
// SECONDS defaults to 60. A file that is not a module gives a message and exit code 1.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/modplayer/modplayer.h"

namespace {

constexpr uint32_t rate = 44100;
constexpr double maxSeconds = 24 * 3600;
constexpr size_t maxFileBytes = 256u << 20;

void printEvent(uint32_t, uint32_t data, uint32_t instrument) {
    std::printf("%.3f %u %u\n", double(modOfflineEventFrame()) / rate, instrument, data & 0xFFFF);
}

int fail(const char* message, const char* detail) {
    std::fprintf(stderr, "vantrel-syncs: %s%s\n", message, detail);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) return fail("usage: vantrel-syncs FILE [SECONDS]", "");
    double seconds = 60;
    if (argc == 3) {
        char* end = nullptr;
        seconds = std::strtod(argv[2], &end);
        if (end == argv[2] || *end != 0 || !(seconds >= 0 && seconds <= maxSeconds))
            return fail("SECONDS must be a number from 0 to 86400, not ", argv[2]);
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) return fail("cannot read ", argv[1]);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    if (bytes.size() > maxFileBytes) return fail("file too large: ", argv[1]);

    modInitOffline(rate);
    if (!modMusicLoad(1, bytes.data(), 0, uint32_t(bytes.size()),
                      modLoadLoop | modLoadSensitiveRamp)) {
        modFree();
        return fail("not an Extended Module or ProTracker module: ", argv[1]);
    }
    modMusicPlay();
    for (uint32_t n = 1; n <= 32; ++n)
        modMusicSetSync(modSyncInstrument, 0xFFFF0000u + n, printEvent, n);

    std::vector<int16_t> buffer(2 * 4096);
    size_t frames = size_t(std::llround(seconds * rate));
    for (size_t done = 0; done < frames; done += 4096)
        modRenderOffline(buffer.data(), std::min<size_t>(4096, frames - done));
    modFree();
    return std::fflush(stdout) == 0 ? 0 : 1;
}
