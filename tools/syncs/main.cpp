// vantrel-syncs FILE [SECONDS] [--accents]: plays a module offline (any format the decoder
// reads), looped as the jukebox plays it, and prints one line per instrument event: "TIME
// INSTRUMENT NOTE", TIME in seconds with three decimals (the event's sample position / 44,100),
// the instrument from 1 (instruments 1 to 32 are watched, as in the program), the note 0..119
// (C-0 = 0). SECONDS defaults to 60. With --accents it prints instead the instruments the jukebox
// finds for a user's module, one per order position, "accent-a: POSITION:INSTRUMENT ..." and
// "accent-b: POSITION:INSTRUMENT ...", then one line per accent, "TIME a" or "TIME b" (however
// many channels strike the instrument on that tick; a tick that sets both gives both lines, a
// first). A file that is not a module gives a message and exit code 1.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "music/accent_finder.h"
#include "music/module_file.h"
#include "platform/modplayer/modplayer.h"
#include "platform/process/process.h"

namespace {

constexpr uint32_t rate = 44100;
constexpr double maxSeconds = 24 * 3600;

struct SyncsOptions {
    std::string path;
    double seconds = 60;
    int words = 0;        // FILE and SECONDS seen so far
    bool accents = false; // --accents
};

FoundAccents accents;
// Stream frame of the tick of the latest accent printed, per accent; one past any frame before.
uint64_t printedA = UINT64_MAX, printedB = UINT64_MAX;

CommandLine syncsCommandLine(SyncsOptions& o) {
    CommandLine line{
        .program = "vantrel-syncs",
        .synopsis = "[OPTION]... FILE [SECONDS]",
        .description =
            "Plays a module (any format the player reads) offline for SECONDS (default 60),\n"
            "looped as the jukebox plays it, and prints one instrument event a line:\n"
            "\"TIME INSTRUMENT NOTE\", TIME in seconds with three decimals, the instrument\n"
            "counted from 1 (1 to 32 are watched), the note 0 to 119 (C-0 = 0).",
        .options = {{"--accents", nullptr,
                     "print the accent instruments found and their events (\"TIME a\", \"TIME b\")",
                     setFlag(o.accents)}},
        .positional =
            [&o](const char* word) {
                if (o.words++ == 0) {
                    o.path = word;
                    return std::string();
                }
                if (o.words > 2) return std::string("unexpected argument \"") + word + "\"";
                return parseNumberOption("SECONDS", word, 0, maxSeconds, o.seconds);
            },
        .examples = "  vantrel-syncs build/assets/song-0.xm 30\n",
        .exitCodes = "  0    the events were printed\n"
                     "  1    the file cannot be read or is not a module\n"
                     "  2    a bad command line\n",
    };
    return line;
}

void printEvent(uint32_t, uint32_t data, uint32_t instrument) {
    std::printf("%.3f %u %u\n", double(modOfflineEventFrame()) / rate, instrument, data & 0xFFFF);
}

void printAccent(uint32_t, uint32_t, uint32_t instrument) {
    const uint32_t position = modEventPosition();
    if (position >= accents.stretches.size()) return;
    const StretchAccents& stretch = accents.stretches[position];
    const uint64_t frame = modOfflineEventFrame();
    const double t = double(frame) / rate;
    if (instrument == stretch.instrumentA && frame != printedA) {
        std::printf("%.3f a\n", t);
        printedA = frame;
    }
    if (instrument == stretch.instrumentB && frame != printedB) {
        std::printf("%.3f b\n", t);
        printedB = frame;
    }
}

void printChoices(const char* name, uint8_t StretchAccents::*instrument) {
    std::printf("%s:", name);
    for (size_t p = 0; p < accents.stretches.size(); ++p)
        std::printf(" %zu:%u", p, unsigned(accents.stretches[p].*instrument));
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    adoptProcessStart(argc, argv);
    SyncsOptions o;
    CommandLine line = syncsCommandLine(o);
    int exitCode = takeCommandLine(line, argc, argv);
    if (exitCode >= 0) return exitCode;
    if (o.words == 0) {
        printCommandError(line, "FILE is missing");
        return 2;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    const std::string shownPath = printableName(o.path);
    if (readModuleFile(o.path, bytes, error) != FileFault::none) {
        std::fprintf(stderr, "vantrel-syncs: %s: %s\n", shownPath.c_str(), error.c_str());
        return 1;
    }

    const uint32_t flags = modLoadLoop | modLoadSensitiveRamp | modLoadAnyFormat;
    ModuleDescription module;
    if (modDescribe(bytes.data(), bytes.size(), flags, module, error) != ModuleVerdict::playable) {
        std::fprintf(stderr, "vantrel-syncs: %s: %s\n", shownPath.c_str(), error.c_str());
        return 1;
    }
    if (o.accents) {
        accents = findAccents(module);
        printChoices("accent-a", &StretchAccents::instrumentA);
        printChoices("accent-b", &StretchAccents::instrumentB);
    }

    modInitOffline(rate);
    if (!modMusicLoad(1, bytes.data(), 0, uint32_t(bytes.size()), flags)) {
        modFree();
        std::fprintf(stderr, "vantrel-syncs: %s: not a module\n", shownPath.c_str());
        return 1;
    }
    modMusicPlay();
    for (uint32_t n = 1; n <= 32; ++n)
        modMusicSetSync(modSyncInstrument, 0xFFFF0000u + n, o.accents ? printAccent : printEvent,
                        n);

    std::vector<int16_t> buffer(2 * 4096);
    size_t frames = size_t(std::llround(o.seconds * rate));
    for (size_t done = 0; done < frames; done += 4096)
        modRenderOffline(buffer.data(), std::min<size_t>(4096, frames - done));
    modFree();
    return std::fflush(stdout) == 0 ? 0 : 1;
}
