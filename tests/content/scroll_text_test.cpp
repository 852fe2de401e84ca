// The scroll text as assets/scroll.txt carries it, byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "tests/content/glyph_layout.h"

namespace {

std::string scrollText() {
    std::ifstream in(VANTREL_SOURCE_DIR "/assets/scroll.txt", std::ios::binary);
    EXPECT_TRUE(in) << "assets/scroll.txt";
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ScrollText, MeetsTheScrollersByteRules) {
    const std::string text = scrollText();
    EXPECT_GE(text.size(), 2000u);
    EXPECT_LE(text.size(), 2600u);
    ASSERT_GT(text.size(), 6u);
    EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(text[0]))) << "starts with a letter";
    EXPECT_EQ(text.substr(text.size() - 5), "     ") << "ends with five spaces";
    EXPECT_NE(text[text.size() - 6], ' ') << "and no more than five";
    std::set<char> missing;
    for (char c : text) {
        ASSERT_GE(c, 0x20) << "printable bytes only, no line breaks";
        ASSERT_LE(c, 0x7A);
        // Every character but the space draws a glyph of the scroller font (cells 0 to 52).
        if (c != ' ' && !(glyphCell(c) >= 0 && glyphCell(c) < 53)) missing.insert(c);
    }
    EXPECT_TRUE(missing.empty()) << "characters without a scroller glyph: "
                                 << std::string(missing.begin(), missing.end());
}

} // namespace
