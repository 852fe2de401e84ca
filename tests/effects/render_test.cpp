// The effects in frames of the real program, rendered headless by vantrel-render: the fade over
// the first frame, the note strips along both edges, and the logo image at the upper left.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "effects/effects.h"
#include "tests/support/png_file.h"
#include "tests/support/run_tool.h"

namespace {

// One folder per process: ctest may run the tests of this file side by side.
const std::string frameDir = std::string(EFFECTS_RENDER_DIR) + "/" + std::to_string(getpid());

class RenderedFrames : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::filesystem::remove_all(frameDir);
        std::filesystem::create_directories(frameDir);
        const ToolRun render = runTool(
            VANTREL_RENDER, {"--out", frameDir, "--fps", "30", "--shot", "0", "--shot", "2.5"});
        ASSERT_EQ(render.exitCode, 0) << render.command << "\n" << render.err;
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(frameDir); }
};

TEST_F(RenderedFrames, FirstFrameIsFullyBlack) {
    const PngFile frame = loadPngFile(frameDir + "/frame-0.000.png");
    ASSERT_EQ(frame.width, 1024u);
    ASSERT_EQ(frame.height, 768u);
    for (size_t i = 0; i < frame.rgba.size(); i += 4)
        ASSERT_EQ(frame.rgba[i] | frame.rgba[i + 1] | frame.rgba[i + 2], 0) << i / 4;
}

TEST_F(RenderedFrames, NoteStripsLightBothEdges) {
    // White at alpha 136 over anything leaves every channel at 136 or more; rows 3 and 764 lie
    // inside the strips and clear of the squares. The logo covers the top strip on the left.
    const PngFile frame = loadPngFile(frameDir + "/frame-2.500.png");
    for (int x = 8; x < 1024; x += 16) {
        for (int y : {3, 764}) {
            if (y == 3 && x < 470) continue;
            const uint8_t* p = frame.at(x, y);
            for (int c = 0; c < 3; ++c)
                ASSERT_GE(p[c], 134) << x << "," << y;
        }
    }
}

TEST_F(RenderedFrames, LogoImageAtTheUpperLeft) {
    // Where the logo image is opaque over a small neighbourhood, the frame shows a colour within
    // that neighbourhood's range at the place the logo quad of that time maps it to.
    const PngFile logo = loadPngFile(std::string(LOGO_PNG));
    const PngFile frame = loadPngFile(frameDir + "/frame-2.500.png");
    ASSERT_EQ(logo.width, 468u);
    ASSERT_EQ(logo.height, 484u);
    GlyphVertex quad[4];
    logoQuad(2.5f, quad);
    const Vec3 bl = quad[0].position, tl = quad[1].position, br = quad[3].position;

    int probes = 0;
    for (int ty = 5; ty < 479; ty += 9) {
        for (int tx = 5; tx < 463; tx += 9) {
            bool opaque = true;
            int low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx) {
                    const uint8_t* t = logo.at(tx + dx, ty + dy);
                    opaque = opaque && t[3] == 255;
                    for (int c = 0; c < 3; ++c) {
                        low[c] = std::min(low[c], int(t[c]));
                        high[c] = std::max(high[c], int(t[c]));
                    }
                }
            if (!opaque || high[0] - low[0] > 40 || high[1] - low[1] > 40 || high[2] - low[2] > 40)
                continue;
            const float u = (float(tx) + 0.5f) / 468.0f, up = 1.0f - (float(ty) + 0.5f) / 484.0f;
            const float x = bl.x + u * (br.x - bl.x) + up * (tl.x - bl.x);
            const float y = bl.y + up * (tl.y - bl.y);
            if (x <= -0.99f || y >= 0.99f) continue; // cut off by the screen's edges
            const int px = int(std::lround((x + 1.0f) * 512.0f - 0.5f));
            const int py = int(std::lround((1.0f - y) * 384.0f - 0.5f));
            const uint8_t* p = frame.at(px, py);
            for (int c = 0; c < 3; ++c) {
                EXPECT_GE(p[c], low[c] - 6)
                    << "texel " << tx << "," << ty << " pixel " << px << "," << py;
                EXPECT_LE(p[c], high[c] + 6)
                    << "texel " << tx << "," << ty << " pixel " << px << "," << py;
            }
            ++probes;
        }
    }
    EXPECT_GE(probes, 20);
}

} // namespace
