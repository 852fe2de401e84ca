#include "tools/songs/synth.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float twoPi = 6.28318530718f;
}

uint32_t Random::next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}
float Random::uniform() {
    return float(next() >> 8) / 16777216.0f;
}
float Random::bipolar() {
    return uniform() * 2 - 1;
}
int Random::below(int n) {
    return int(next() % uint32_t(n));
}

Wave additive(int length, int cycles, const Harmonics& harmonics, float phase) {
    Wave w(static_cast<size_t>(length), 0.0f);
    int top = length / (2 * cycles) - 1;
    for (int h = 1; h <= top; ++h) {
        float a = harmonics(h);
        if (a == 0) continue;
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

Wave fmTone(int length, int cycles, int ratio, float index) {
    Wave w(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) {
        float phase = float(cycles) * i / length;
        w[size_t(i)] = std::sin(twoPi * phase + index * std::sin(twoPi * ratio * phase));
    }
    return w;
}

Wave pulseCycle(int period, float duty) {
    Wave w(static_cast<size_t>(period));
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
        phase += hz / rate;
        float body = std::sin(twoPi * phase) * std::exp(-t * 6.9f / p.decay);
        float click = p.click * std::exp(-t * 900) * std::sin(twoPi * 1800 * t);
        w[i] = std::tanh(p.drive * (body + click));
    }
    return w;
}

Wave snareDrum(float rate, const SnareParams& p, uint32_t seed) {
    Random random(seed);
    size_t n = size_t(rate * p.decay * 1.6f);
    Wave w(n);
    float low = 0, previous = 0;
    for (size_t i = 0; i < n; ++i) {
        float t = float(i) / rate;
        float tone = std::sin(twoPi * p.toneHz * t) + 0.5f * std::sin(twoPi * p.toneHz * 1.6f * t);
        float white = random.bipolar();
        low += (white - low) * (1 - p.brightness * 0.8f);
        float noise = white - low * (1 - p.brightness); // tilt towards highs when bright
        float v =
            p.tone * tone * std::exp(-t * 30) + p.noise * noise * std::exp(-t * 6.9f / p.decay);
        w[i] = std::tanh(1.4f * (0.7f * v + 0.3f * previous));
        previous = v;
    }
    return w;
}

Wave hiHat(float rate, float seconds, uint32_t seed) {
    Random random(seed);
    size_t n = size_t(rate * seconds);
    Wave w(n);
    float previous = 0;
    for (size_t i = 0; i < n; ++i) {
        float t = float(i) / rate;
        float white = random.bipolar();
        float high = white - previous; // first difference: a plain high-pass
        previous = white;
        w[i] = high * std::exp(-t * 6.9f / seconds);
    }
    return w;
}

Wave clap(float rate, uint32_t seed) {
    Random random(seed);
    size_t n = size_t(rate * 0.3f);
    Wave w(n);
    float band = 0, previous = 0;
    for (size_t i = 0; i < n; ++i) {
        float t = float(i) / rate;
        float burst =
            t < 0.03f ? std::exp(-std::fmod(t, 0.01f) * 300) : std::exp(-(t - 0.03f) * 18);
        float white = random.bipolar();
        band += (white - band) * 0.5f;
        w[i] = (band - previous) * 2.5f * burst;
        previous = band;
    }
    return w;
}

Wave tom(float rate, float hz, float seconds) {
    KickParams p;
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
            if (pass == 1) v = y;
        }
}

std::vector<int8_t> pcm8(const Wave& w, float level) {
    float peak = 1e-9f;
    for (float v : w)
        peak = std::max(peak, std::fabs(v));
    std::vector<int8_t> out(w.size());
    for (size_t i = 0; i < w.size(); ++i)
        out[i] = int8_t(std::clamp(std::lround(w[i] / peak * 127 * level), -127L, 127L));
    return out;
}
