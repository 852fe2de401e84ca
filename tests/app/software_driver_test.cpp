// Mesa's softpipe has no multisampling: the program then draws without it, says so once, and
// gives llvmpipe's picture but at the edges, which 4 samples smooth. One shot at 3 s, four frames
// (softpipe is slow), through vantrel-render on each driver.
#include <algorithm>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/png_file.h"
#include "tests/support/run_tool.h"

namespace {

// The process id keeps test processes running at the same time out of each other's images, and
// lets the test delete the whole directory.
const std::string workDir = std::string(SOFTWARE_DRIVER_DIR) + "/" + std::to_string(getpid());

int countOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Renders the shot on a driver; returns its standard error.
std::string renderOn(const char* driver) {
    const std::string out = workDir + "/" + driver;
    std::filesystem::create_directories(out);
    // At 1 frame a second, the shot at 3 s needs the frames at 0, 1, 2 and 3 s.
    const ToolRun render = runTool(VANTREL_RENDER, {"--out", out, "--fps", "1", "--shot", "3"},
                                   {std::string("GALLIUM_DRIVER=") + driver});
    // EXPECT, because gtest's ASSERT cannot be used in a function that returns a value; after a
    // failed render the test goes on.
    EXPECT_EQ(render.exitCode, 0) << "GALLIUM_DRIVER=" << driver << " " << render.command << "\n"
                                  << render.err;
    return render.err;
}

// Spread between the lowest and highest value in the 3 x 3 block round a pixel, with the three
// colour channels pooled: a flat area of (200, 50, 50) already gives 150. At the borders the clamp
// repeats the edge pixels.
int channelRange(const PngFile& p, int x, int y) {
    int low = 255, high = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            int nx = std::clamp(x + dx, 0, int(p.width) - 1);
            int ny = std::clamp(y + dy, 0, int(p.height) - 1);
            for (int c = 0; c < 3; ++c) {
                low = std::min(low, int(p.at(nx, ny)[c]));
                high = std::max(high, int(p.at(nx, ny)[c]));
            }
        }
    return high - low;
}

TEST(SoftwareDriver, SoftpipeDrawsWithoutMultisamplingAndMatchesLlvmpipeButAtEdges) {
    std::filesystem::remove_all(workDir);
    const std::string softErrors = renderOn("softpipe");
    const std::string llvmErrors = renderOn("llvmpipe");
    EXPECT_EQ(countOf(softErrors, "gives 1 sample per pixel, not 4"), 1) << softErrors;
    EXPECT_EQ(countOf(llvmErrors, "sample"), 0) << llvmErrors;

    const PngFile soft = loadPngFile(workDir + "/softpipe/frame-3.000.png");
    const PngFile llvm = loadPngFile(workDir + "/llvmpipe/frame-3.000.png");
    // These must stop the test, as the loops below index both images by softpipe's size.
    ASSERT_EQ(soft.width, 1024u);
    ASSERT_EQ(soft.height, 768u);
    ASSERT_EQ(llvm.width, soft.width);
    ASSERT_EQ(llvm.height, soft.height);
    int differing = 0, offEdge = 0, lit = 0;
    for (int y = 0; y < int(soft.height); ++y)
        for (int x = 0; x < int(soft.width); ++x) {
            int difference = 0;
            for (int c = 0; c < 3; ++c)
                difference = std::max(difference, std::abs(soft.at(x, y)[c] - llvm.at(x, y)[c]));
            lit += llvm.at(x, y)[0] + llvm.at(x, y)[1] + llvm.at(x, y)[2] > 60;
            if (difference <= 12) continue;
            ++differing;
            // Smoothing an edge blends colours found close by, so a difference there should be
            // matched by the local spread. With a difference of 40, a spread under 30 counts as
            // off the edge.
            if (channelRange(llvm, x, y) < 3 * difference / 4) ++offEdge;
        }
    const int pixels = int(soft.width * soft.height);
    // Of 786432 pixels, more than 393216 must be lit, fewer than 39321 may differ and fewer than
    // 393 may do so off the edges.
    EXPECT_GT(lit, pixels / 2); // a real picture, not a black one
    EXPECT_LT(differing, pixels / 20) << offEdge << " of them off the edges";
    EXPECT_LT(offEdge, pixels / 2000) << "of " << differing << " that differ";
    // Failed EXPECTs still get here; a failed ASSERT returns earlier and leaves the images on
    // disk.
    std::filesystem::remove_all(workDir);
}

} // namespace
