#include "tools/songs/instruments.h"

#include <cmath>

namespace {

void setSemitones(Sample& s, double semitones) {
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
    setSemitones(s, 12.0 * std::log2(rate / 8363.0) - (note - 48));
}

Instrument drumInstrument(const char* name, const Wave& w, float rate, int note, uint8_t volume,
                          uint8_t pan) {
    Sample s;
    s.data = pcm8(w);
    if (s.data.size() % 2) s.data.push_back(0);
    s.volume = volume;
    s.panning = pan;
    setPlaybackRate(s, rate, note);
    return singleSample(name, std::move(s));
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
    e.points = {{0, uint16_t(attack > 1 ? 0 : 64)},
                {uint16_t(attack), 64},
                {uint16_t(attack + decay + 1), uint16_t(level)}};
    e.sustain = 2;
    return e;
}
