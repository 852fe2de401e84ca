/*
 * Renders drum hits and looping tones into float buffers, which pcm8 scales by their peak and
 * rounds to signed bytes. The tonal functions fit whole numbers of periods into the buffer, so the
 * frame after the last would equal the first. The drums instead run sample by sample, carrying
 * phase or filter state forward under a decaying envelope. Voices and layers are summed without
 * scaling, so levels can pass 1 until pcm8. Noise and random phases come from a generator seeded
 * anew in each call, so equal arguments give equal waves.
 */
#include "tools/songs/synth.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float twoPi = 6.28318530718f;
}

// A state of 0 would stay 0 for ever under these shifts, which is why the constructor replaces a
// zero seed.
uint32_t Random::next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}
float Random::uniform() {
    // The top 24 bits fit a float exactly, so the result can't round up to 1.
    return float(next() >> 8) / 16777216.0f;
}
float Random::bipolar() {
    return uniform() * 2 - 1;
}
int Random::below(int n) {
    // n must be at least 1, as a remainder by 0 is undefined.
    return int(next() % uint32_t(n));
}

Wave additive(int length, int cycles, const Harmonics& harmonics, float phase) {
    Wave w(static_cast<size_t>(length), 0.0f);
    // With length 256 and cycles 4, top is 31, and 31 * 4 = 124 periods stay under the limit of
    // 128. A period shorter than 4 samples leaves no harmonics, so the wave is silent.
    int top = length / (2 * cycles) - 1;
    for (int h = 1; h <= top; ++h) {
        float a = harmonics(h);
        if (a == 0) continue;
        // The phase is multiplied by h too, so it shifts the whole wave in time and keeps its
        // shape.
        for (int i = 0; i < length; ++i)
            w[size_t(i)] += a * std::sin(twoPi * (float(h * cycles) * i / length + h * phase));
    }
    return w;
}

Wave ensemble(int length, const std::vector<int>& cyclesPerVoice, const Harmonics& harmonics,
              uint32_t seed) {
    Random random(seed);
    Wave w(static_cast<size_t>(length), 0.0f);
    for (int cycles : cyclesPerVoice) {
        Wave voice = additive(length, cycles, harmonics, random.uniform());
        for (size_t i = 0; i < w.size(); ++i)
            w[i] += voice[i];
    }
    return w;
}

Wave breathe(const Wave& cycle, int cycles, int voices, uint32_t seed, float brightness,
             int outPeriod) {
    int period = int(cycle.size());
    if (outPeriod <= 0) outPeriod = period;
    // Entry 0 is never filled or read, which is how the constant part of the cycle drops out.
    std::vector<float> amplitude(size_t(period / 2)), phase(size_t(period / 2));
    for (int h = 1; h < period / 2; ++h) {
        float re = 0, im = 0;
        for (int i = 0; i < period; ++i) {
            re += cycle[size_t(i)] * std::cos(twoPi * h * i / period);
            im += cycle[size_t(i)] * std::sin(twoPi * h * i / period);
        }
        // The sums aren't divided by the period, so amplitudes grow with it. Brightness 0.5 scales
        // harmonic 4 by 4^-0.5 = 0.5.
        amplitude[size_t(h)] = std::sqrt(re * re + im * im) * std::pow(float(h), brightness - 1);
        // re goes first because the voices are rebuilt from sines: the cosine part is the sine of
        // the phase. The result is in turns, not radians.
        phase[size_t(h)] = std::atan2(re, im) / twoPi;
    }
    Random random(seed);
    int length = outPeriod * cycles;
    Wave w(size_t(length), 0.0f);
    for (int v = 0; v < voices; ++v) {
        // With 8 cycles and 3 voices this gives 7, 8 and 9 periods. cycles must exceed voices / 2,
        // or the first voice has no periods left.
        int voiceCycles = cycles + v - voices / 2;
        float offset = v ? random.uniform() : 0;
        for (int h = 1; h < std::min(period, outPeriod) / 2; ++h) {
            float a = amplitude[size_t(h)];
            if (a < 1e-4f) continue;
            // Periods per frame. The product with i is kept in double and wrapped to one turn
            // before it becomes a float, so late frames don't lose phase precision.
            double step = double(h) * voiceCycles / length;
            for (int i = 0; i < length; ++i)
                w[size_t(i)] +=
                    a * std::sin(twoPi *
                                 float(std::fmod(step * i + h * offset + phase[size_t(h)], 1.0)));
        }
    }
    return w;
}

Wave pulseWidthWave(int period, int cycles, int lfoCycles, float depth, int voices, uint32_t seed) {
    Random random(seed);
    int length = period * cycles;
    Wave w(size_t(length), 0.0f);
    for (int v = 0; v < voices; ++v) {
        int voiceCycles = cycles + v - voices / 2;
        float offset = random.uniform();
        for (int i = 0; i < length; ++i) {
            double t = double(i) / length;
            // The offset also shifts the swing, so the voices reach their widest points at
            // different times. lfoCycles is whole, so the width closes the loop as well.
            double width = 0.5 + depth * std::sin(twoPi * (lfoCycles * t + offset));
            double x = voiceCycles * t + offset;
            // A pulse is a saw minus the same saw shifted by the width.
            float sum = 0;
            for (int h = 1; h < period / 2; ++h)
                sum += float((std::sin(twoPi * std::fmod(h * x, 1.0)) -
                              std::sin(twoPi * std::fmod(h * (x + width), 1.0))) /
                             h);
            w[size_t(i)] += sum;
        }
    }
    return w;
}

Wave sweptSaw(int period, int cycles, float fromHarmonic, float toHarmonic, float resonance,
              float sub) {
    int length = period * cycles;
    Wave saw = additive(length, cycles, sawHarmonics(1));
    // cycles must be even for a true octave, as 7 / 2 would give 3 periods, and at least 2, as
    // additive divides by it.
    Wave low = additive(length, cycles / 2, [](int h) { return h == 1 ? 1.0f : 0.0f; });
    Wave w(static_cast<size_t>(length));
    // A state-variable filter; its damping sets the resonance.
    float lp = 0, bp = 0, damping = 2 - 1.9f * resonance;
    for (int pass = 0; pass < 2; ++pass) // the second pass starts from the settled loop
        for (int i = 0; i < length; ++i) {
            float t = float(i) / length;
            // The first pass holds the final cutoff, the one the loop's end will have. In the
            // second, exp(-14t) is about 0.0009 halfway: a sweep from 20 to 2 is then at 2.016.
            float harmonic = pass == 0
                                 ? toHarmonic
                                 : toHarmonic + (fromHarmonic - toHarmonic) * std::exp(-t * 14.0f);
            float f = std::min(1.2f, 2 * std::sin(3.14159265f * harmonic / period));
            for (int k = 0; k < 2; ++k) { // two steps a frame keep it stable
                // Damping runs from 2 at resonance 0 to 0.1 at resonance 1. It must stay above 0
                // for the ringing to die away.
                float hp = saw[size_t(i)] - lp - damping * bp;
                bp += f * 0.5f * hp;
                lp += f * 0.5f * bp;
            }
            if (pass == 1) w[size_t(i)] = lp + sub * low[size_t(i)];
        }
    return w;
}

Wave fmTone(int length, int cycles, int ratio, float index) {
    Wave w(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) {
        float phase = float(cycles) * i / length;
        // The whole ratio makes the modulator finish its periods together with the carrier. An
        // index of 0 leaves a plain sine.
        w[size_t(i)] = std::sin(twoPi * phase + index * std::sin(twoPi * ratio * phase));
    }
    return w;
}

Wave pulseCycle(int period, float duty) {
    Wave w(static_cast<size_t>(period));
    // At least one sample is high, so a tiny duty still gives a pulse: period 8 at duty 0.01
    // rounds to 0 and is raised to 1.
    int high = std::max(1, int(std::lround(period * duty)));
    for (int i = 0; i < period; ++i)
        w[size_t(i)] = i < high ? 1.0f : -1.0f;
    return w;
}

Wave triangleCycle(int period) {
    Wave w(static_cast<size_t>(period));
    for (int i = 0; i < period; ++i) {
        float x = float(i) / period;
        w[size_t(i)] = x < 0.5f ? 4 * x - 1 : 3 - 4 * x;
    }
    return w;
}

Harmonics sawHarmonics(float brightness) {
    // Brightness 1 gives 1/h, 0 gives the duller 1/h², and 2 makes the harmonics equal.
    return [brightness](int h) { return std::pow(1.0f / h, 2.0f - brightness); };
}
Harmonics squareHarmonics(float brightness) {
    return [brightness](int h) { return h % 2 ? std::pow(1.0f / h, 2.0f - brightness) : 0.0f; };
}
Harmonics organHarmonics() {
    return [](int h) {
        switch (h) {
        case 1:
            return 1.0f;
        case 2:
            return 0.7f;
        case 3:
            return 0.5f;
        case 4:
            return 0.35f;
        case 6:
            return 0.2f;
        case 8:
            return 0.25f;
        default:
            return 0.0f;
        }
    };
}

Wave kickDrum(float rate, const KickParams& p) {
    size_t n = size_t(rate * p.decay);
    Wave w(n);
    float phase = 0;
    for (size_t i = 0; i < n; ++i) {
        float t = float(i) / rate;
        float hz = p.endHz + (p.startHz - p.endHz) * std::exp(-t / p.sweep);
        // Phase is summed step by step because the pitch changes; hz * t would bend the glide.
        phase += hz / rate;
        // exp(-6.9) is about 0.001, or -60 dB, reached just where the buffer ends.
        float body = std::sin(twoPi * phase) * std::exp(-t * 6.9f / p.decay);
        float click = p.click * std::exp(-t * 900) * std::sin(twoPi * 1800 * t);
        w[i] = std::tanh(p.drive * (body + click));
    }
    // The drive's upper harmonics above 3 kHz rolled off: a thump and a knock, no hiss.
    lowPass(w, 1 - std::exp(-twoPi * 3000 / rate));
    return w;
}

Wave snareDrum(float rate, const SnareParams& p, uint32_t seed) {
    Random random(seed);
    // The noise is at -60 dB after p.decay; the extra 0.6 lets it fade to about -96 dB before the
    // cut.
    size_t n = size_t(rate * p.decay * 1.6f);
    Wave w(n);
    float low = 0, previous = 0, soft = 0, softer = 0;
    // The rattle stops short of the top octaves: a snare's wires, not hiss.
    float corner = 1 - std::exp(-twoPi * std::min(4000.0f, 0.3f * rate) / rate);
    for (size_t i = 0; i < n; ++i) {
        float t = float(i) / rate;
        float tone = std::sin(twoPi * p.toneHz * t) + 0.5f * std::sin(twoPi * p.toneHz * 1.6f * t);
        float white = random.bipolar();
        low += (white - low) * (1 - p.brightness * 0.8f);
        soft +=
            (white - low * (1 - p.brightness) - soft) * corner; // tilt towards highs when bright
        softer += (soft - softer) * corner;
        float noise = 1.5f * softer;
        float v =
            p.tone * tone * std::exp(-t * 30) + p.noise * noise * std::exp(-t * 6.9f / p.decay);
        // previous holds the unmixed v, so this is a two-sample average without feedback, which
        // softens the top.
        w[i] = std::tanh(1.4f * (0.7f * v + 0.3f * previous));
        previous = v;
    }
    return w;
}

// The envelope's exponent grows as the 1.5th power of time: a quarter of the way in, the level is
// 0.42, where a plain decay would be at 0.18.
Wave hiHat(float rate, float seconds, uint32_t seed) {
    Random random(seed);
    size_t n = size_t(rate * seconds);
    Wave w(n);
    // Noise through a band-pass (a two-pole resonator) in the upper middle: metal, heard, with
    // little fizz above it.
    float w0 = twoPi * std::min(3000.0f, 0.25f * rate) / rate, alpha = std::sin(w0) / (2 * 1.2f);
    float b0 = alpha / (1 + alpha), a1 = -2 * std::cos(w0) / (1 + alpha),
          a2 = (1 - alpha) / (1 + alpha);
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t i = 0; i < n; ++i) {
        float t = float(i) / rate;
        float x = random.bipolar();
        float y = b0 * (x - x2) - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        // A clip and a decay that holds a moment before it falls: the hits carry their weight
        // without the noise's spikes.
        w[i] = std::tanh(2.5f * y) * std::exp(-6.9f * (t / seconds) * std::sqrt(t / seconds));
    }
    return w;
}

Wave clap(float rate, uint32_t seed) {
    Random random(seed);
    size_t n = size_t(rate * 0.3f);
    Wave w(n);
    // Noise through a band-pass around 1.3 kHz: the hands' body, not hiss.
    float low = 0, band = 0, f = 2 * std::sin(3.14159265f * std::min(1300.0f / rate, 0.2f));
    for (size_t i = 0; i < n; ++i) {
        float t = float(i) / rate;
        // Three strikes 10 ms apart, each falling to about 0.05, then a slower tail that starts at
        // full level at 30 ms.
        float burst =
            t < 0.03f ? std::exp(-std::fmod(t, 0.01f) * 300) : std::exp(-(t - 0.03f) * 18);
        float white = random.bipolar();
        float high = white - low - 0.9f * band;
        // band is updated before low reads it; the filter's stability relies on this order.
        band += f * high;
        low += f * band;
        w[i] = band * burst;
    }
    return w;
}

Wave tom(float rate, float hz, float seconds) {
    KickParams p;
    // The pitch drops to hz from 1.6 times above: a 100 Hz tom starts at 160 Hz.
    p.startHz = hz * 1.6f;
    p.endHz = hz;
    p.sweep = 0.05f;
    p.decay = seconds;
    p.click = 0.2f;
    p.drive = 1.2f;
    return kickDrum(rate, p);
}

void decay(Wave& w, float rate, float seconds) {
    for (size_t i = 0; i < w.size(); ++i)
        w[i] *= std::exp(-6.9f * float(i) / rate / seconds);
}

void lowPass(Wave& w, float amount) {
    float y = 0;
    for (int pass = 0; pass < 2; ++pass) // twice over, so a looped wave starts settled
        for (float& v : w) {
            y += (v - y) * amount;
            // Only the second pass writes, so both read the same input and the wave is filtered
            // once.
            if (pass == 1) v = y;
        }
}

std::vector<int8_t> pcm8(const Wave& w, float level) {
    // The tiny floor keeps silence from dividing by 0; it comes out as zeros.
    float peak = 1e-9f;
    for (float v : w)
        peak = std::max(peak, std::fabs(v));
    std::vector<int8_t> out(w.size());
    // At level 0.5 the peak becomes 63.5 and rounds to 64. A level above 1 clips at 127, and -128
    // is never produced.
    for (size_t i = 0; i < w.size(); ++i)
        out[i] = int8_t(std::clamp(std::lround(w[i] / peak * 127 * level), -127L, 127L));
    return out;
}
