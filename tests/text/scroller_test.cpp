#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "scene/state.h"
#include "tests/support/recording_gfx.h"
#include "text/scroller.h"

namespace {

struct Visit {
    int index;
    float v;
    GlyphQuad quad;
};

std::vector<Visit> visits(const std::string& text, float t) {
    std::vector<Visit> out;
    forEachScrollerGlyph(text.c_str(), int(text.size()), t,
                         [&](int i, float v, const GlyphQuad& q) {
                             out.push_back({i, v, q});
                         });
    return out;
}

// A text of the scroll text's shape: 2333 characters, spaces between words, five at the end.
std::string longText() {
    std::string text;
    for (int i = 0; text.size() < 2328; ++i)
        text += (i % 7 == 6) ? ' ' : char('a' + i % 26);
    return text + "     ";
}

TEST(Scroller, NothingDrawnBeforeTheFirstCharacterEnters) {
    const std::string text = longText();
    EXPECT_TRUE(visits(text, 0.0f).empty());  // p = -0.04
    EXPECT_TRUE(visits(text, 0.16f).empty()); // p just below one pitch
    const std::vector<Visit> entered = visits(text, 0.17f);
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0].index, 0);
    EXPECT_GE(entered[0].v, 0.025f);
}

TEST(Scroller, GlyphAtTheMiddleOfThePath) {
    const float t = 2.0f;
    const GlyphQuad q = scrollerQuad(0.5f, t, 'a');
    EXPECT_EQ(q.lowerLeft.x, 0.0f);
    EXPECT_EQ(q.lowerLeft.z, 0.0f);
    EXPECT_NEAR(q.upperRight.x, 0.55f, 1e-5f);
    EXPECT_NEAR(q.upperRight.z, 0.000046f, 0.000001f);
    // Upside down: the glyph's lower edge 0.8 above the centre line, its upper edge 0.8 below.
    const float y = 2.4f * std::sin(1.5f * t + 1.5f);
    EXPECT_NEAR(q.lowerLeft.y, y + 0.8f, 1e-5f);
    EXPECT_NEAR(q.upperLeft.y, y - 0.8f, 1e-5f);
    EXPECT_EQ(q.upperLeft.x, q.lowerLeft.x);
    EXPECT_EQ(q.lowerRight.x, q.upperRight.x);
    EXPECT_NEAR(q.lowerRight.y - q.upperRight.y, 1.6f, 1e-5f);
    // The ends of the path bend 6 units away.
    EXPECT_NEAR(scrollerZ(0.0f), 6.0f, 1e-5f);
    EXPECT_NEAR(scrollerZ(1.0f), 6.0f, 1e-5f);
    EXPECT_EQ(scrollerX(1.0f), -11.0f);
    EXPECT_EQ(scrollerX(0.0f), 11.0f);
}

TEST(Scroller, WrapPutsTheStartOnePitchAfterTheEnd) {
    const std::string text = "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghij"; // 62
    const float span = 62 * 0.025f;
    // Find a time at which the last character and the wrapped first one are both on the path.
    for (float t = 4.0f; t < 40.0f; t += 0.01f) {
        const std::vector<Visit> seen = visits(text, t);
        const auto last =
            std::find_if(seen.begin(), seen.end(), [](const Visit& s) { return s.index == 61; });
        const auto first =
            std::find_if(seen.begin(), seen.end(), [](const Visit& s) { return s.index == 0; });
        if (last == seen.end() || first == seen.end() || first->v > last->v) continue;
        const float p = scrollerStart(t);
        EXPECT_NEAR(last->v, p - 61 * 0.025f, 1e-4f);
        EXPECT_NEAR(first->v, last->v - 0.025f, 1e-4f);
        // Wrapped by whole lengths of the text only.
        const float turns = (p - first->v) / span;
        EXPECT_NEAR(turns, std::round(turns), 1e-3f);
        EXPECT_GE(turns, 1.0f);
        return;
    }
    FAIL() << "the text never wrapped";
}

TEST(Scroller, NeighboursAreOnePitchApartAndShareEdges) {
    // Texts without spaces, long and short (the short one wraps every few seconds), over the
    // first two passes of the long one and after an hour and ten hours, when a running float
    // parameter would have drifted by most of a pitch.
    const std::string texts[] = {std::string(2333, 'x'), std::string(45, 'y')};
    std::vector<float> times;
    for (float t = 0.0f; t < 400.0f; t += 0.37f)
        times.push_back(t);
    for (float t = 3600.0f; t < 3700.0f; t += 0.53f)
        times.push_back(t);
    for (float t = 36000.0f; t < 36020.0f; t += 0.71f)
        times.push_back(t);
    for (const std::string& text : texts)
        for (float t : times) {
            std::vector<Visit> seen = visits(text, t);
            ASSERT_LE(seen.size(), 40u);
            for (const Visit& s : seen) {
                ASSERT_GE(s.v, 0.025f);
                ASSERT_LT(s.v, 1.0f);
            }
            std::sort(seen.begin(), seen.end(),
                      [](const Visit& a, const Visit& b) { return a.v > b.v; });
            for (size_t k = 1; k < seen.size(); ++k) {
                SCOPED_TRACE(testing::Message() << "t " << t << " len " << text.size());
                const Visit &left = seen[k - 1], &right = seen[k];
                EXPECT_EQ((left.index + 1) % int(text.size()), right.index);
                const float dv = left.v - right.v;
                EXPECT_NEAR(dv, 0.025f, 1e-5f);
                // The glyph's right edge lies one pitch from its left edge, where its
                // neighbour's left edge is: they meet but for the spacing's rounding.
                const float gap = 22.0f * std::fabs(dv - 0.025f) + 1e-4f;
                EXPECT_NEAR(left.quad.upperRight.x, right.quad.upperLeft.x, gap);
                EXPECT_NEAR(left.quad.lowerRight.x, right.quad.lowerLeft.x, gap);
            }
        }
}

TEST(Scroller, SpacesKeepTheirSlotEmpty) {
    const std::string text = "ab cd^e";
    for (float t = 3.0f; t < 8.0f; t += 0.25f)
        for (const Visit& s : visits(text, t))
            EXPECT_NE(text[s.index], ' ');
    // The circumflex is visited (it takes its slot) and drawGlyph then draws nothing for it.
    resetRecording();
    drawGlyph(scrollerQuad(0.5f, 1.0f, '^'), nullptr, 0.0f, 0.0f);
    EXPECT_TRUE(recordedCalls.empty());
}

TEST(Scroller, DrawsTheScrollTextWithTheScrollerFont) {
    const size_t len = std::strlen(assetScrollText);
    if (len == 0) GTEST_SKIP() << "the build has no scroll text";
    state.gfx.scrollerFont = {reinterpret_cast<GfxTexture*>(0x5C0), 1.0f / 320, 1.0f / 280};
    state.gfx.displayFont = {reinterpret_cast<GfxTexture*>(0xD15), 0.5f, 0.5f};
    state.clock.sceneTime = 30.0f;
    resetRecording();
    drawScroller();
    size_t expected = 0;
    for (const Visit& s : visits(assetScrollText, 30.0f))
        if (glyphCell(s.quad.code) >= 0) ++expected;
    size_t draws = 0;
    for (const RecordedCall& call : recordedCalls) {
        if (call.kind == RecordedCall::Texture && call.object) {
            EXPECT_EQ(call.object, state.gfx.scrollerFont.texture);
        }
        if (call.kind == RecordedCall::DrawUP) ++draws;
    }
    EXPECT_GT(draws, 15u);
    EXPECT_EQ(draws, expected);
}

// With an own module the scroller carries its text instead of the built-in one.
TEST(Scroller, DrawsTheOwnTextWhileOwnMusicPlays) {
    state.gfx.scrollerFont = {reinterpret_cast<GfxTexture*>(0x5C0), 1.0f / 320, 1.0f / 280};
    state.clock.sceneTime = 30.0f;
    state.music.scrollText = "Now playing: x ... " + std::string(60, 'w') + "     ";
    resetRecording();
    drawScroller();
    state.music.scrollText.clear();
    size_t expected = 0, draws = 0;
    for (const Visit& s : visits("Now playing: x ... " + std::string(60, 'w') + "     ", 30.0f))
        expected += glyphCell(s.quad.code) >= 0;
    for (const RecordedCall& call : recordedCalls)
        draws += call.kind == RecordedCall::DrawUP;
    EXPECT_GT(expected, 15u);
    EXPECT_EQ(draws, expected);
    size_t builtIn = 0;
    for (const Visit& s : visits(assetScrollText, 30.0f))
        builtIn += glyphCell(s.quad.code) >= 0;
    EXPECT_NE(draws, builtIn) << "the test cannot tell the texts apart";
}

} // namespace
