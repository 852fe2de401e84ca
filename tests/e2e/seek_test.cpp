// vantrel-render --start T replays the show up to T without drawing it: the frames, display
// textures and sound from T on are those of a run from the start, with keys at the same moments
// of the show (a song switch and a pause). A clock that only starts at T gives another picture,
// so the equality is the replay's. The seek keys move the playing song by ten seconds: the sound
// from there on is that of a run at the later (or earlier) place.
#include <cstring>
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

const std::string root = std::string(E2E_RENDER_DIR) + "/seek-" + std::to_string(getpid());

std::string render(const std::string& name, const std::string& arguments) {
    std::string dir = root + "/" + name;
    std::vector<std::string> list{"--out", dir, "--wav", dir + "/run.wav"};
    for (const std::string& word : words(arguments))
        list.push_back(word);
    const ToolRun render = runTool(VANTREL_RENDER, list);
    EXPECT_EQ(render.exitCode, 0) << render.command << "\n" << render.err;
    return dir;
}

std::vector<char> wavData(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_GT(bytes.size(), 44u) << path;
    return std::vector<char>(bytes.begin() + std::min<ptrdiff_t>(44, ptrdiff_t(bytes.size())),
                             bytes.end());
}

TEST(Seek, FramesAndSoundFromTheStartTimeAreThoseOfAFullRun) {
    std::filesystem::remove_all(root);
    const std::string full = render(
        "full", "--shot 5 --shot 10 --shot 10.5 --display-textures --key 7:right --key 8:space");
    const std::string seek = render(
        "seek",
        "--start 5 --shot 0 --shot 5 --shot 5.5 --display-textures --key 2:right --key 3:space");
    const std::pair<const char*, const char*> sameFrames[] = {
        {"frame-5.000.png", "frame-0.000.png"},      {"frame-10.000.png", "frame-5.000.png"},
        {"frame-10.500.png", "frame-5.500.png"},     {"display-5.000.png", "display-0.000.png"},
        {"display-10.000.png", "display-5.000.png"}, {"display-10.500.png", "display-5.500.png"}};
    for (auto [inFull, inSeek] : sameFrames) {
        SCOPED_TRACE(inFull);
        PngFile a = loadPngFile(full + "/" + inFull), b = loadPngFile(seek + "/" + inSeek);
        ASSERT_EQ(a.width, b.width);
        EXPECT_TRUE(a.rgba == b.rgba) << "the picture after the replay differs";
    }
    // The seek's sound starts with its first frame's mix, the samples after frame 299's timer.
    const std::vector<char> fullSound = wavData(full + "/run.wav");
    const std::vector<char> seekSound = wavData(seek + "/run.wav");
    const size_t skipped = size_t(4983) * 44100 / 1000 * 4; // frame 299 at round(299000 / 60) ms
    ASSERT_EQ(fullSound.size(), skipped + seekSound.size());
    EXPECT_TRUE(
        std::equal(seekSound.begin(), seekSound.end(), fullSound.begin() + ptrdiff_t(skipped)))
        << "the sound after the replay differs";

    const std::string clockOnly = render("clock", "--clock-start 5 --shot 5 --key 2:right");
    PngFile late = loadPngFile(clockOnly + "/frame-5.000.png");
    EXPECT_FALSE(late.rgba == loadPngFile(full + "/frame-10.000.png").rgba)
        << "a clock started late gives the full run's picture; the test shows nothing";
    std::filesystem::remove_all(root);
}

// Where `count` samples of `a` from `from` stand in `b`, searched over a frame's samples either
// side of `near`; -1 when nowhere.
ptrdiff_t findSamples(const std::vector<int16_t>& a, size_t from, size_t count,
                      const std::vector<int16_t>& b, size_t near) {
    constexpr size_t frame = 735 * 2;
    for (size_t at = near > frame ? near - frame : 0; at <= near + frame; at += 2)
        if (at + count <= b.size() && from + count <= a.size() &&
            std::equal(a.begin() + ptrdiff_t(from), a.begin() + ptrdiff_t(from + count),
                       b.begin() + ptrdiff_t(at)))
            return ptrdiff_t(at);
    return -1;
}

std::vector<int16_t> samples(const std::string& path) {
    const std::vector<char> bytes = wavData(path);
    std::vector<int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

TEST(SeekKeys, MoveTheSongTenSecondsForwardAndBack) {
    std::filesystem::remove_all(root);
    // At 5 s: forward to 15 s; a second later, at 16 s, back to 6 s.
    const std::string keys =
        render("keys", "--start 5 --until 2 --key 0:period --key 1:bracketleft");
    const std::string later = render("later", "--start 15 --until 1");
    const std::string earlier = render("earlier", "--start 6 --until 1");
    const std::vector<int16_t> moved = samples(keys + "/run.wav");
    constexpr size_t second = 44100 * 2, check = second / 4;
    EXPECT_NE(findSamples(moved, second / 2, check, samples(later + "/run.wav"), second / 2), -1)
        << "the sound after the forward seek is not that of a run at 15 s";
    EXPECT_NE(findSamples(moved, 3 * second / 2, check, samples(earlier + "/run.wav"), second / 2),
              -1)
        << "the sound after the seek back is not that of a run at 6 s";
    EXPECT_EQ(findSamples(moved, second / 2, check, samples(earlier + "/run.wav"), second / 2), -1)
        << "the search finds sound anywhere; the test shows nothing";
    std::filesystem::remove_all(root);
}

} // namespace
