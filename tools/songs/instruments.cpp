/*
 * Converts floating-point waves into 8-bit instruments and works out the pitch fields and
 * envelopes they need. Both ways of setting a pitch end in a distance in semitones, which is split
 * into a relative note and a finetune. An enveloped drum first has its decay measured, then its
 * wave divided by that same curve, so both steps must be given one rate and one tempo. The pluck
 * and hold shapes are bare lists of points that a caller attaches to an instrument.
 */
#include "tools/songs/instruments.h"

#include <algorithm>
#include <cmath>

namespace {

void setSemitones(Sample& s, double semitones) {
    // Rounding to the nearest semitone leaves a remainder of at most half a semitone, so the
    // finetune stays within -64..64 and fits its byte.
    int whole = int(std::floor(semitones + 0.5));
    s.relativeNote = int8_t(whole);
    s.finetune = int8_t(std::lround((semitones - whole) * 128));
}

Instrument singleSample(const char* name, Sample s) {
    Instrument ins;
    ins.name = name;
    s.name = name;
    ins.samples.push_back(std::move(s));
    return ins;
}

} // namespace

void setPlaybackRate(Sample& s, float rate, int note) {
    // 11025 Hz at note 54 gives 4.78 - 6 = -1.22 semitones: relative note -1, finetune -28.
    setSemitones(s, 12.0 * std::log2(rate / 8363.0) - (note - 48));
}

Instrument drumInstrument(const char* name, const Wave& w, float rate, int note, uint8_t volume,
                          uint8_t pan) {
    Sample s;
    s.data = pcm8(w);
    // The four-channel writer counts sample lengths in pairs of bytes and rejects odd ones.
    if (s.data.size() % 2) s.data.push_back(0);
    s.volume = volume;
    s.panning = pan;
    setPlaybackRate(s, rate, note);
    return singleSample(name, std::move(s));
}

Envelope decayEnvelope(const std::vector<Wave>& waves, float rate, int tempo) {
    double tickFrames = rate * 2.5 / tempo;
    size_t longest = 0;
    for (const Wave& w : waves)
        longest = std::max(longest, w.size());
    int ticks = std::max(1, int(std::ceil(double(longest) / tickFrames)));
    std::vector<float> peak(size_t(ticks) + 1, 0.0f);
    float loudest = 1e-9f;
    for (const Wave& w : waves)
        for (size_t i = 0; i < w.size(); ++i) {
            float& p = peak[size_t(double(i) / tickFrames)];
            p = std::max(p, std::fabs(w[i]));
            loudest = std::max(loudest, p);
        }
    // Points close together where the sound falls fast, further apart later; at most 12. Each
    // holds the loudest tick up to the next point, so the envelope stays above the sound.
    std::vector<int> at;
    for (int t : {0, 1, 2, 3, 4, 6, 8, 11, 15, 20, 27})
        if (t < ticks) at.push_back(t);
    // The closing point makes twelve at the most, and the ticks rise strictly, so the slope in
    // withoutEnvelope has a width to divide by.
    at.push_back(ticks);
    auto loudestOf = [&](int from, int to) {
        float p = 0;
        for (int t = from; t <= std::min(to, ticks - 1); ++t)
            p = std::max(p, peak[size_t(t)]);
        // Rounding up keeps a point from falling under its peak, and the floor of 1 keeps
        // withoutEnvelope from dividing by zero. The closing point covers no ticks and gets that
        // 1.
        return uint16_t(std::clamp(int(std::ceil(64 * p / loudest)), 1, 64));
    };
    Envelope e;
    for (size_t j = 0; j < at.size(); ++j)
        e.points.push_back(
            {uint16_t(at[j]), loudestOf(at[j], j + 1 < at.size() ? at[j + 1] : at[j])});
    return e;
}

Wave withoutEnvelope(const Wave& w, const Envelope& e, float rate, int tempo) {
    double tickFrames = rate * 2.5 / tempo;
    // The level the player applies through tick k: the envelope read at k, held for the tick.
    auto level = [&e](int k) {
        for (size_t j = 1; j < e.points.size(); ++j)
            if (k <= e.points[j].tick) {
                // Between points (4, 40) and (6, 20), tick 5 reads 30/64.
                const EnvelopePoint &a = e.points[j - 1], &b = e.points[j];
                return (a.value +
                        (b.value - a.value) * float(k - a.tick) / float(b.tick - a.tick)) /
                       64.0f;
            }
        return e.points.back().value / 64.0f;
    };
    Wave divided(w.size());
    for (size_t i = 0; i < w.size(); ++i)
        divided[i] = w[i] / level(int(double(i) / tickFrames));
    return divided;
}

Instrument envelopedDrum(const char* name, const Wave& w, float rate, int note, uint8_t volume,
                         uint8_t pan, int tempo) {
    Envelope e = decayEnvelope({w}, rate, tempo);
    Instrument ins =
        drumInstrument(name, withoutEnvelope(w, e, rate, tempo), rate, note, volume, pan);
    ins.volumeEnvelope = std::move(e);
    return ins;
}

Instrument toneInstrument(const char* name, const Wave& w, double period, int transpose,
                          uint8_t volume, uint8_t pan, int loopStart) {
    Sample s;
    s.data = pcm8(w);
    s.volume = volume;
    s.panning = pan;
    if (loopStart >= 0) {
        s.loop = LoopType::forward;
        s.loopStart = uint32_t(loopStart);
        s.loopLength = uint32_t(s.data.size()) - s.loopStart;
    }
    // Period 32 at C-4 (8363 Hz) is the reference: 261.3 Hz, middle C.
    setSemitones(s, 12.0 * std::log2(period / 32.0) + transpose);
    return singleSample(name, std::move(s));
}

Envelope pluckEnvelope(int ticks) {
    Envelope e;
    e.points = {{0, 64},
                {uint16_t(ticks / 6 + 1), 44},
                {uint16_t(ticks / 2 + 2), 16},
                {uint16_t(ticks + 3), 0}};
    return e;
}

Envelope holdEnvelope(int attack, int decay, int level) {
    Envelope e;
    // An attack of 1 starts at full volume; a longer one rises from silence. The extra tick in the
    // third point keeps it after the second even with no decay.
    e.points = {{0, uint16_t(attack > 1 ? 0 : 64)},
                {uint16_t(attack), 64},
                {uint16_t(attack + decay + 1), uint16_t(level)}};
    e.sustain = 2;
    return e;
}
