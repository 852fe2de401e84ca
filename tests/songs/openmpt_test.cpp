// The songs in an independent player: openmpt123 (libopenmpt) loads each file, knows its format,
// agrees on its length, and renders its first minute without clipping.
#include "tests/songs/song_analysis.h"
#include "tools/songs/songs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

bool haveOpenmpt() {
    return std::system("openmpt123 --version > /dev/null 2>&1") == 0;
}

// Collects only standard output, so callers add 2>&1 to see errors too. A failing command leaves
// the "exit status" marker in the text, which the load test searches for. If the pipe cannot be
// opened, the result is empty.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* f = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            out.append(buffer, n);
        if (pclose(f) != 0) out += "\n(exit status not 0)";
    }
    return out;
}

// Seconds of "Duration...: MM:SS.mmm" in openmpt123's --info output, -1 when absent.
double durationOf(const std::string& info) {
    // The searched text is 13 characters long, hence the offset below. "02:05.500" after it gives
    // 2 x 60 + 5.5 = 125.5.
    size_t at = info.find("Duration...: ");
    if (at == std::string::npos) return -1;
    int minutes = 0;
    double seconds = 0;
    if (std::sscanf(info.c_str() + at + 13, "%d:%lf", &minutes, &seconds) != 2) return -1;
    return minutes * 60 + seconds;
}

// Writes the song of row `GetParam()` to a directory of its own. The process id and row in its
// name keep tests running in parallel apart.
class OpenmptSong : public testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        // The skip returns from here with `dir` still empty, which is why TearDown checks it
        // before removing anything.
        if (!haveOpenmpt()) GTEST_SKIP() << "openmpt123 is not installed";
        dir = std::filesystem::temp_directory_path() /
              ("vantrel-songs-" + std::to_string(getpid()) + "-" + std::to_string(GetParam()));
        std::filesystem::create_directories(dir);
        path = dir / songFileName(GetParam());
        bytes = songFile(GetParam());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before openmpt123 opens it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void TearDown() override {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir, path;
    std::vector<uint8_t> bytes;
};

TEST_P(OpenmptSong, LoadsWithItsFormatAndLength) {
    std::string info = run("openmpt123 --info '" + path.string() + "' 2>&1");
    ASSERT_EQ(std::string::npos, info.find("exit status")) << info;
    EXPECT_NE(std::string::npos, info.find(GetParam() == fourChannelRow ? "M.K." : "v1.04"))
        << info;
    // Only the loop time is wanted, so the level window is one second and playback stops at the
    // loop.
    double expected = analyseSong(bytes, GetParam() == fourChannelRow, 1, 0).loopSeconds;
    EXPECT_NEAR(expected, durationOf(info), 1.0) << info;
}

TEST_P(OpenmptSong, RendersAMinuteBelowFullScale) {
    std::string wav = path.string() + ".wav";
    std::string out = run("openmpt123 --quiet --render --force --end-time 60 --output-type wav '" +
                          path.string() + "' 2>&1");
    ASSERT_TRUE(std::filesystem::exists(wav)) << out;
    // The render is 32-bit float WAV: find the data chunk and scan it.
    std::ifstream in(wav, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    size_t at = all.find("data");
    ASSERT_NE(std::string::npos, at);
    // Skips the chunk's four-letter name and its four-byte size. The samples may be unaligned in
    // the string, so they are copied out with memcpy.
    const char* p = all.data() + at + 8;
    size_t count = (all.size() - at - 8) / 4;
    double peak = 0, sum = 0;
    for (size_t i = 0; i < count; ++i) {
        float v;
        std::memcpy(&v, p + 4 * i, 4);
        peak = std::max(peak, double(std::fabs(v)));
        sum += double(v) * v;
    }
    // `count` covers both channels, hence the factor 2 at 48000 frames a second; 59 instead of 60
    // leaves a second of slack.
    EXPECT_GT(count, size_t(2 * 48000 * 59)) << "shorter than a minute";
    EXPECT_LT(20 * std::log10(peak), -0.3);
    EXPECT_GT(10 * std::log10(sum / double(count)), -30.0) << "nearly silent";
}

INSTANTIATE_TEST_SUITE_P(Rows, OpenmptSong, testing::Range(0, songCount));

} // namespace
