// vantrel-syncs run as a program on module files written here.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "tests/modplayer/fixtures.h"
#include "tests/music/own_modules.h"
#include "tests/support/run_tool.h"

namespace {

ToolRun runSyncs(const std::string& arguments) {
    return runTool(VANTREL_SYNCS, words(arguments));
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
    ToolRun run = runSyncs(path + " 5");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, expectedLines(fixtureXmEvents(), fixtureXmPassTicks, 5 * 44100));
    ToolRun byDefault = runSyncs(path);
    EXPECT_EQ(byDefault.out, expectedLines(fixtureXmEvents(), fixtureXmPassTicks, 60 * 44100));
    std::filesystem::remove(path);
}

TEST(SyncsTool, PrintsEveryEventOfAProTrackerModule) {
    std::string path = writeFile("a.mod", fixtureMod());
    ToolRun run = runSyncs(path + " 2.5");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, expectedLines(fixtureModEvents(), fixtureModPassTicks, 110250));
    std::filesystem::remove(path);
}

TEST(SyncsTool, AccentsPrintsTheInstrumentsFoundAndTheirEvents) {
    std::string path = writeFile("beat.xm", beatXm("beat"));
    ToolRun run = runSyncs(path + " 2 --accents");
    EXPECT_EQ(run.exitCode, 0);
    // The kick on rows 0, 8, 16 and the snare on rows 4, 12, a row every 0.12 s.
    EXPECT_EQ(run.out, "accent-a: 0:2\naccent-b: 0:3\n"
                       "0.000 a\n0.480 b\n0.960 a\n1.440 b\n1.920 a\n");
    std::filesystem::remove(path);
}

// One line an accent, at the times the module's own instruments strike, in every stretch of it.
TEST(SyncsTool, AccentsFollowEachStretchFromTheFirstBar) {
    const struct {
        const char* name;
        Bytes module;
        const char* seconds;
        std::string want;
    } cases[] = {
        // Kick 2 then kick 4, 0.96 s apart in both halves; the bass on every row sets none.
        {"changing.xm", changingDrumsXm("changing"), "7.6",
         "accent-a: 0:2 1:4\naccent-b: 0:3 1:5\n"
         "0.000 a\n0.480 b\n0.960 a\n1.440 b\n1.920 a\n2.400 b\n2.880 a\n3.360 b\n"
         "3.840 a\n4.320 b\n4.800 a\n5.280 b\n5.760 a\n6.240 b\n6.720 a\n7.200 b\n"},
        // The pad sets both accents from its first note, 1.92 s apart, before the drums come in
        // at 11.52 s.
        {"late.xm", lateDrumsXm("late"), "13",
         "accent-a: 0:1 1:1 2:1 3:2\naccent-b: 0:1 1:1 2:1 3:3\n"
         "0.000 a\n0.000 b\n1.920 a\n1.920 b\n3.840 a\n3.840 b\n5.760 a\n5.760 b\n"
         "7.680 a\n7.680 b\n9.600 a\n9.600 b\n11.520 a\n12.000 b\n12.480 a\n12.960 b\n"},
    };
    for (const auto& c : cases) {
        std::string path = writeFile(c.name, c.module);
        ToolRun run = runSyncs(path + " " + c.seconds + " --accents");
        EXPECT_EQ(run.exitCode, 0) << c.name;
        EXPECT_EQ(run.out, c.want) << c.name;
        std::filesystem::remove(path);
    }
}

// A module of two subsongs plays its first, looped: the events are its notes alone.
TEST(SyncsTool, PlaysTheFirstSubsong) {
    const std::string file = writeFile("two.xm", twoSubsongsXm("two"));
    ToolRun syncs = runSyncs(file + " 8");
    std::remove(file.c_str());
    ASSERT_EQ(syncs.exitCode, 0) << syncs.err;
    int first = 0, second = 0;
    std::istringstream lines(syncs.out);
    for (std::string line; std::getline(lines, line);) {
        first += line.ends_with(" 1 48");
        second += line.ends_with(" 1 53");
    }
    EXPECT_EQ(first, 17) << syncs.out; // every 0.48 s from 0 to 7.68, looping within it
    EXPECT_EQ(second, 0) << syncs.out;
}

TEST(SyncsTool, RefusesWhatItCannotPlay) {
    Bytes notModule(5000, 0x55);
    std::string path = writeFile("b.xm", notModule);
    std::string xm = writeFile("c.xm", fixtureXm());
    const struct {
        std::string arguments;
        int exitCode; // 1 for a file it cannot play, 2 for a bad command line
    } cases[] = {{path, 1},       {"/nonexistent/file.xm", 1}, {"", 2},
                 {xm + " -1", 2}, {xm + " soon", 2},           {xm + " 1 2", 2}};
    for (const auto& c : cases) {
        ToolRun run = runSyncs(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
        EXPECT_EQ(run.out, "") << c.arguments;
    }
    std::filesystem::remove(path);
    std::filesystem::remove(xm);
}

} // namespace
