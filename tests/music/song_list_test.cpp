/*
 * Checks where the song list puts its titles and highlight bar, and what colour the bar takes. A
 * title of n characters is n x 0.035 - 0.005 wide, centred on x = -0.5, with its baseline at -0.1
 * - row / 18. The bar frames that title with a margin, and after a switch it slides between two
 * such frames in 0.3 seconds. The expected numbers are worked out here from those rules, so a
 * change of layout means reworking them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effects/song_list.h"

namespace {

// The ten titles' lengths, in row order, as the content gives them.
const int lengths[songCount] = {23, 16, 23, 10, 19, 23, 20, 16, 18, 20};

void expectBar(const SongListBar& bar, float left, float top, float right, float bottom) {
    EXPECT_NEAR(bar.left, left, 1e-5f);
    EXPECT_NEAR(bar.top, top, 1e-5f);
    EXPECT_NEAR(bar.right, right, 1e-5f);
    EXPECT_NEAR(bar.bottom, bottom, 1e-5f);
}

// Direction 0 means no slide. The times 0.1 and 0.29 fall inside the 0.3 seconds a slide would
// take, so a bar that moved without a switch would show.
TEST(SongList, BarBeforeAnySwitchStaysOnRowZero) {
    // Row 0: width 23 x 0.035 - 0.005 = 0.8, baseline -0.1.
    for (float t : {0.0f, 0.1f, 0.29f, 5.0f})
        expectBar(songListBar(lengths, 0, 0, t, 0.0f), -0.915f, -0.055f, -0.085f, -0.115f);
}

// The row passed is the one being entered; the direction tells where the bar comes from, and +1
// into row 0 wraps round to row 9. Starting at 40 seconds shows that the slide runs on the time
// since the switch, not on the clock itself.
TEST(SongList, BarSlidesFromRowNineToRowZero) {
    // Row 9: width 20 x 0.035 - 0.005 = 0.695, baseline -0.1 - 9 / 18 = -0.6.
    const float start = 40.0f;
    struct Case {
        float elapsed;
        float left, top, right, bottom;
    } cases[] = {
        {0.0f, -0.8625f, -0.555f, -0.1375f, -0.615f},
        // Half-way k = 0.5: baseline -0.35, width 0.7475.
        {0.15f, -0.88875f, -0.305f, -0.11125f, -0.365f},
        {0.3f, -0.915f, -0.055f, -0.085f, -0.115f},
        {2.0f, -0.915f, -0.055f, -0.085f, -0.115f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        expectBar(songListBar(lengths, 0, +1, start + c.elapsed, start), c.left, c.top, c.right,
                  c.bottom);
    }
    // The other way, by the previous key: it starts on row 0 and ends on row 9.
    expectBar(songListBar(lengths, 9, -1, start, start), -0.915f, -0.055f, -0.085f, -0.115f);
    expectBar(songListBar(lengths, 9, -1, start + 0.3f, start), -0.8625f, -0.555f, -0.1375f,
              -0.615f);
}

// Row 9 lies lower on the screen, so the top edge climbs from -0.555 to -0.055. Steps of 10 ms
// cover the whole slide, and comparing neighbours catches a dip or an overshoot that the three
// points of the slide test could miss.
TEST(SongList, BarEasesMonotonicallyWithoutOvershoot) {
    float previous = songListBar(lengths, 0, +1, 0.0f, 0.0f).top;
    for (int i = 1; i <= 30; ++i) {
        const float top = songListBar(lengths, 0, +1, i * 0.01f, 0.0f).top;
        EXPECT_GE(top, previous - 1e-6f) << i;
        EXPECT_LE(top, -0.055f + 1e-6f) << i;
        previous = top;
    }
}

// Alpha stays 0x72 while red, green and blue are |sin| x 255 cut down to whole numbers: 0.4425 x
// 255 = 112.8 gives 0x70, where rounding would give 0x71. Between the two cases the phases move by
// 1.5, 1.2 and 1.7, so each channel has its own speed.
TEST(SongList, BarColourCyclesUnderAFixedAlpha) {
    struct Case {
        float t;
        uint32_t colour;
    } cases[] = {
        // |sin 3.6| = 0.4425, |sin 4.7| = 0.99992, |sin 2.3| = 0.7457
        {0.0f, 0x7270FEBEu},
        // t = 10: |sin 5.1| = 0.9258, |sin 5.9| = 0.3739, |sin 4.0| = 0.7568
        {10.0f, 0x72EC5FC0u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(songListBarColour(c.t), c.colour) << c.t;
    EXPECT_EQ(songListBar(lengths, 4, 0, 10.0f, 0.0f).colour, songListBarColour(10.0f));
}

struct Glyph {
    float left, right, bottom, top;
    uint8_t code;
};

std::vector<Glyph> titleGlyphs(const std::string& title, int row) {
    std::vector<Glyph> out;
    // The edges are compared exactly, since corners on one edge should hold the same value; a
    // mismatch is reported but the collecting goes on.
    forEachTitleGlyph(title.c_str(), int(title.size()), row, [&](const GlyphQuad& q) {
        // Upright: each corner gets the glyph edge at its place on the screen.
        EXPECT_EQ(q.lowerLeft.x, q.upperLeft.x);
        EXPECT_EQ(q.upperRight.x, q.lowerRight.x);
        EXPECT_EQ(q.lowerLeft.y, q.lowerRight.y);
        EXPECT_EQ(q.upperLeft.y, q.upperRight.y);
        EXPECT_EQ(q.lowerLeft.z, 0.0f);
        out.push_back({q.lowerLeft.x, q.upperRight.x, q.lowerLeft.y, q.upperLeft.y, q.code});
    });
    return out;
}

TEST(SongList, TitlesAreCentredOnTheirRow) {
    // The shortest, a middle and the longest of the title lengths, on the first, a middle and the
    // last row.
    for (int n : {10, 16, 23})
        for (int row : {0, 4, 9}) {
            SCOPED_TRACE(testing::Message() << "length " << n << " row " << row);
            const std::string title(size_t(n), 'x');
            const std::vector<Glyph> glyphs = titleGlyphs(title, row);
            // Stops here on a wrong count, as front() and back() need at least one glyph.
            ASSERT_EQ(glyphs.size(), size_t(n));
            // The gap after the last glyph does not count: ten characters give 0.345, so the title
            // runs from -0.6725 to -0.3275.
            const float w = n * 0.035f - 0.005f;
            EXPECT_NEAR(glyphs.front().left, -0.5f - w / 2, 1e-5f);
            EXPECT_NEAR(glyphs.back().right, -0.5f + w / 2, 1e-5f);
            const float baseline = -0.1f - row / 18.0f;
            for (const Glyph& g : glyphs) {
                EXPECT_NEAR(g.bottom, baseline, 1e-5f);
                EXPECT_NEAR(g.top, baseline + 0.03f, 1e-5f);
                EXPECT_NEAR(g.right - g.left, 0.03f, 1e-6f);
            }
        }
}

TEST(SongList, SpacesTakeTheirAdvanceAndDrawNothing) {
    const std::string title = "ab - cd"; // 7 characters, w = 0.24
    const std::vector<Glyph> glyphs = titleGlyphs(title, 2);
    const std::string drawn = "ab-cd";
    // The places in the full title of the characters drawn, the spaces at 2 and 4 left out. The
    // dash at 3 starts at 3 x 0.035 - 0.12 - 0.5 = -0.515; had the spaces taken no room it would
    // start at -0.55.
    const int positions[] = {0, 1, 3, 5, 6};
    ASSERT_EQ(glyphs.size(), drawn.size());
    for (size_t k = 0; k < glyphs.size(); ++k) {
        EXPECT_EQ(glyphs[k].code, uint8_t(drawn[k]));
        EXPECT_NEAR(glyphs[k].left, positions[k] * 0.035f - 0.12f - 0.5f, 1e-5f);
    }
}

} // namespace
