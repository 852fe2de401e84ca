// Sample synthesis for the songs: drums rendered at a chosen rate, and tonal waves made of whole
// periods so that any stretch of them loops without a click. All of it is deterministic.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

using Wave = std::vector<float>;

// Small deterministic generator (xorshift32) for noise and humanising.
struct Random {
    uint32_t state;
    explicit Random(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    uint32_t next();
    float uniform();  // [0, 1)
    float bipolar();  // [-1, 1)
    int below(int n); // 0..n-1
};

// Harmonic amplitude by harmonic number (1 = fundamental).
using Harmonics = std::function<float(int)>;

// `length` samples holding `cycles` periods of a band-limited tone, harmonics up to the Nyquist
// limit of its period.
Wave additive(int length, int cycles, const Harmonics& harmonics, float phase = 0);
// Voices of the same timbre with slightly different whole numbers of periods in one loop: a
// chorus that still loops seamlessly.
Wave ensemble(int length, const std::vector<int>& cyclesPerVoice, const Harmonics& harmonics,
              uint32_t seed);
// Two-operator FM with a whole-number ratio, `cycles` periods in `length` samples.
Wave fmTone(int length, int cycles, int ratio, float index);
// A single period re-made as `voices` slightly detuned copies (whole numbers of periods around
// `cycles`) over cycles x outPeriod frames (0: the period's own length): the same timbre,
// band-limited, without DC, breathing. `brightness` < 1 rolls the upper harmonics off.
Wave breathe(const Wave& cycle, int cycles, int voices, uint32_t seed, float brightness = 1,
             int outPeriod = 0);
// A band-limited pulse whose width swings `lfoCycles` times over the wave (width 0.5 +/- depth),
// `voices` detuned copies.
Wave pulseWidthWave(int period, int cycles, int lfoCycles, float depth, int voices, uint32_t seed);
// A band-limited saw (and a sine an octave below at `sub`) through a resonant low-pass whose
// cutoff falls from `fromHarmonic` to `toHarmonic` of the fundamental over the first half; the
// second half has settled and loops.
Wave sweptSaw(int period, int cycles, float fromHarmonic, float toHarmonic, float resonance,
              float sub);
// Naive (aliased on purpose) chip waves of one period.
Wave pulseCycle(int period, float duty);
Wave triangleCycle(int period);

Harmonics sawHarmonics(float brightness = 1);
Harmonics squareHarmonics(float brightness = 1);
Harmonics organHarmonics(); // drawbar-like sine stack

struct KickParams {
    float startHz = 160, endHz = 45, sweep = 0.03f, decay = 0.35f, click = 0.5f, drive = 1.5f;
};
struct SnareParams {
    float toneHz = 190, tone = 0.5f, noise = 0.8f, decay = 0.18f, brightness = 0.6f;
};
Wave kickDrum(float rate, const KickParams& p);
Wave snareDrum(float rate, const SnareParams& p, uint32_t seed);
Wave hiHat(float rate, float decay, uint32_t seed);
Wave clap(float rate, uint32_t seed);
Wave tom(float rate, float hz, float decay);

// Multiplies by an exponential decay to reach -60 dB after `seconds`.
void decay(Wave& w, float rate, float seconds);
// One-pole low-pass; 0 < amount <= 1 (1 = unfiltered).
void lowPass(Wave& w, float amount);
// Peak-normalised 8-bit PCM at `level` of full scale.
std::vector<int8_t> pcm8(const Wave& w, float level = 1);
