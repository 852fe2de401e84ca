// vantrel-render --smooth-edges: at one sample per pixel the show's frames come closer to those
// of four samples (brightness PSNR against them) than plain one-sample frames do, by a margin no
// filter that leaves the edges as they are could reach; with four samples the option changes no
// byte.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/png_file.h"
#include "tests/support/run_tool.h"

namespace {

const std::string root = std::string(E2E_RENDER_DIR) + "/smoothing-" + std::to_string(getpid());

// The frame at `at` seconds of the show, reached by a replay.
PngFile frame(const std::string& name, const std::string& at, const std::string& arguments) {
    const std::string dir = root + "/" + name + "-" + at;
    std::vector<std::string> list{"--out", dir, "--start", at, "--shot", "0"};
    for (const std::string& word : words(arguments))
        list.push_back(word);
    const ToolRun render = runTool(VANTREL_RENDER, list);
    EXPECT_EQ(render.exitCode, 0) << render.command << "\n" << render.err;
    return loadPngFile(dir + "/frame-0.000.png");
}

double brightnessPsnr(const PngFile& a, const PngFile& b) {
    EXPECT_EQ(a.rgba.size(), b.rgba.size());
    double squares = 0;
    for (size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4) {
        double d = 0.299 * (a.rgba[i] - b.rgba[i]) + 0.587 * (a.rgba[i + 1] - b.rgba[i + 1]) +
                   0.114 * (a.rgba[i + 2] - b.rgba[i + 2]);
        squares += d * d;
    }
    return 10 * std::log10(255.0 * 255.0 * double(a.rgba.size() / 4) / squares);
}

TEST(Smoothing, OneSampleSmoothedComesCloseToFour) {
    std::filesystem::remove_all(root);
    // Two moments with the player turned differently before the stars.
    for (const char* at : {"10", "21"}) {
        SCOPED_TRACE(at);
        const PngFile four = frame("four", at, "");
        const PngFile one = frame("one", at, "--samples 1");
        const PngFile smoothed = frame("smoothed", at, "--samples 1 --smooth-edges");
        const double plain = brightnessPsnr(four, one), better = brightnessPsnr(four, smoothed);
        std::printf("at %s s: one sample %.2f dB, smoothed %.2f dB\n", at, plain, better);
        EXPECT_GE(better, plain + 2.3) << "the smoothing brings the picture no closer";
        EXPECT_TRUE(frame("four-smoothed", at, "--smooth-edges").rgba == four.rgba)
            << "four samples are smoothed too";
    }
    std::filesystem::remove_all(root);
}

} // namespace
