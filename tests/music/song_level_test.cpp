// The loudness meter against the levels the broadcast standard gives for plain tones, and the
// gain it leads to.
#include <gtest/gtest.h>

#include <cmath>

#include "music/song_level.h"

namespace {

// Ten seconds of a 997 Hz tone, its peaks at `left` and `right` of full scale.
std::vector<int16_t> tone(double left, double right) {
    std::vector<int16_t> stereo;
    for (int i = 0; i < 441000; ++i) {
        const double s = std::sin(2 * 3.14159265358979323846 * 997.0 * i / 44100.0);
        stereo.push_back(int16_t(std::lround(32767 * left * s)));
        stereo.push_back(int16_t(std::lround(32767 * right * s)));
    }
    return stereo;
}

TEST(SongLevel, ToneLoudnessAsTheStandardGivesIt) {
    const struct {
        double left, right, loudness; // LUFS
    } cases[] = {
        {1.0, 1.0, 0.0},     // a full-scale tone in both channels
        {0.1, 0.1, -20.0},   // 20 dB lower
        {1.0, 0.0, -3.01},   // in one channel only
        {0.01, 0.01, -40.0}, //
    };
    for (const auto& c : cases) {
        const SongLevel level = measureSongLevel(tone(c.left, c.right), 44100);
        EXPECT_NEAR(level.loudness, c.loudness, 0.1) << c.left << " / " << c.right;
        EXPECT_NEAR(level.peak, std::max(c.left, c.right), 0.001);
    }
    EXPECT_LE(measureSongLevel(std::vector<int16_t>(88200, 0), 44100).loudness, -70.0);
}

TEST(SongLevel, GainBringsSongsToTheTargetWithoutClipping) {
    const struct {
        SongLevel level;
        double gain;
    } cases[] = {
        {{levelTarget + 12, 0.9}, std::pow(10.0, -12 / 20.0)}, // a loud song is lowered
        {{levelTarget - 6, 0.2}, std::pow(10.0, 6 / 20.0)},    // a quiet one lifted
        {{levelTarget - 6, 0.8}, levelHeadroom / 0.8},         // but never past its peak
        {{-80, 0.0}, 1.0},                                     // silence is left alone
    };
    for (const auto& c : cases)
        EXPECT_NEAR(levelGain(c.level), c.gain, 1e-4) << c.level.loudness;
}

} // namespace
