// vantrel-syncs run as a program on module files written here.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include "tests/modplayer/fixtures.h"
#include "tests/music/own_modules.h"

namespace {

struct ToolRun {
    int exitCode;
    std::string out;
};

ToolRun runTool(const std::string& arguments) {
    std::string command = std::string(VANTREL_SYNCS) + " " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ToolRun run{-1, {}};
    if (pipe == nullptr) return run;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.out.append(buffer, n);
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string writeFile(const std::string& name, const Bytes& bytes) {
    std::string path = (std::filesystem::temp_directory_path() /
                        ("vantrel-syncs-" + std::to_string(getpid()) + "-" + name))
                           .string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// The lines the tool must print for a looping module over `frames` frames.
std::string expectedLines(const std::vector<ExpectedEvent>& pass, int passTicks, long frames) {
    std::string lines;
    for (long start = 0; start < frames; start += long(passTicks) * framesPerTick)
        for (const ExpectedEvent& e : pass) {
            long frame = start + long(e.tick) * framesPerTick;
            if (frame >= frames) break;
            char line[64];
            std::snprintf(line, sizeof line, "%.3f %u %u\n", double(frame) / 44100, e.instrument,
                          e.note);
            lines += line;
        }
    return lines;
}

TEST(SyncsTool, PrintsEveryEventOfAnExtendedModule) {
    std::string path = writeFile("a.xm", fixtureXm());
    ToolRun run = runTool(path + " 5");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, expectedLines(fixtureXmEvents(), fixtureXmPassTicks, 5 * 44100));
    ToolRun byDefault = runTool(path);
    EXPECT_EQ(byDefault.out, expectedLines(fixtureXmEvents(), fixtureXmPassTicks, 60 * 44100));
    std::filesystem::remove(path);
}

TEST(SyncsTool, PrintsEveryEventOfAProTrackerModule) {
    std::string path = writeFile("a.mod", fixtureMod());
    ToolRun run = runTool(path + " 2.5");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, expectedLines(fixtureModEvents(), fixtureModPassTicks, 110250));
    std::filesystem::remove(path);
}

TEST(SyncsTool, AccentsPrintsTheInstrumentsFoundAndTheirEvents) {
    std::string path = writeFile("beat.xm", beatXm("beat"));
    ToolRun run = runTool(path + " 2 --accents");
    EXPECT_EQ(run.exitCode, 0);
    // The kick on rows 0, 8, 16 and the snare on rows 4, 12, a row every 0.12 s.
    EXPECT_EQ(run.out, "accent-a: 2\naccent-b: 3\n"
                       "0.000 a\n0.480 b\n0.960 a\n1.440 b\n1.920 a\n");
    std::filesystem::remove(path);
}

TEST(SyncsTool, RefusesWhatItCannotPlay) {
    Bytes notModule(5000, 0x55);
    std::string path = writeFile("b.xm", notModule);
    std::string xm = writeFile("c.xm", fixtureXm());
    const struct {
        std::string arguments;
        int exitCode; // 1 for a file it cannot play, 2 for a bad command line
    } cases[] = {{path, 1},        {"/nonexistent/file.xm", 1}, {"", 2},
                 {xm + " -1", 2},  {xm + " soon", 2},           {xm + " 1 2", 2}};
    for (const auto& c : cases) {
        ToolRun run = runTool(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
        EXPECT_EQ(run.out, "") << c.arguments;
    }
    std::filesystem::remove(path);
    std::filesystem::remove(xm);
}

} // namespace
