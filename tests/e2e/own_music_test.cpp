// The user's own modules through the real programs: vantrel-render plays each once and then the
// next (or loops it with --loop) and pauses on Space; bad arguments are reported and left out,
// and with nothing playable the program ends with 2; vantrel --list prints the playlist, shuffled
// with --shuffle; --repeat says what follows a song's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "music/song_level.h"
#include "tests/music/own_modules.h"
#include "tests/support/png_file.h"
#include "tests/support/run_tool.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

ToolRun run(const std::string& program, const std::string& arguments) {
    return runTool(program, words(arguments));
}

// Root mean square of the WAV's 16-bit samples from `from` to `to` seconds (44,100 Hz stereo).
double rms(const std::string& wav, double from, double to) {
    const size_t data = wav.find("data");
    if (data == std::string::npos) return -1;
    const auto* samples = reinterpret_cast<const int16_t*>(wav.data() + data + 8);
    const size_t count = (wav.size() - data - 8) / 2;
    double sum = 0;
    size_t n = 0;
    for (size_t i = size_t(from * 44100) * 2; i < size_t(to * 44100) * 2 && i < count; ++i, ++n)
        sum += double(samples[i]) * samples[i];
    return n ? std::sqrt(sum / double(n)) : -1;
}

class OwnMusic : public ::testing::Test {
  protected:
    TempFolder temp{"own-music"};
    fs::path loud = temp.path / "loud.xm";   // 32 rows at speed 3: 1.92 s
    fs::path quiet = temp.path / "quiet.xm"; // the same a quarter as loud
    void SetUp() override {
        writeModule(loud, beatXm("Loud", 3, 64));
        writeModule(quiet, beatXm("Quiet", 3, 16));
    }
};

TEST_F(OwnMusic, RenderPlaysEachOnceThenTheNextPausesOnSpaceAndLoopsWithLoop) {
    const fs::path wav = temp.path / "a.wav";
    ToolRun once = run(VANTREL_RENDER,
                       "--fps 10 --out " + (temp.path / "shots").string() +
                           " --shot 1 --until 4 --key 2.7:space --key 3.3:space --no-level --wav " +
                           wav.string() + " " + loud.string() + " " + quiet.string());
    ASSERT_EQ(once.exitCode, 0) << once.err;
    EXPECT_TRUE(fs::exists(temp.path / "shots" / "frame-1.000.png"));
    const std::string sound = slurp(wav);
    const double first = rms(sound, 0.2, 1.7), second = rms(sound, 2.2, 2.6);
    EXPECT_GT(first, 500);
    // The loud module ended after one pass and the quiet one followed.
    EXPECT_NEAR(second / first, 0.25, 0.08);
    EXPECT_EQ(rms(sound, 2.8, 3.2), 0.0); // paused
    EXPECT_GT(rms(sound, 3.4, 3.8), second / 2);

    ToolRun looped =
        run(VANTREL_RENDER, "--fps 10 --until 3 --loop --no-level --wav " + wav.string() + " " +
                                loud.string() + " " + quiet.string());
    ASSERT_EQ(looped.exitCode, 0) << looped.err;
    const std::string loopedSound = slurp(wav);
    EXPECT_NEAR(rms(loopedSound, 2.2, 2.6) / rms(loopedSound, 0.2, 1.7), 1.0, 0.1);
}

// Loudness in LUFS of the WAV's stretch from `from` to `to` seconds, by the jukebox's own meter.
SongLevel levelOf(const std::string& wav, double from, double to) {
    const size_t data = wav.find("data");
    const auto* samples = reinterpret_cast<const int16_t*>(wav.data() + data + 8);
    const size_t count = (wav.size() - data - 8) / 2;
    const size_t begin = std::min(count, size_t(from * 44100) * 2);
    const size_t end = std::min(count, size_t(to * 44100) * 2);
    return measureSongLevel(std::vector<int16_t>(samples + begin, samples + end), 44100);
}

// The two modules are 12 dB apart; levelled they play within 2 LU of each other, never at full
// scale, and --no-level leaves them apart.
// Each song lasts 1.92 s. none: the second follows the first, and at its end the show fades out
// and ends; one: the first plays again and again; all: the list wraps to the first.
TEST_F(OwnMusic, RepeatModesAtTheEndOfASong) {
    const fs::path wav = temp.path / "repeat.wav";
    const struct {
        const char* mode;
        double second, third; // loudness of the second and third song's stretch beside the first
    } cases[] = {{"none", 0.25, 0}, {"one", 1.0, 1.0}, {"all", 0.25, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ToolRun render = run(VANTREL_RENDER, "--fps 10 --until 6 --no-level --repeat " +
                                                 std::string(c.mode) + " --wav " + wav.string() +
                                                 " " + loud.string() + " " + quiet.string());
        ASSERT_EQ(render.exitCode, 0) << render.err;
        const std::string sound = slurp(wav);
        const double seconds = double(sound.size() - 44) / (44100 * 4);
        const double first = rms(sound, 0.2, 1.7);
        EXPECT_NEAR(rms(sound, 2.2, 3.6) / first, c.second, 0.08);
        if (c.third > 0) {
            EXPECT_GT(seconds, 5.9);
            EXPECT_NEAR(rms(sound, 4.1, 5.6) / first, c.third, 0.08);
        } else {
            // A fade of half a second after the end at 3.84 s.
            EXPECT_LT(seconds, 4.8) << "the show went on after the last song";
            EXPECT_LT(rms(sound, 3.9, seconds), first / 8);
        }
    }
    ToolRun bad = run(VANTREL_PROGRAM, "--repeat twice " + loud.string());
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("--repeat: \"twice\" is not one of none, all, one"), std::string::npos)
        << bad.err;
}

TEST_F(OwnMusic, SongsPlayLevelledUnlessNoLevel) {
    const fs::path wav = temp.path / "levels.wav";
    double apart[2];
    for (int levelled = 0; levelled < 2; ++levelled) {
        ToolRun render =
            run(VANTREL_RENDER, "--fps 10 --until 3.7 --loop --key 1.9:right " +
                                    std::string(levelled ? "" : "--no-level ") + "--wav " +
                                    wav.string() + " " + loud.string() + " " + quiet.string());
        ASSERT_EQ(render.exitCode, 0) << render.err;
        const std::string sound = slurp(wav);
        const SongLevel first = levelOf(sound, 0.0, 1.8), second = levelOf(sound, 2.0, 3.7);
        apart[levelled] = first.loudness - second.loudness;
        EXPECT_LT(std::max(first.peak, second.peak), 32767.0 / 32768.0);
    }
    EXPECT_NEAR(apart[0], 12.0, 1.0);
    EXPECT_LE(std::fabs(apart[1]), 2.0);
}

// + and - move the volume 2 dB a step between full and 60 dB below, m mutes and unmutes; each
// change shows the level at the top right for a second and a half, and then the picture is the
// show's again. Measured against the same run without keys.
TEST_F(OwnMusic, VolumeKeysStepTwoDecibelsMuteAndShowTheLevel) {
    struct Step {
        double at;       // seconds, when the keys are pressed
        const char* key; // pressed `presses` times in that frame
        int presses;
        double decibels; // the level after them; below -100 silent
    };
    const Step steps[] = {
        {1, "minus", 1, -2},   {2, "minus", 2, -6},
        {3, "plus", 4, 0}, // never above full
        {4, "m", 1, -200},     {5, "m", 1, 0},
        {6, "minus", 31, -60}, // the floor: 31 steps down reach no further
    };
    std::string keys;
    for (const Step& step : steps)
        for (int i = 0; i < step.presses; ++i)
            keys += " --key " + std::to_string(step.at) + ":" + step.key;
    const std::string common =
        " --fps 10 --until 8.5 --shot 1.5 --shot 8 --loop --no-level " + loud.string() + " --wav ";
    ToolRun plain = run(VANTREL_RENDER, "--out " + (temp.path / "plain").string() + common +
                                            (temp.path / "plain.wav").string());
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    ToolRun keyed = run(VANTREL_RENDER, "--out " + (temp.path / "keyed").string() + common +
                                            (temp.path / "keyed.wav").string() + keys);
    ASSERT_EQ(keyed.exitCode, 0) << keyed.err;
    const std::string reference = slurp(temp.path / "plain.wav"),
                      sound = slurp(temp.path / "keyed.wav");
    EXPECT_NEAR(rms(sound, 0.2, 0.9), rms(reference, 0.2, 0.9), 0.5) << "untouched before a key";
    for (const Step& step : steps) {
        SCOPED_TRACE("keys at " + std::to_string(step.at));
        const double heard = rms(sound, step.at + 0.2, step.at + 0.9),
                     full = rms(reference, step.at + 0.2, step.at + 0.9);
        ASSERT_GT(full, 500);
        if (step.decibels < -100)
            EXPECT_EQ(heard, 0.0);
        else
            // 60 dB down the samples are a few 16-bit steps tall, each cut toward zero.
            EXPECT_NEAR(20 * std::log10(heard / full), step.decibels,
                        step.decibels < -50 ? 0.5 : 0.1);
    }

    // The overlay: at 1.5 s only the top right differs from the show, at 8 s (two seconds after
    // the last change) nothing does.
    const PngFile shown = loadPngFile((temp.path / "keyed" / "frame-1.500.png").string());
    const PngFile show = loadPngFile((temp.path / "plain" / "frame-1.500.png").string());
    ASSERT_EQ(shown.rgba.size(), show.rgba.size());
    int inside = 0, outside = 0;
    for (uint32_t y = 0; y < show.height; ++y)
        for (uint32_t x = 0; x < show.width; ++x)
            if (std::memcmp(shown.at(int(x), int(y)), show.at(int(x), int(y)), 3) != 0)
                ++(x > show.width / 2 && y < show.height / 4 ? inside : outside);
    EXPECT_GT(inside, 2000) << "the level is shown";
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(slurp(temp.path / "keyed" / "frame-8.000.png"),
              slurp(temp.path / "plain" / "frame-8.000.png"));
}

TEST_F(OwnMusic, BadArgumentsAreReportedAndLeftOut) {
    const fs::path missing = temp.path / "missing.xm", text = temp.path / "text.xm";
    writeModule(text, Bytes(4000, 't'));
    ToolRun some = run(VANTREL_RENDER, "--until 0.5 " + missing.string() + " " + loud.string());
    EXPECT_EQ(some.exitCode, 0) << some.err;
    EXPECT_NE(some.err.find(missing.string() + ": "), std::string::npos) << some.err;

    const fs::path shots = temp.path / "none";
    ToolRun none = run(VANTREL_RENDER, "--out " + shots.string() + " --shot 0.5 " +
                                           missing.string() + " " + text.string());
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_NE(none.err.find(missing.string() + ": "), std::string::npos) << none.err;
    EXPECT_NE(none.err.find(text.string() + ": "), std::string::npos) << none.err;
    EXPECT_FALSE(fs::exists(shots / "frame-0.500.png"));

    ToolRun program = run(VANTREL_PROGRAM, missing.string());
    EXPECT_EQ(program.exitCode, 2);
}

TEST_F(OwnMusic, ListPrintsThePlaylistTabSeparated) {
    const fs::path missing = temp.path / "missing.xm";
    ToolRun list = run(VANTREL_PROGRAM, "--list " + temp.path.string() + " " + missing.string());
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_EQ(list.out, "0\tLoud\tXM\t4\t0:01\n1\tQuiet\tXM\t4\t0:01\n");
    EXPECT_NE(list.err.find(missing.string() + ": "), std::string::npos) << list.err;

    ToolRun builtIn = run(VANTREL_PROGRAM, "--list");
    EXPECT_EQ(builtIn.exitCode, 0);
    EXPECT_EQ(std::count(builtIn.out.begin(), builtIn.out.end(), '\n'), 10);
    EXPECT_EQ(builtIn.out.rfind("0\tkestryn - skyline drive\t", 0), 0u) << builtIn.out;

    // Shuffled: the same lines, each once, in an order of the run's own.
    std::vector<std::string> orders;
    for (int i = 0; i < 4; ++i) {
        ToolRun shuffled = run(VANTREL_PROGRAM, "--list --shuffle");
        EXPECT_EQ(shuffled.exitCode, 0);
        std::vector<std::string> lines, inOrder;
        std::stringstream a(shuffled.out), b(builtIn.out);
        for (std::string line; std::getline(a, line);)
            lines.push_back(line);
        for (std::string line; std::getline(b, line);)
            inOrder.push_back(line);
        orders.push_back(shuffled.out);
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(lines, inOrder) << shuffled.out;
    }
    EXPECT_GT(std::set<std::string>(orders.begin(), orders.end()).size(), 1u)
        << "four runs shuffled alike";
}

} // namespace
