// What the program carries is what the composer writes, row for row, and the titles file.
#include "assets/assets.h"
#include "tools/songs/songs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

TEST(EmbeddedSongs, EveryRowCarriesItsComposedFile) {
    for (int row = 0; row < songCount; ++row) {
        std::vector<uint8_t> bytes = songFile(row);
        ASSERT_EQ(bytes.size(), assetSongs[row].size) << row;
        EXPECT_EQ(0, std::memcmp(bytes.data(), assetSongs[row].bytes, bytes.size())) << row;
    }
}

TEST(EmbeddedSongs, TitlesAreTheTitlesFile) {
    std::ifstream in(VANTREL_TITLES_FILE);
    std::string line;
    for (int row = 0; row < 10; ++row) {
        ASSERT_TRUE(std::getline(in, line));
        EXPECT_EQ(line, assetTitles[row]) << row;
    }
}
