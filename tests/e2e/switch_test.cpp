// A song switch seen in frames of the real program, rendered headless by vantrel-render: the
// display line's time starts again at the key press, the playlist bar moves to the next row, and
// the next button flashes.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/png_file.h"
#include "tests/support/run_tool.h"

namespace {

const std::string root = std::string(E2E_RENDER_DIR) + "/" + std::to_string(getpid());

std::string render(const std::string& name, const std::string& arguments) {
    std::string dir = root + "/" + name;
    std::vector<std::string> list{"--out", dir};
    for (const std::string& word : words(arguments))
        list.push_back(word);
    const ToolRun render = runTool(VANTREL_RENDER, list);
    EXPECT_EQ(render.exitCode, 0) << render.command << "\n" << render.err;
    return dir;
}

// Mean absolute difference of two images over a rectangle, all three colour channels.
double meanDifference(const PngFile& a, const PngFile& b, int x0, int y0, int x1, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < 3; ++c)
                sum += std::abs(a.at(x, y)[c] - b.at(x, y)[c]);
    return sum / (double(x1 - x0) * (y1 - y0) * 3);
}

// The screen row (0 at the top) of world height y on the plane one unit before the camera.
int screenRow(double y) {
    return int(std::lround((1 - y / std::tan(0.6544985)) * 0.5 * 768));
}

class SongSwitch : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::filesystem::remove_all(root);
        // Song 0 throughout; song 1 from a key at 4 s; song 1 from a key at 3 s.
        plain = render("plain", "--shot 4.067 --shot 4.5 --shot 5.5 --display-textures");
        at4 = render("at4", "--key 4:right --shot 4.067 --shot 4.5 --shot 5.5 --display-textures");
        at3 = render("at3", "--key 3:right --shot 5.5 --display-textures");
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(root); }
    static std::string plain, at4, at3;
};
std::string SongSwitch::plain, SongSwitch::at4, SongSwitch::at3;

TEST_F(SongSwitch, DisplayTimeStartsAgainAtTheKeyPress) {
    // Both runs show song 1's static line at 5.5 s; the one switched at 4 s reads 0:01, the one
    // switched at 3 s reads 0:02. The line's glyphs lie in display rows 35 to 60 (upside down,
    // near the top of the texture), and the seconds' last digit in the last glyph slot.
    PngFile a = loadPngFile(at4 + "/display-5.500.png"),
            b = loadPngFile(at3 + "/display-5.500.png");
    // Slot i spans x = i 0.06 - 0.745 .. + 0.05 at distance 1, half-width tan(37.5 degrees).
    auto column = [](double x) { return int(std::lround((x / std::tan(0.6544985) + 1) * 256)); };
    int lastDigitLeft = column(23 * 0.06 - 0.745), lastDigitRight = column(23 * 0.06 - 0.695);
    int titleLeft = column(-0.745), titleRight = column(22 * 0.06 - 0.695);
    EXPECT_GT(meanDifference(a, b, lastDigitLeft, 35, lastDigitRight, 60), 10.0);
    EXPECT_LT(meanDifference(a, b, titleLeft, 35, titleRight, 60), 1.0);
}

TEST_F(SongSwitch, PlaylistBarMovesToTheNextRow) {
    PngFile before = loadPngFile(plain + "/frame-4.500.png"),
            after = loadPngFile(at4 + "/frame-4.500.png");
    // The bar spans its row's baseline - 0.015 to + 0.045; rows are one eighteenth apart.
    auto rowDifference = [&](int r) {
        double baseline = -0.1 - r / 18.0;
        return meanDifference(before, after, 60, screenRow(baseline + 0.04), 460,
                              screenRow(baseline - 0.01));
    };
    double quiet = 0;
    for (int r = 3; r < 10; ++r)
        quiet = std::max(quiet, rowDifference(r));
    EXPECT_GT(rowDifference(0), 3 * quiet + 5);
    EXPECT_GT(rowDifference(1), 3 * quiet + 5);
}

TEST_F(SongSwitch, NextButtonFlashesWarm) {
    // A sixteenth of a second after the switch the next button is tinted: red up, blue down.
    // Everything else on the model is drawn the same in both runs.
    PngFile before = loadPngFile(plain + "/frame-4.067.png"),
            after = loadPngFile(at4 + "/frame-4.067.png");
    long warmRight = 0, warmLeft = 0;
    for (int y = 100; y < 700; ++y)
        for (int x = 520; x < 1024; ++x) {
            int dr = after.at(x, y)[0] - before.at(x, y)[0];
            int db = after.at(x, y)[2] - before.at(x, y)[2];
            if (dr > 6 && db < -10) (x > 780 ? warmRight : warmLeft) += 1;
        }
    EXPECT_GT(warmRight, 400);
    EXPECT_LT(warmLeft, warmRight / 10);
}

} // namespace
