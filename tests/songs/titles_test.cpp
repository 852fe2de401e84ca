// The ten titles: "artist - piece" in lower case, the lengths the display line is laid out for,
// and only characters the display font can draw.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The lines come back in file order, without their newlines, and a final newline adds no empty
// title. A file that cannot be opened gives an empty list, which the count in the test below
// rejects.
std::vector<std::string> titleLines() {
    std::ifstream in(VANTREL_TITLES_FILE);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The casts matter because a negative char passed to islower or isdigit is undefined behaviour. A
// space is not accepted here, so the test allows it separately.
bool hasGlyph(char c) {
    return std::islower(static_cast<unsigned char>(c)) ||
           std::isdigit(static_cast<unsigned char>(c)) ||
           std::string("!\"#$'().+,-/:>=<?;@%").find(c) != std::string::npos;
}

TEST(Titles, TenTitlesOfTheRowsLengths) {
    const size_t lengths[10] = {23, 16, 23, 10, 19, 23, 20, 16, 18, 20};
    std::vector<std::string> lines = titleLines();
    ASSERT_EQ(10u, lines.size());
    for (size_t row = 0; row < 10; ++row) {
        const std::string& t = lines[row];
        EXPECT_EQ(lengths[row], t.size()) << row << ": " << t;
        size_t dash = t.find(" - ");
        ASSERT_NE(std::string::npos, dash) << t;
        EXPECT_GT(dash, 0u) << "no artist: " << t;
        EXPECT_LT(dash + 3, t.size()) << "no piece: " << t;
        // Resuming one character on also catches overlapping separators: in "a - - b" the first is
        // at 1 and the second at 3.
        EXPECT_EQ(std::string::npos, t.find(" - ", dash + 1)) << "two separators: " << t;
        EXPECT_NE(' ', t.front());
        EXPECT_NE(' ', t.back());
        for (char c : t)
            EXPECT_TRUE(c == ' ' || hasGlyph(c)) << "'" << c << "' in " << t;
    }
}

} // namespace
