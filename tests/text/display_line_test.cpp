/*
 * Checks the display line in three stages: the text made from a title and elapsed seconds, the
 * glyph quads laid out from that text at a given time, and the draw calls that put them on screen.
 * Two helpers wrap the first two stages so that tests can compare strings and vectors. The last
 * test feeds their results back in as the expected values for the drawing code, so it relies on
 * the earlier tests for the text and layout themselves. That test sets the global state and clears
 * the recording before it draws.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "scene/state.h"
#include "tests/support/recording_gfx.h"
#include "text/display_line.h"

namespace {

std::string format(const char* title, float elapsed) {
    char line[displayLineCapacity];
    const int n = formatDisplayLine(title, elapsed, line);
    // The returned length must leave out the terminator, since callers pass it on as the character
    // count.
    EXPECT_EQ(size_t(n), std::strlen(line));
    return std::string(line, size_t(n));
}

std::vector<GlyphQuad> glyphs(const std::string& line, float t) {
    std::vector<GlyphQuad> out;
    forEachDisplayLineGlyph(line.c_str(), int(line.size()), t,
                            [&](const GlyphQuad& q) { out.push_back(q); });
    return out;
}

TEST(DisplayLine, FormatsTitleAndElapsedTime) {
    // Minutes take at least two columns after two spaces, so a title of k characters gives k + 9
    // up to 99 minutes: 16 gives 25. Seconds are cut, not rounded: 59.9 stays 0:59.
    struct Case {
        const char* title;
        float elapsed;
        const char* line;
    } cases[] = {
        {"abcdefghijklmnop", 5.0f, " abcdefghijklmnop   0:05 "},
        {"a - b", 59.9f, " a - b   0:59 "},
        {"a - b", 60.0f, " a - b   1:00 "},
        {"a - b", 600.0f, " a - b  10:00 "},
        {"a - b", 6000.5f, " a - b  100:00 "}, // past 99 minutes the line only grows
        {"", 0.0f, "    0:00 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format(c.title, c.elapsed), c.line);
}

TEST(DisplayLine, OverlongTitleIsCutNotOverrun) {
    const std::string title(500, 'x');
    const std::string line = format(title.c_str(), 0.0f);
    // One place of the buffer is left for the terminator.
    EXPECT_EQ(line.size(), displayLineCapacity - 1);
    EXPECT_EQ(line.substr(0, 3), " xx");
}

// Slot i of a line whose half-width is `half`, shifted left by `shift`.
void expectSlot(const GlyphQuad& q, int i, float half, float shift) {
    // Slots are 0.06 apart and a glyph is 0.05 wide, leaving a gap of 0.01.
    const float x = float(i) * 0.06f - half - shift;
    EXPECT_NEAR(q.lowerLeft.x, x, 1e-5f);
    EXPECT_NEAR(q.upperRight.x, x + 0.05f, 1e-5f);
    // Upside down: the glyph's lower edge at the larger y.
    EXPECT_EQ(q.lowerLeft.y, 0.65f);
    EXPECT_EQ(q.upperLeft.y, 0.6f);
    EXPECT_EQ(q.upperRight.y, 0.6f);
    EXPECT_EQ(q.lowerRight.y, 0.65f);
    EXPECT_EQ(q.lowerLeft.x, q.upperLeft.x);
    EXPECT_EQ(q.upperRight.x, q.lowerRight.x);
    EXPECT_EQ(q.lowerLeft.z, 0.0f);
}

TEST(DisplayLine, TwentyFiveCharactersStandStillAndCentred) {
    const std::string line = format("abcd efghijklmno", 5.0f); // 16 characters, n = 25
    ASSERT_EQ(line.size(), 25u);
    for (float t : {0.0f, 1.3f, 77.7f}) {
        SCOPED_TRACE(t);
        const std::vector<GlyphQuad> quads = glyphs(line, t);
        // Every slot but the six spaces: leading, in the title, three before the time, trailing.
        ASSERT_EQ(quads.size(), 25u - 6u);
        size_t k = 0;
        for (int i = 0; i < 25; ++i) {
            // Spaces yield no quad but still take up a slot, so k counts quads while i counts
            // slots.
            if (line[i] == ' ') continue;
            EXPECT_EQ(quads[k].code, uint8_t(line[i]));
            expectSlot(quads[k], i, 0.745f, 0.0f);
            ++k;
        }
        // The 25 slots span -0.745 to 0.745: the first glyph is in slot 1, the last in slot 23.
        EXPECT_NEAR(quads.front().lowerLeft.x, -0.745f + 0.06f, 1e-5f);
        EXPECT_NEAR(quads.back().upperRight.x, 0.745f - 0.06f, 1e-5f);
    }
}

TEST(DisplayLine, TwentySixCharactersRunAsMarquee) {
    const std::string line = format("abcdefghijklmnopq", 5.0f); // 17 characters, n = 26
    ASSERT_EQ(line.size(), 26u);
    // The gap after the last glyph does not count: (1.56 - 0.01) / 2 = 0.775.
    const float half = (26 * 0.06f - 0.01f) * 0.5f;
    // s = 2.4 t = 3.25: slot i shows character (3 + i) mod 26, a quarter pitch to the left.
    const std::vector<GlyphQuad> quads = glyphs(line, 3.25f / 2.4f);
    std::vector<int> shown;
    // 33 slots are more than the 26 characters, so the text wraps: slot 23 shows character 0
    // again, and slots 26 to 32 repeat slots 0 to 6.
    for (int i = 0; i < 33; ++i)
        if (line[(3 + i) % 26] != ' ') shown.push_back(i);
    ASSERT_EQ(quads.size(), shown.size());
    for (size_t k = 0; k < shown.size(); ++k) {
        SCOPED_TRACE(shown[k]);
        EXPECT_EQ(quads[k].code, uint8_t(line[(3 + shown[k]) % 26]));
        expectSlot(quads[k], shown[k], half, 0.015f);
    }
    // At a whole s the shift starts again from 0, one character further on.
    const std::vector<GlyphQuad> next = glyphs(line, 4.0f / 2.4f);
    // Character 4 is 'd', not a space, so the first quad is the one in slot 0.
    EXPECT_EQ(next.front().code, uint8_t(line[4]));
    EXPECT_NEAR(next.front().lowerLeft.x, -half, 1e-5f);
}

TEST(DisplayLine, DrawsCurrentTitleWithDisplayFont) {
    state.music.currentSong = 3;
    state.music.currentTitle = assetTitles[3];
    state.clock.sceneTime = 70.0f;
    state.music.songStartTime = 4.5f;
    state.gfx.displayFont = {reinterpret_cast<GfxTexture*>(0x5150), 1.0f / 95, 1.0f / 69};
    // A different texture and cell size, so that drawing with the wrong font shows up in the
    // checks below.
    state.gfx.scrollerFont = {reinterpret_cast<GfxTexture*>(0x777), 0.5f, 0.5f};
    resetRecording();
    drawDisplayLine();

    // Elapsed time is 70 - 4.5 = 65.5 s, shown as 1:05.
    const std::string line = format(assetTitles[3], 65.5f);
    EXPECT_NE(line.find(" 1:05 "), std::string::npos);
    // The layout takes the scene time, 70, not the time since the song began.
    const std::vector<GlyphQuad> expected = glyphs(line, 70.0f);
    std::vector<const RecordedDraw*> draws;
    for (const RecordedCall& call : recordedCalls) {
        if (call.kind == RecordedCall::Texture && call.object) {
            EXPECT_EQ(call.object, state.gfx.displayFont.texture);
        }
        // One draw is expected for each glyph, in slot order.
        if (call.kind == RecordedCall::DrawUP) draws.push_back(&recordedDraws[size_t(call.draw)]);
    }
    ASSERT_EQ(draws.size(), expected.size());
    for (size_t k = 0; k < draws.size(); ++k) {
        GlyphVertex v[4];
        ASSERT_TRUE(buildGlyphVertices(expected[k].lowerLeft, expected[k].upperLeft,
                                       expected[k].upperRight, expected[k].lowerRight,
                                       expected[k].code, 1.0f / 95, 1.0f / 69, v));
        EXPECT_EQ(draws[k]->primitive, GfxPrimitive::TriangleFan);
        const std::vector<GlyphVertex> drawn = draws[k]->vertices<GlyphVertex>();
        ASSERT_EQ(drawn.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            // Compared exactly, so the drawing code must reach the same floats as
            // buildGlyphVertices does from these quads.
            EXPECT_EQ(drawn[i].position.x, v[i].position.x);
            EXPECT_EQ(drawn[i].u, v[i].u);
            EXPECT_EQ(drawn[i].v, v[i].v);
        }
    }
}

} // namespace
