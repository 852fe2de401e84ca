/*
 * Filters interleaved stereo through two stages per channel, sums the squared result into 100 ms
 * steps, joins these into overlapping blocks and averages the blocks that pass two gates. The gain
 * is worked out afterwards from that loudness and the unfiltered peak.
 */
#include "music/song_level.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double absoluteGate = -70.0; // LUFS
constexpr double relativeGate = -10.0; // LU below the blocks above the absolute gate

// Coefficients come already divided by a0. The last two inputs and outputs stay here between
// samples, so each channel needs its own pair of filters.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double step(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The two stages of the K-weighting at any rate: a shelf lifting the highs by 4 dB, as the head
// does, and a high-pass below 38 Hz (BS.1770's filters, from their analogue prototypes).
void kWeighting(uint32_t frequency, Biquad& shelf, Biquad& highPass) {
    const double pi = 3.14159265358979323846;
    {
        const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
        const double k = std::tan(pi * f0 / frequency);
        const double vh = std::pow(10.0, gainDb / 20.0), vb = std::pow(vh, 0.4996667741545416);
        const double a0 = 1.0 + k / q + k * k;
        shelf = {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0,
                 (vh - vb * k / q + k * k) / a0, 2.0 * (k * k - 1.0) / a0,
                 (1.0 - k / q + k * k) / a0};
    }
    {
        const double f0 = 38.13547087602444, q = 0.5003270373238773;
        const double k = std::tan(pi * f0 / frequency);
        const double a0 = 1.0 + k / q + k * k;
        highPass = {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    }
}

// The floor keeps log10 finite: a mean square of 0 gives about -200.7.
double loudnessOf(double meanSquare) {
    return -0.691 + 10.0 * std::log10(std::max(meanSquare, 1e-20));
}

} // namespace

SongLevel measureSongLevel(const std::vector<int16_t>& stereo, uint32_t frequency) {
    const size_t frames = stereo.size() / 2;
    Biquad shelf[2], highPass[2];
    for (int c = 0; c < 2; ++c)
        kWeighting(frequency, shelf[c], highPass[c]);
    // Squares of the weighted signal summed over both channels, per 100 ms step.
    const size_t stepFrames = frequency / 10;
    // Whole steps only: at 44100 Hz a step is 4410 frames and a shorter tail is dropped. The
    // frequency must be at least 10, or stepFrames is 0.
    std::vector<double> steps(frames / stepFrames, 0.0);
    // Starts below the gate, so silence or a song under 400 ms gets a gain of 1 from levelGain.
    SongLevel level{absoluteGate - 1.0, 0.0};
    for (size_t i = 0; i < steps.size() * stepFrames; ++i) {
        for (int c = 0; c < 2; ++c) {
            const double x = stereo[2 * i + size_t(c)] / 32768.0;
            level.peak = std::max(level.peak, std::fabs(x));
            const double y = highPass[c].step(shelf[c].step(x));
            steps[i / stepFrames] += y * y;
        }
    }
    // Blocks of 400 ms overlapping by three quarters, gated twice.
    std::vector<double> blocks;
    // Adding to s instead of subtracting from size() keeps the unsigned bound right with fewer
    // than four steps.
    for (size_t s = 0; s + 4 <= steps.size(); ++s)
        blocks.push_back((steps[s] + steps[s + 1] + steps[s + 2] + steps[s + 3]) /
                         double(4 * stepFrames));
    auto gatedMean = [&blocks](double gate) {
        double sum = 0;
        size_t n = 0;
        for (double z : blocks)
            if (loudnessOf(z) > gate) {
                sum += z;
                ++n;
            }
        return n > 0 ? sum / double(n) : 0.0;
    };
    const double aboveAbsolute = gatedMean(absoluteGate);
    if (aboveAbsolute <= 0) return level;
    // A first mean of -20 LUFS puts this gate at -30. The loudest block is never below the mean,
    // so at least one passes.
    level.loudness = loudnessOf(gatedMean(loudnessOf(aboveAbsolute) + relativeGate));
    return level;
}

float levelGain(const SongLevel& level) {
    if (level.loudness <= absoluteGate || level.peak <= 0) return 1.0f;
    const double gain = std::pow(10.0, (levelTarget - level.loudness) / 20.0);
    // At -26 LUFS the gain would be about 2.0, but a peak of 0.6 holds it to 0.97 / 0.6, about
    // 1.62.
    return float(std::min(gain, levelHeadroom / level.peak));
}
