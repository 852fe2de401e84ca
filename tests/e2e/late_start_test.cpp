// The show far into a long run, rendered headless by vantrel-render --clock-start: consecutive
// frames at 60 per second each show a new picture, as they do a few seconds after the start.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/png_file.h"
#include "tests/support/run_tool.h"

namespace {

const std::string root = std::string(E2E_RENDER_DIR) + "/late-" + std::to_string(getpid());

std::string shotName(double t) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%.3f.png", t);
    return name;
}

// Six consecutive frames after the fade-in, the scene clock started at `start` seconds; each
// must differ from the one before.
void expectEveryFrameNew(double start) {
    std::string dir = root + "/" + std::to_string(long(start));
    std::vector<std::string> arguments{"--out", dir, "--clock-start", std::to_string(start)};
    constexpr int first = 150; // 2.5 s in
    for (int k = first; k < first + 6; ++k) {
        arguments.push_back("--shot");
        arguments.push_back(std::to_string(k / 60.0));
    }
    const ToolRun render = runTool(VANTREL_RENDER, arguments);
    ASSERT_EQ(render.exitCode, 0) << render.command << "\n" << render.err;
    PngFile previous = loadPngFile(dir + "/" + shotName(first / 60.0));
    for (int k = first + 1; k < first + 6; ++k) {
        PngFile frame = loadPngFile(dir + "/" + shotName(k / 60.0));
        ASSERT_EQ(frame.rgba.size(), previous.rgba.size());
        EXPECT_NE(frame.rgba, previous.rgba) << "frame " << k << " repeats the one before";
        previous = frame;
    }
}

TEST(LateStart, EveryFrameIsNewAfterDaysOfRunning) {
    std::filesystem::remove_all(root);
    // 55 hours, the float clock's step would be 15.6 ms; 11.6 days, 62.5 ms.
    for (double start : {200000.0, 1000000.0}) {
        SCOPED_TRACE(start);
        expectEveryFrameNew(start);
    }
    std::filesystem::remove_all(root);
}

} // namespace
