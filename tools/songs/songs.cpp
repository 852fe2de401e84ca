// The ten pieces: one table of plans for the arranger, side by side, and each row's own synthesised
// instruments, numbered so that the drums the visuals watch sit where music/song_rows.h puts them.
#include "tools/songs/songs.h"

#include "music/song_rows.h"
#include "tools/songs/compose.h"
#include "tools/songs/instruments.h"
#include "tools/songs/synth.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// The plans copy these vectors while they are constructed, and the objects of one source file are
// constructed from top to bottom, so the scales have to stay above the table. Each has seven
// steps: in minor, degree 5 lies 8 semitones above the root and degree 7 is the root an octave up.
const std::vector<int> minor = {0, 2, 3, 5, 7, 8, 10};
const std::vector<int> major = {0, 2, 4, 5, 7, 9, 11};
// Minor with its sixth a semitone higher, 9 for 8. That makes the triad on degree 3 (5, 9, 12) a
// major one, the chord the funk plan keeps returning to.
const std::vector<int> dorian = {0, 2, 3, 5, 7, 9, 10};
// Major with its fourth a semitone higher, 6 for 5, so that the triad on degree 1 (2, 6, 9) is
// major too.
const std::vector<int> lydian = {0, 2, 4, 6, 7, 9, 11};
// Minor with its second a semitone lower: degree 1, where the acid plan's cadence turns, is one
// semitone above the root.
const std::vector<int> phrygian = {0, 1, 3, 5, 7, 8, 10};

// Replaces whatever volume envelope the instrument had. The fadeout counts after key-off, and a
// larger one dies away sooner: the values in use run from 0x180 for the pads to 0x1000 for the
// basses.
Instrument withEnvelope(Instrument ins, Envelope e, uint16_t fadeout) {
    ins.volumeEnvelope = std::move(e);
    ins.fadeout = fadeout;
    return ins;
}

// Sets the instrument's own vibrato, which the player applies without any effect in the pattern.
// The sweep is the same for all who use it; only depth and rate differ.
Instrument withVibrato(Instrument ins, uint8_t depth, uint8_t rate) {
    ins.vibratoDepth = depth;
    ins.vibratoRate = rate;
    ins.vibratoSweep = 40;
    return ins;
}

// A looped tone of `cycles` periods of `period` frames, in one voice or a chorus of three.
Wave chorusWave(int period, int cycles, const Harmonics& h, bool chorus, uint32_t seed) {
    // A whole number of periods, so the end meets the start when the wave loops. The chorus voices
    // make one cycle less and one more in the same length, so they close as well. At 384 cycles
    // the detuning is 1/384, about 4.5 cents either way; fewer cycles detune more, and 256 give
    // 6.8 cents. The seed matters to the chorus alone.
    int length = period * cycles;
    if (!chorus) return additive(length, cycles, h);
    return ensemble(length, {cycles - 1, cycles, cycles + 1}, h, seed);
}

// Harmonics rolled off above about `corner`.
Harmonics softHarmonics(const Harmonics& h, float corner) {
    // The wrapped function is captured by value, because callers pass temporaries that are gone by
    // the time the result is called. With a corner of 5 the first harmonic keeps 82% of its level,
    // the fifth 37% and the tenth 14%.
    return [h, corner](int k) { return h(k) * std::exp(-float(k) / corner); };
}

// `attack` serves twice, as the rise and as the fall to the held level: 30 reaches 64 at tick 30
// and settles on 48 at tick 61. These are ticks, so a faster tempo shortens the swell. The fadeout
// is the smallest in use here, which lets a chord ring into the next one.
Instrument pad(const char* name, int period, int cycles, const Harmonics& h, int transpose,
               uint8_t pan, int attack, uint32_t seed) {
    // Pads sit behind the rest: their upper harmonics roll off.
    Wave w = chorusWave(period, cycles, softHarmonics(h, 5), true, seed);
    return withVibrato(withEnvelope(toneInstrument(name, w, period, transpose, 64, pan),
                                    holdEnvelope(attack, attack, 48), 0x180),
                       3, 6);
}

// The chip's pulses with their top rounded off: the octave arpeggios go high.
Wave softened(Wave w, float amount = 0.4f) {
    // The wave is a copy of the caller's and is filtered in place, so a temporary can be passed
    // straight in and handed back.
    lowPass(w, amount);
    return w;
}

// The FNV-1a hash of the name. The same name gives the same seed on every run, so the song files
// can be rebuilt unchanged; in return, renaming an instrument also changes how its voices are
// detuned.
uint32_t seedOf(const char* name) {
    uint32_t h = 2166136261u;
    for (const char* c = name; *c; ++c)
        h = (h ^ uint8_t(*c)) * 16777619u;
    return h;
}

// The period, in frames, a single cycle is re-made at: 32 frames keep 15 harmonics, all these
// tones need, and at half the rate of 64 a loop of the same bytes lasts twice as long.
int tonePeriod(const Wave& cycle) {
    // A cycle of 64 or 128 frames becomes a period of 32, and a shorter one than 32 keeps its
    // length. Whoever builds an instrument from longTone must pass this same figure to
    // toneInstrument, or the pitch is set for a period that the wave does not have.
    return std::min(int(cycle.size()), 32);
}

// About 4,096 frames of detuned copies of a single period: long enough to breathe. The
// four-channel song keeps its period (its pitch is the period), given as `period`.
Wave longTone(const char* name, const Wave& cycle, int voices, float brightness, int frames = 4096,
              int period = 0) {
    // More than 256 frames counts as a wave that is long already and is returned untouched,
    // without voices or a new period.
    if (cycle.size() > 256) return cycle;
    if (!period) period = tonePeriod(cycle);
    // The division gives whole periods: 4096 frames at 32 are 128 of them, 3072 are 96. More
    // periods make a longer loop, so the slow movement between the voices repeats less often, at
    // the cost of a larger file.
    return breathe(cycle, frames / period, voices, seedOf(name), brightness, period);
}

// Three voices under an envelope that starts at full volume, falls to 40 by tick 26 and holds
// there until key-off. Both longTone and toneInstrument work from tonePeriod of the same cycle,
// which keeps the wave and its pitch in step. `frames` lengthens the loop for leads that are heard
// alone for long.
Instrument lead(const char* name, const Wave& cycle, int transpose, uint8_t pan,
                int frames = 3072) {
    return withEnvelope(toneInstrument(name, longTone(name, cycle, 3, 0.45f, frames),
                                       tonePeriod(cycle), transpose, 64, pan),
                        holdEnvelope(1, 24, 40), 0x500);
}

// The sample loops for ever, so it is the envelope that ends the note: with `ticks` at 10 it
// passes 44 at tick 2 and 16 at tick 7 and is silent from tick 13. No key-off is needed for that.
Instrument pluck(const char* name, const Wave& cycle, int transpose, uint8_t pan, int ticks) {
    return withEnvelope(
        toneInstrument(name, longTone(name, cycle, 2, 0.5f), tonePeriod(cycle), transpose, 64, pan),
        pluckEnvelope(ticks), 0x800);
}

// Two detuned copies over a sine at the fundamental: the sub-bass carries the weight.
Wave bassWave(const char* name, const Wave& cycle, float sub, int period) {
    // `period` must be set by now: longTone would replace a zero with a default of its own, but
    // the next line divides by it.
    Wave w = longTone(name, cycle, 2, 0.8f, 4096, period);
    // The sine gets as many cycles as the tone has periods, 128 for 4096 frames at 32, so it lies
    // on the fundamental and closes at the loop together with the tone.
    int cycles = int(w.size()) / period;
    // Starting just above zero rather than at zero is the habit of all the peak searches here;
    // where a peak is later divided by, it keeps silence from becoming a division by zero.
    float peak = 1e-9f;
    for (float v : w)
        peak = std::max(peak, std::fabs(v));
    Wave low = additive(int(w.size()), cycles, [](int h) { return h == 1 ? 1.0f : 0.0f; });
    // Scaling the sine by the tone's own peak makes `sub` a proportion, so a loud cycle and a
    // quiet one get the same balance of weight and colour.
    for (size_t i = 0; i < w.size(); ++i)
        w[i] += sub * peak * low[i];
    return w;
}

Instrument bass(const char* name, const Wave& cycle, int transpose, int decay, int level,
                float sub = 0.7f, int period = 0) {
    // Settled before the calls below because three places need the same figure: the detuned
    // copies, the sine and the pitch. The four-channel bass passes 64 to keep its full period; the
    // others take the default.
    if (!period) period = tonePeriod(cycle);
    return withEnvelope(
        toneInstrument(name, bassWave(name, cycle, sub, period), period, transpose, 64, 128),
        holdEnvelope(1, decay, level), 0x1000);
}

// A saw bass (with a sine an octave below) through a resonant low-pass that closes as the note
// sounds; the settled second half loops.
Instrument sweptBass(const char* name, float from, float to, float resonance, float sub,
                     int transpose, int decay, int level) {
    // 64 periods of 64 frames make 4096 frames, and the loop starts at 2048. The moving filter is
    // heard once, and the part that repeats holds 32 whole periods, or 16 of the sine an octave
    // below, so both close at the seam. An odd number of periods in the loop would break the sine.
    // The envelope's decay runs beside the filter and is counted in ticks, not in frames.
    constexpr int period = 64, cycles = 64;
    return withEnvelope(toneInstrument(name, sweptSaw(period, cycles, from, to, resonance, sub),
                                       period, transpose, 64, 128, period * cycles / 2),
                        holdEnvelope(1, decay, level), 0x1000);
}

// A drum for a song at `tempo` BPM, its decay in the volume envelope; tempo 0: baked into the
// sample (the four-channel format has no envelopes; a kit shares one instrument).
Instrument drum(int tempo, const char* name, const Wave& w, float rate, int note, uint8_t volume,
                uint8_t pan) {
    // The choice follows from what the file can store. With a tempo the wave is divided by its own
    // decay and the envelope puts it back, so the tempo must be the plan's: a tick of another
    // length would multiply the wrong part of the sound.
    return tempo ? envelopedDrum(name, w, rate, note, volume, pan, tempo)
                 : drumInstrument(name, w, rate, note, volume, pan);
}
// `note` is the note at which the drum sounds at its natural pitch, so it has to match the note
// the plan's roles strike it at: 48 for a kick, 45 for a second kick unless the plan says
// otherwise. Another note plays the sample faster or slower.
Instrument kick(int tempo, float rate, int note, KickParams p) {
    return drum(tempo, "kick", kickDrum(rate, p), rate, note, 64, 128);
}
// The noise comes from the seed, so two snares with the same settings and different seeds differ
// in their grain only.
Instrument snare(int tempo, float rate, int note, SnareParams p, uint32_t seed, uint8_t pan = 124) {
    return drum(tempo, "snare", snareDrum(rate, p, seed), rate, note, 60, pan);
}
// Also used for the ride, the shaker and the noise hat, which differ in rate, length and seed. A
// lower rate cuts off the top of the noise, since a sample holds nothing above half its rate.
Instrument hat(int tempo, const char* name, float rate, int note, float seconds, uint32_t seed,
               uint8_t pan) {
    return drum(tempo, name, hiHat(rate, seconds, seed), rate, note, 48, pan);
}

// Four-channel samples carry no relative note: their pitch is their period.
Instrument amiga(Instrument ins) {
    // writeMod refuses any relative note, and a finetune left over would shift the rate. The pitch
    // rule counts from 8363 Hz, while note 48 plays at 8287 Hz on this format, so a kick made for
    // that rate comes out with finetune -20, stored as -1 and heard as a detuning. Cleared, it
    // plays at the rate it was made for.
    for (Sample& s : ins.samples) {
        s.relativeNote = 0;
        s.finetune = 0;
    }
    return ins;
}
float amigaRate(int note) {
    // Drums for this format are synthesised at the rate their note will play them: note 48 has
    // period 428 and runs at 8287 Hz, note 55 has 285 and runs at 12445 Hz. Throws for a note
    // outside 36..71, as proTrackerPeriod does.
    return 3546895.0f / proTrackerPeriod(note);
}

// The three basic drum parts. Percussion and fills are left out, so a section has to ask for them
// by name.
constexpr unsigned drums = kickPart | snarePart | hatPart;

// The position in the list is the instrument's number, counted from 1: the bass is seventh and the
// plan's roles say 7. The roles and the lead and pad overrides of the sections all point into this
// order, and the kick and snare must stay where watchedDrums says, so new instruments belong at
// the end. The same holds for the other nine lists.
std::vector<Instrument> tranceInstruments(const SongPlan& p) {
    float r = 22050;
    // The square lead (12), the choir pad (13) and the bell lead (14) appear in no role; the
    // sections bring them in for the breakdown and the last chorus. Drums whose top matters less
    // are made at r / 2, half the bytes for the same length.
    return {
        kick(p.tempo, r / 2, 48, {.startHz = 170, .endHz = 48, .sweep = 0.025f, .decay = 0.3f}),
        hat(p.tempo, "closed hat", r / 2, 54, 0.24f, 5, 160),
        hat(p.tempo, "open hat", r / 2, 56, 0.18f, 6, 96),
        drum(p.tempo, "clap", clap(r / 2, 7), r / 2, 51, 52, 110),
        drum(p.tempo, "crash", hiHat(r / 2, 0.4f, 8), r / 2, 61, 40, 150),
        drum(p.tempo, "rim", tom(r, 400, 0.06f), r, 43, 40, 90),
        sweptBass("rolling bass", 16, 4, 0.5f, 0.9f, -12, 10, 30),
        pad("supersaw pad", 16, 384, sawHarmonics(0.9f), 0, 128, 30, 21),
        pluck("arp pluck", additive(32, 1, squareHarmonics(0.8f)), 0, 200, 10),
        lead("saw lead", additive(64, 1, sawHarmonics(1)), -12, 112),
        lead("soft lead", additive(32, 1, [](int h) { return h < 4 ? 1.0f / h : 0.0f; }), 0, 140),
        lead("square lead", additive(64, 1, squareHarmonics(0.9f)), -12, 150),
        pad(
            "choir pad", 16, 384, [](int h) { return h == 1  ? 1
                                                     : h < 6 ? 0.3f / h
                                                             : 0; }, 0, 128,
            50, 23),
        lead("bell lead", fmTone(64, 2, 3, 1.2f), -12, 100),
        snare(p.tempo, r, 50, {.toneHz = 200, .tone = 0.4f, .noise = 0.9f, .decay = 0.16f}, 9),
    };
}

// The snare comes first and the kick fourth, and the plan's `inverted` list names them by those
// numbers. The blip at 9 has two roles, arpeggio and counter-melody.
std::vector<Instrument> electroInstruments(const SongPlan& p) {
    float r = 16726;
    // The stab gives its period as a plain 32, which is right only because its cycle is 32 frames
    // long. The lead asks for 8192 frames, 256 periods in place of the usual 96, so its loop comes
    // round less often.
    return {
        snare(p.tempo, r, 50,
              {.toneHz = 230, .tone = 0.7f, .noise = 0.7f, .decay = 0.12f, .brightness = 0.8f}, 31),
        hat(p.tempo, "closed hat", r / 2, 54, 0.13f, 32, 176),
        drum(p.tempo, "clap", clap(r, 33), r, 51, 50, 80),
        kick(p.tempo, r, 48,
             {.startHz = 260, .endHz = 52, .sweep = 0.012f, .decay = 0.25f, .drive = 2.5f}),
        drum(p.tempo, "tom", tom(r, 140, 0.18f), r, 43, 50, 90),
        bass("octave bass", additive(64, 1, squareHarmonics(0.7f)), -12, 6, 24),
        withEnvelope(toneInstrument("stab",
                                    longTone("stab", additive(32, 1, sawHarmonics(0.6f)), 2, 0.6f),
                                    32, 0, 64, 160),
                     pluckEnvelope(12), 0x800),
        lead("fm lead", fmTone(64, 2, 1, 1.6f), -12, 100, 8192),
        pluck("blip", pulseCycle(32, 0.25f), 0, 60, 6),
        drum(p.tempo, "crash", hiHat(r / 2, 0.7f, 34), r / 2, 61, 36, 150),
    };
}

std::vector<Instrument> chiptuneInstruments(const SongPlan& p) {
    float r = 16726;
    // One instrument, two drums: its envelope carries the decay of both.
    Instrument kit;
    // An instrument has a single volume envelope for all its samples, so the kit is put together
    // by hand rather than through drum(), which would give each drum a decay of its own.
    kit.name = "drum kit";
    Wave kickWave = kickDrum(
        r,
        {.startHz = 300, .endHz = 60, .sweep = 0.02f, .decay = 0.18f, .click = 0.2f, .drive = 3});
    Wave snareWave = snareDrum(r, {.toneHz = 180, .tone = 0.5f, .noise = 1, .decay = 0.12f}, 41);
    // Measured over both waves at once, before either is divided: at each tick it follows the
    // louder of the two, as a share of the loudest peak in the pair. The waves must still hold
    // their natural decay here.
    kit.volumeEnvelope = decayEnvelope({kickWave, snareWave}, r, p.tempo);
    // Both waves are divided by the same envelope and given the same rate. The kick is at its
    // natural pitch at note 60 and the snare at 48, an octave lower, so the snare gets 12
    // semitones more of relative note and the two run equally fast.
    Instrument kickSound = drumInstrument(
        "kick", withoutEnvelope(kickWave, kit.volumeEnvelope, r, p.tempo), r, 60, 64, 128);
    Instrument snareSound = drumInstrument(
        "noise snare", withoutEnvelope(snareWave, kit.volumeEnvelope, r, p.tempo), r, 48, 56, 128);
    // Only the samples are taken over; the two temporary instruments go with their names and
    // keymaps. Kick is index 0 and snare index 1, the order the keymap below relies on.
    kit.samples = {kickSound.samples[0], snareSound.samples[0]};
    // Notes 60 to 95 keep the keymap's initial 0, the kick. The border must agree with the split
    // that planOfRow takes from watchedDrums, or a strike meant for one drum sounds the other.
    for (int n = 0; n < 60; ++n)
        kit.keymap[size_t(n)] = 1; // low notes: snare; 60 up: kick
    // The hat is struck at 72, as the plan's roles say, and is built with tempo 0: its decay stays
    // in the sample and it carries no envelope. The pluck at 6 plays both the arpeggio and the
    // counter-melody.
    return {
        withEnvelope(toneInstrument("pulse lead",
                                    softened(pulseWidthWave(32, 256, 1, 0.35f, 2, 44), 0.25f), 32,
                                    0, 64, 110),
                     holdEnvelope(1, 24, 40), 0x500),
        withEnvelope(toneInstrument("arp square",
                                    softened(pulseWidthWave(32, 128, 2, 0.3f, 1, 43), 0.3f), 32, 0,
                                    64, 80),
                     holdEnvelope(1, 8, 36), 0x800),
        bass("triangle bass", triangleCycle(32), 0, 4, 48),
        hat(0, "noise hat", r / 2, 72, 0.3f, 42, 150),
        kit,
        pluck("pulse pluck", pulseCycle(32, 0.25f), 0, 176, 8),
    };
}

// The ride at 7 fills the open hat's role, and the sine lead at 11 the counter-melody's.
std::vector<Instrument> drumAndBassInstruments(const SongPlan& p) {
    float r = 22050;
    // The three voices of the reese make 63, 64 and 65 cycles in 4096 frames, about 27 cents
    // apart, so neighbours drift through one full beat in each pass of the loop, much wider than
    // the chorus of the pads. Its period is 4096 / 64 = 64 frames, the figure given to
    // toneInstrument. The hats run at 9261 Hz, which keeps their noise below about 4.6 kHz.
    return {
        pad("dark pad", 16, 512, sawHarmonics(0.5f), 0, 128, 40, 51),
        kick(p.tempo, r, 48,
             {.startHz = 150, .endHz = 50, .sweep = 0.03f, .decay = 0.22f, .click = 0.7f}),
        hat(p.tempo, "hat", r * 0.42f, 54, 0.13f, 52, 170),
        snare(p.tempo, r, 50,
              {.toneHz = 185, .tone = 0.6f, .noise = 0.9f, .decay = 0.2f, .brightness = 0.7f}, 53),
        withEnvelope(toneInstrument("reese", ensemble(4096, {63, 64, 65}, sawHarmonics(0.7f), 54),
                                    64, -12, 64, 128),
                     holdEnvelope(1, 30, 48), 0x600),
        withEnvelope(toneInstrument("bell", longTone("bell", fmTone(32, 1, 7, 0.9f), 2, 0.7f), 32,
                                    -12, 64, 110),
                     holdEnvelope(1, 40, 24), 0x300),
        hat(p.tempo, "ride", r * 0.42f, 56, 0.3f, 55, 90),
        pluck("glass pluck", fmTone(32, 1, 3, 0.6f), 0, 96, 14),
        drum(p.tempo, "crash", hiHat(r / 2, 0.7f, 56), r / 2, 61, 36, 140),
        drum(p.tempo, "conga", tom(r, 220, 0.12f), r, 43, 44, 176),
        lead("sine lead", additive(32, 1, [](int h) { return h == 1   ? 1.0f
                                                             : h == 3 ? 0.2f
                                                                      : 0; }),
             0, 176),
    };
}

// The only list besides the big beat one with a second kick; it is made for note 45, the default
// of kick2Note.
std::vector<Instrument> funkInstruments(const SongPlan& p) {
    float r = 22050;
    // The slap bass takes every third harmonic down to 30% and lets the rest fall off as 1/h,
    // which hollows the tone. The e-piano is struck through the stab role and the organ plays the
    // counter-melody. The clavinet's vibrato is added to a finished lead, as withVibrato leaves
    // the envelope alone.
    return {
        bass("slap bass", additive(64, 1, [](int h) { return (h % 3 ? 1.0f : 0.3f) / h; }), -12, 8,
             28),
        kick(p.tempo, r, 48,
             {.startHz = 120,
              .endHz = 55,
              .sweep = 0.02f,
              .decay = 0.22f,
              .click = 0.8f,
              .drive = 1.2f}),
        hat(p.tempo, "hat", r / 2, 54, 0.14f, 61, 176),
        snare(p.tempo, r, 50,
              {.toneHz = 210, .tone = 0.6f, .noise = 0.7f, .decay = 0.14f, .brightness = 0.5f}, 62),
        withEnvelope(toneInstrument("e-piano", longTone("e-piano", fmTone(32, 1, 1, 0.7f), 2, 0.8f),
                                    32, -12, 64, 128),
                     holdEnvelope(1, 30, 30), 0x400),
        kick(p.tempo, r, 45,
             {.startHz = 90, .endHz = 42, .sweep = 0.05f, .decay = 0.35f, .click = 0.2f}),
        hat(p.tempo, "open hat", r / 2, 56, 0.2f, 63, 84),
        withVibrato(lead("clav lead", pulseCycle(32, 0.3f), 0, 150, 6144), 4, 8),
        drum(p.tempo, "conga", tom(r, 260, 0.12f), r, 43, 44, 84),
        drum(p.tempo, "crash", hiHat(r / 2, 0.7f, 64), r / 2, 61, 36, 150),
        withEnvelope(toneInstrument("organ",
                                    longTone("organ", additive(32, 1, organHarmonics()), 3, 1), 32,
                                    0, 64, 100),
                     holdEnvelope(3, 4, 56), 0x400),
    };
}

// No clap, open hat or crash here, and the plan leaves those roles at 0, absent.
std::vector<Instrument> ambientInstruments(const SongPlan& p) {
    float r = 16726;
    // Times are long throughout: the glass pad needs 80 ticks to open, which is 1.8 seconds at
    // tempo 112, and the choir 100. The choir serves the counter-melody and, in one section,
    // replaces the pad. The rim is a snare sound made for note 50, the note the snare role strikes
    // by default.
    return {
        pad(
            "glass pad", 16, 512, [](int h) { return h % 2 ? 1.0f / h : 0.5f / h; }, 0, 128, 80,
            71),
        pluck("bell", fmTone(64, 2, 5, 0.8f), -12, 176, 40),
        bass("drone", additive(128, 2, sawHarmonics(0.2f)), -12, 60, 48),
        kick(p.tempo, r, 48,
             {.startHz = 110,
              .endHz = 45,
              .sweep = 0.04f,
              .decay = 0.4f,
              .click = 0.1f,
              .drive = 1.1f}),
        drum(p.tempo, "rim",
             snareDrum(
                 r,
                 {.toneHz = 420, .tone = 0.8f, .noise = 0.3f, .decay = 0.08f, .brightness = 0.9f},
                 72),
             r, 50, 50, 110),
        hat(p.tempo, "shaker", r / 2, 54, 0.26f, 73, 168),
        withVibrato(lead("flute", additive(32, 1, [](int h) { return h == 1 ? 1.0f : 0.1f / h; }),
                         0, 150, 8192),
                    6, 10),
        pad(
            "choir", 16, 512, [](int h) { return h < 5 ? 1.0f / (h * h) : 0.0f; }, 0, 100, 100, 74),
        drum(p.tempo, "tom", tom(r, 90, 0.4f), r, 43, 40, 90),
    };
}

// The plan is not needed: with no envelopes in the file, no sound here depends on the tempo.
std::vector<Instrument> proTrackerInstruments(const SongPlan&) {
    // The drum's rate and its strike note go together: amigaRate of a note is the rate that note
    // plays at, so every drum here names the same note twice and the plan's roles name it again
    // (48, 55, 67 and 43).
    Instrument k = kick(0, amigaRate(48), 48, {.startHz = 180, .endHz = 50, .decay = 0.25f});
    Instrument sn = drumInstrument(
        "snare",
        snareDrum(amigaRate(55), {.toneHz = 200, .tone = 0.5f, .noise = 0.8f, .decay = 0.14f}, 81),
        amigaRate(55), 55, 60, 128);
    Instrument h = hat(0, "hat", amigaRate(67), 67, 0.3f, 82, 128);
    Instrument t = drumInstrument("tom", tom(amigaRate(43), 120, 0.2f), amigaRate(43), 43, 50, 128);
    // The envelopes that bass() and lead() attach are not written by writeMod, so these tones hold
    // their level and their dynamics must come from volumes in the pattern. The bass keeps its
    // 64-frame period and sounds an octave below the 32-frame tones at the same note. The empty
    // instruments become silent sample slots.
    return {
        amiga(bass("bass", additive(64, 1, sawHarmonics(0.6f)), 0, 1, 64, 0.7f, 64)),
        amiga(lead("chord square", pulseCycle(32, 0.25f), 0, 128)),
        amiga(sn),
        amiga(h),
        amiga(lead("saw lead", additive(32, 1, sawHarmonics(0.9f)), 0, 128)),
        amiga(lead("square lead", additive(32, 1, squareHarmonics(0.8f)), 0, 128)),
        amiga(lead("fm lead", fmTone(32, 1, 1, 1.4f), 0, 128)),
        amiga(lead("soft lead", triangleCycle(32), 0, 128)),
        amiga(lead("pulse lead", pulseCycle(32, 0.5f), 0, 128)),
        amiga(t),
        Instrument(), // free slots (11 to 13): the kick sits at 14, where the visuals watch it
        Instrument(),
        Instrument(),
        amiga(k),
    };
}

std::vector<Instrument> synthPopInstruments(const SongPlan& p) {
    float r = 11025;
    // The bright lead (12) and the soft pad (13) have no role in the plan and are reached through
    // the section overrides, for the last chorus and the breakdown.
    return {
        snare(p.tempo, r, 50,
              {.toneHz = 190, .tone = 0.5f, .noise = 0.8f, .decay = 0.16f, .brightness = 0.5f},
              101),
        hat(p.tempo, "hat", r, 54, 0.22f, 102, 160),
        sweptBass("octave bass", 12, 4, 0.4f, 0.5f, -12, 8, 28),
        pad("string pad", 16, 256, sawHarmonics(0.6f), 0, 128, 24, 103),
        pluck("arp", pulseCycle(32, 0.25f), 0, 190, 8),
        lead("lead", additive(64, 1, squareHarmonics(0.6f)), -12, 110, 8192),
        drum(p.tempo, "clap", clap(r, 104), r, 51, 44, 90),
        lead("counter", triangleCycle(32), 0, 70),
        hat(p.tempo, "open hat", r, 56, 0.18f, 105, 96),
        drum(p.tempo, "tom", tom(r, 130, 0.2f), r, 43, 44, 100),
        drum(p.tempo, "crash", hiHat(r / 2, 0.6f, 106), r / 2, 61, 32, 150),
        lead("bright lead", additive(32, 1, sawHarmonics(1)), 0, 140),
        pad("soft pad", 16, 256, squareHarmonics(0.4f), 0, 128, 40, 107),
        kick(p.tempo, r, 48, {.startHz = 150, .endHz = 50, .sweep = 0.03f, .decay = 0.25f}),
    };
}

// The hat is third and the clap eighth, the two numbers in the plan's `inverted` list. The deep
// kick at 13 is made for note 45.
std::vector<Instrument> bigBeatInstruments(const SongPlan& p) {
    float r = 22050;
    // In the fuzz bass h / 2 is an integer division: harmonics 1, 2 and 3 are equally strong, 4
    // and 5 have half, 6 and 7 a third. std::max keeps h = 1 from dividing by zero. The brass fits
    // 64 cycles in 2048 frames, so its period is 32.
    return {
        bass("fuzz bass", additive(64, 1, [](int h) { return 1.0f / std::max(1, h / 2); }), -12, 10,
             36),
        withEnvelope(
            toneInstrument("brass stab",
                           ensemble(2048, {63, 64, 65}, softHarmonics(sawHarmonics(0.5f), 6), 111),
                           32, 0, 64, 150),
            pluckEnvelope(16), 0x600),
        // Hats and shaker at half the rate, as off a sampled break.
        hat(p.tempo, "hat", r * 0.42f, 54, 0.16f, 112, 166),
        hat(p.tempo, "open hat", r * 0.42f, 56, 0.25f, 113, 90),
        lead("acid lead", additive(64, 1, sawHarmonics(0.9f)), -12, 110, 6144),
        pluck("organ pluck", additive(32, 1, organHarmonics()), 0, 186, 12),
        drum(p.tempo, "shaker", hiHat(r / 2, 0.1f, 114), r / 2, 43, 36, 186),
        drum(p.tempo, "clap", clap(r / 2, 115), r / 2, 51, 48, 100),
        drum(p.tempo, "crash", hiHat(r / 2, 0.7f, 116), r / 2, 61, 36, 150),
        kick(p.tempo, r, 48,
             {.startHz = 140,
              .endHz = 50,
              .sweep = 0.03f,
              .decay = 0.3f,
              .click = 0.9f,
              .drive = 2.2f}),
        lead("sine counter", additive(32, 1, [](int h) { return h == 1 ? 1.0f : 0; }), 0, 70),
        snare(p.tempo, r, 50,
              {.toneHz = 170, .tone = 0.7f, .noise = 0.8f, .decay = 0.22f, .brightness = 0.4f},
              117),
        kick(p.tempo, r / 2, 45,
             {.startHz = 80,
              .endHz = 38,
              .sweep = 0.08f,
              .decay = 0.5f,
              .click = 0.1f,
              .drive = 1.6f}),
    };
}

// The clap is made for note 50 where the other claps use 51: 50 is the default of the snare role,
// and the plan names no clap of its own.
std::vector<Instrument> acidInstruments(const SongPlan& p) {
    float r = 22050;
    // The bass starts its filter highest of the three swept basses and has the strongest resonance
    // and the least sub, so the closing filter is what one hears. The dark pad at 6 is also the
    // counter-melody's instrument.
    return {
        sweptBass("303 bass", 28, 3, 0.9f, 0.25f, -12, 6, 30),
        drum(p.tempo, "clap", clap(r / 2, 121), r / 2, 50, 56, 120),
        kick(p.tempo, r, 48,
             {.startHz = 200,
              .endHz = 48,
              .sweep = 0.02f,
              .decay = 0.3f,
              .click = 0.6f,
              .drive = 3}),
        hat(p.tempo, "hat", r * 0.42f, 54, 0.13f, 122, 170),
        hat(p.tempo, "open hat", r * 0.42f, 56, 0.16f, 123, 90),
        pad("dark pad", 16, 512, sawHarmonics(0.4f), 0, 128, 40, 124),
        lead("stab lead", additive(32, 1, squareHarmonics(0.6f)), 0, 110),
        drum(p.tempo, "rim", tom(r, 500, 0.04f), r, 43, 40, 96),
        drum(p.tempo, "crash", hiHat(r / 2, 0.7f, 125), r / 2, 61, 34, 150),
        pluck("acid blip", additive(32, 1, sawHarmonics(0.5f)), 0, 176, 6),
    };
}

// What a song's full sections have in common; a section adds or leaves out parts with further
// flags. Several of these masks are equal (electro, funk, big beat and acid all come to 271), but
// each song has its own, so one can change without touching another.
constexpr unsigned tranceGroove = drums | bassPart | chordPart | percPart;
constexpr unsigned tranceFull = tranceGroove | arpPart | leadPart | echoPart;
constexpr unsigned electroGroove = drums | bassPart | percPart;
constexpr unsigned chiptuneGroove = drums | bassPart | chordPart;
constexpr unsigned drumAndBassGroove = drums | bassPart | chordPart;
constexpr unsigned funkGroove = drums | bassPart | percPart;
// The same five parts as the chiptune, drum and bass, ProTracker and synth-pop grooves, written
// out one by one.
constexpr unsigned ambientCalm = kickPart | snarePart | hatPart | bassPart | chordPart;
constexpr unsigned proTrackerGroove = drums | bassPart | chordPart;
constexpr unsigned synthPopGroove = drums | bassPart | chordPart;
constexpr unsigned bigBeatGroove = drums | bassPart | percPart;
constexpr unsigned acidGroove = drums | bassPart | percPart;

// One plan per row, in the order of instrumentsOf and watchedDrums. Kick, second kick and snare
// stay 0 in the roles because planOfRow fills them in. Sections written by position read patterns,
// parts, melody, lead, pad, harmony, transpose; `again` and loopSection count sections from 0,
// `harmony` counts progressions from 0. Tempo and speed work together: tempo 75 at speed 3 makes a
// row of 3 * 2.5 / 75 = 0.1 seconds, four rows to a beat, hence 150 BPM. Designated initialisers
// must follow the order in which the fields are declared.
const SongPlan plans[songCount] = {
    // Row 0: uplifting trance in F# minor, 138 BPM.
    SongPlan{
        .name = "skyline drive",
        .tempo = 138,
        .scale = {6, minor},
        .progressions = {{0, 0, 5, 5, 2, 2, 6, 6},
                         {5, 6, 0, 0, 5, 6, 2, 4, 3, 4, 5, 2, 3, 6, 0, 0},
                         {3, 3, 5, 5, 6, 6, 4, 4},
                         {2, 2, 6, 6, 5, 5, 4, 4}},
        .drums = DrumStyle::fourFloor,
        .bass = BassStyle::rolling,
        .chords = ChordStyle::pad,
        .arp = ArpStyle::sixteenths,
        .lead = LeadStyle::flowing,
        .roles = {.clap = 4,
                  .hat = 2,
                  .openHat = 3,
                  .perc = 6,
                  .crash = 5,
                  .bass = 7,
                  .pad = 8,
                  .arp = 9,
                  .lead = 10,
                  .counter = 11},
        .bassBase = 30,
        .chordBase = 54,
        .arpBase = 61,
        .leadBase = 66,
        .leadSpan = 12,
        .pans = {128, 128, 160, 96, 128, 72, 128, 184, 200, 128, 64, 128},
        .sections = {{2, chordPart | arpPart | hatPart | bassPart | swellPart, 0},
                     {2, tranceGroove | arpPart | fillPart, 0, 0, 0, 3},
                     {2, tranceFull | fillPart, 1, 0, 0, 1},
                     {.again = 1},
                     {.again = 2},
                     {2,
                      sparseDrums | kickPart | snarePart | hatPart | chordPart | leadPart |
                          counterPart,
                      2, 12, 13, 2},
                     {.again = 2},
                     {2, tranceFull | counterPart, 3, 14, 0, 1, 2},
                     {.again = 1}},
        .seed = 11,
        .mix = 1.075f,
        .toneLevel = 0.85f,
        .levels = {.kick = 0.612f,
                   .snare = 1.200f,
                   .hat = 1.311f,
                   .perc = 1.339f,
                   .bass = 0.780f,
                   .pad = 0.214f,
                   .arp = 1.339f,
                   .lead = 0.947f,
                   .echo = 1.489f},
        .air = 0.3f,
        .drive = 2.0f,
        .mellow = 0.50f,
    },

    // Row 1: electro in D harmonic minor, 128 BPM.
    SongPlan{
        .name = "wire walk",
        .tempo = 128,
        .scale = {2, minor},
        .progressions = {{0, 0, 3, 3, 5, 5, 4, 4},
                         {0, 5, 3, 4, 0, 5, 6, 4, 3, 3, 0, 0, 5, 6, 4, 4},
                         {5, 5, 3, 3, 6, 6, 4, 4},
                         {3, 4, 5, 5, 3, 4, 0, 0}},
        .raisedDominant = true,
        .drums = DrumStyle::electro,
        .bass = BassStyle::octave,
        .chords = ChordStyle::stabs,
        .arp = ArpStyle::eighths,
        .lead = LeadStyle::syncopated,
        .roles = {.clap = 3,
                  .hat = 2,
                  .perc = 5,
                  .crash = 10,
                  .bass = 6,
                  .stab = 7,
                  .arp = 9,
                  .lead = 8,
                  .counter = 9},
        .bassBase = 33,
        .chordBase = 57,
        .arpBase = 62,
        .leadBase = 62,
        .leadVibrato = 0x23,
        .pans = {128, 128, 176, 80, 128, 96, 128, 160, 60, 128, 200, 128},
        .sections = {{1, hatPart | bassPart | arpPart, 0},
                     {2, electroGroove | chordPart | leadPart | echoPart, 1, 0, 0, 1},
                     {2, electroGroove | chordPart | arpPart | fillPart, 0, 0, 0, 0},
                     {.again = 1},
                     {2,
                      sparseDrums | kickPart | snarePart | hatPart | bassPart | arpPart |
                          counterPart,
                      0, 0, 0, 2},
                     {2, electroGroove | chordPart | leadPart | echoPart | fillPart, 2, 0, 0, 3},
                     {.again = 1},
                     {.again = 2}},
        .seed = 23,
        .mix = 1.42f,
        .toneLevel = 0.85f,
        .levels = {.kick = 0.580f,
                   .snare = 1.015f,
                   .hat = 1.180f,
                   .perc = 1.254f,
                   .bass = 0.400f,
                   .pad = 0.930f,
                   .arp = 1.268f,
                   .lead = 1.505f,
                   .echo = 1.484f},
        .air = 0.3f,
        .drive = 2.0f,
        .mellow = 0.20f,
        .inverted = {1, 4}, // snare and kick
    },

    // Row 2: chiptune in G major, 150 BPM (speed 3).
    SongPlan{
        .name = "pocket cartridge",
        .channels = 8,
        .speed = 3,
        .tempo = 75,
        .scale = {7, major},
        .progressions = {{0, 4, 5, 3, 0, 4, 3, 4},
                         {3, 4, 0, 5, 3, 4, 0, 0, 1, 4, 0, 5, 3, 4, 0, 0},
                         {5, 5, 1, 1, 3, 3, 4, 4},
                         {1, 4, 0, 5, 1, 4, 3, 4}},
        .drums = DrumStyle::chip,
        .bass = BassStyle::chip,
        .chords = ChordStyle::chipArp,
        .arp = ArpStyle::eighths,
        .lead = LeadStyle::busy,
        .roles = {.hat = 4,
                  .bass = 3,
                  .pad = 2,
                  .arp = 6,
                  .lead = 1,
                  .counter = 6,
                  .snareNote = 48,
                  .hatNote = 72},
        .ch = {.kick = 0,
               .snare = 0,
               .hat = 1,
               .perc = -1,
               .bass = 2,
               .chord = 3,
               .chordVoices = 1,
               .arp = 4,
               .lead = 5,
               .echo = 6},
        .bassBase = 31,
        .chordBase = 50,
        .arpBase = 62,
        .leadBase = 55,
        .leadSpan = 11,
        .leadVibrato = 0x44,
        .pans = {128, 150, 128, 80, 176, 110, 200, 128},
        .sections = {{1, chordPart | bassPart | hatPart, 0},
                     {2, chiptuneGroove | leadPart | echoPart, 1, 0, 0, 0},
                     {2, chiptuneGroove | arpPart | leadPart | fillPart, 2, 0, 0, 1},
                     {.again = 1},
                     {2, sparseDrums | kickPart | snarePart | hatPart | chordPart | counterPart, 0,
                      0, 0, 2},
                     {.again = 2},
                     {2, chiptuneGroove | arpPart | counterPart | fillPart, 4, 0, 0, 3},
                     {.again = 1},
                     {.again = 2}},
        .seed = 37,
        .mix = 1.393f,
        .toneLevel = 0.85f,
        .levels = {.kick = 0.483f,
                   .snare = 1.200f,
                   .hat = 1.079f,
                   .perc = 1.000f,
                   .bass = 0.390f,
                   .pad = 0.533f,
                   .arp = 1.557f,
                   .lead = 1.055f,
                   .echo = 1.848f},
        .air = 0.3f,
        .drive = 2.0f,
        .mellow = 0.20f,
    },

    // Row 3: drum and bass in E minor, 172 BPM (speed 3).
    SongPlan{
        .name = "drift",
        .speed = 3,
        .tempo = 86,
        .scale = {4, minor},
        .progressions = {{0, 0, 5, 5, 3, 3, 6, 6},
                         {0, 0, 5, 5, 3, 3, 4, 4, 5, 5, 6, 6, 0, 0, 4, 4},
                         {3, 3, 5, 5, 6, 6, 4, 4, 3, 3, 0, 0, 5, 5, 4, 4},
                         {0, 0, 5, 5, 3, 3, 6, 6, 0, 0, 5, 5, 2, 2, 4, 4}},
        .drums = DrumStyle::breakbeat,
        .bass = BassStyle::reese,
        .chords = ChordStyle::pad,
        .arp = ArpStyle::eighths,
        .lead = LeadStyle::sparse,
        .roles = {.hat = 3,
                  .openHat = 7,
                  .perc = 10,
                  .crash = 9,
                  .bass = 5,
                  .pad = 1,
                  .arp = 8,
                  .lead = 6,
                  .counter = 11},
        .bassBase = 28 + 12,
        .chordBase = 52,
        .arpBase = 55,
        .leadBase = 64,
        .leadSpan = 10,
        .leadVibrato = 0x46,
        .pans = {128, 128, 170, 90, 128, 70, 128, 186, 96, 128, 176, 128},
        .sections = {{2, chordPart | hatPart | arpPart | bassPart | swellPart, 0},
                     {2, drumAndBassGroove | fillPart, 0, 0, 0, 3},
                     {2, drumAndBassGroove | percPart | leadPart | echoPart, 1, 0, 0, 1},
                     {.again = 2},
                     {2, sparseDrums | kickPart | snarePart | hatPart | chordPart | arpPart, 0, 0,
                      0, 2},
                     {.again = 1},
                     {.again = 2},
                     {2, drumAndBassGroove | arpPart | counterPart | percPart, 3, 0, 0, 0},
                     {.again = 2}},
        .loopSection = 2, // back to the chorus the song ends on
        .seed = 41,
        .mix = 1.436f,
        .toneLevel = 0.85f,
        .levels = {.kick = 0.633f,
                   .snare = 1.020f,
                   .hat = 0.880f,
                   .perc = 1.176f,
                   .bass = 0.523f,
                   .pad = 0.655f,
                   .arp = 1.175f,
                   .lead = 1.149f,
                   .echo = 1.489f},
        .air = 0.3f,
        .drive = 2.0f,
        .mellow = 0.180f,
    },

    // Row 4: funk in D# dorian, 104 BPM.
    SongPlan{
        .name = "velvet strut",
        .tempo = 104,
        .scale = {3, dorian},
        .progressions = {{0, 0, 3, 3, 0, 0, 4, 3},
                         {0, 3, 0, 3, 1, 4, 0, 0, 2, 3, 1, 4, 0, 3, 1, 4},
                         {5, 5, 3, 3, 1, 1, 4, 4},
                         {1, 1, 4, 4, 0, 0, 3, 3}},
        .cadence = 3,
        .sevenths = true,
        .drums = DrumStyle::funk,
        .bass = BassStyle::funk,
        .chords = ChordStyle::ePiano,
        .lead = LeadStyle::syncopated,
        .roles = {.hat = 3,
                  .openHat = 7,
                  .perc = 9,
                  .crash = 10,
                  .bass = 1,
                  .stab = 5,
                  .lead = 8,
                  .counter = 11},
        .ch = {.kick = 0,
               .snare = 1,
               .hat = 2,
               .perc = 3,
               .bass = 4,
               .chord = 5,
               .chordVoices = 4,
               .arp = -1,
               .lead = 9,
               .echo = 10},
        .bassBase = 39,
        .chordBase = 55,
        .leadBase = 63,
        .leadSpan = 14,
        .leadVibrato = 0x24,
        .pans = {128, 120, 176, 84, 128, 64, 112, 144, 192, 128, 100, 128},
        .sections =
            {{2, sparseDrums | kickPart | snarePart | hatPart | bassPart | chordPart, 0, 0, 0, 3},
             {2, funkGroove | chordPart | fillPart, 0, 0, 0, 0},
             {2, funkGroove | chordPart | leadPart, 1, 0, 0, 1},
             {2, sparseDrums | kickPart | snarePart | hatPart | bassPart | chordPart | counterPart,
              0, 0, 0, 2},
             {.again = 2},
             {.again = 1},
             {2, funkGroove | chordPart | leadPart | counterPart | fillPart, 2, 0, 0, 1, 2},
             {.again = 2}},
        .loopSection = 2, // back to the chorus the song ends on
        .seed = 53,
        .mix = 1.361f,
        .toneLevel = 0.782f,
        .levels = {.kick = 0.720f,
                   .snare = 1.200f,
                   .hat = 1.076f,
                   .perc = 0.857f,
                   .bass = 0.603f,
                   .pad = 0.394f,
                   .arp = 1.000f,
                   .lead = 0.919f,
                   .echo = 1.366f},
        .air = 0.45f,
        .drive = 3.5f,
        .mellow = 0.28f,
    },

    // Row 5: ambient in C# lydian, 84 BPM (speed 8).
    SongPlan{
        .name = "tidal glass",
        .channels = 12,
        .speed = 6,
        .tempo = 112,
        .scale = {1, lydian},
        .progressions = {{0, 0, 1, 1, 5, 5, 4, 4},
                         {0, 1, 5, 5, 2, 1, 4, 4},
                         {5, 5, 2, 2, 1, 1, 4, 4},
                         {0, 5, 1, 4, 0, 2, 1, 1}},
        .cadence = 1,
        .sevenths = true,
        .drums = DrumStyle::halfTime,
        .bass = BassStyle::drone,
        .chords = ChordStyle::pad,
        .arp = ArpStyle::eighths,
        .lead = LeadStyle::sparse,
        .roles = {.hat = 6, .perc = 9, .bass = 3, .pad = 1, .arp = 2, .lead = 7, .counter = 8},
        .ch = {.kick = 0,
               .snare = 1,
               .hat = 2,
               .perc = 3,
               .bass = 4,
               .chord = 5,
               .chordVoices = 4,
               .arp = 9,
               .lead = 10,
               .echo = 11},
        .bassBase = 37,
        .chordBase = 56,
        .arpBase = 61,
        .leadBase = 61,
        .leadSpan = 9,
        .leadVibrato = 0x35,
        .pans = {128, 110, 168, 90, 128, 60, 100, 156, 196, 176, 128, 80},
        .sections =
            {{2, sparseDrums | kickPart | hatPart | chordPart | bassPart | arpPart, 0, 0, 0, 0},
             {2, ambientCalm | arpPart, 0, 0, 0, 1},
             {2, ambientCalm | leadPart | echoPart, 1, 0, 0, 2},
             {.again = 1},
             {2, sparseDrums | kickPart | snarePart | hatPart | chordPart | arpPart | counterPart,
              0, 0, 8, 3},
             {.again = 2},
             {2, ambientCalm | arpPart | leadPart | echoPart | percPart, 2, 0, 0, 0},
             {.again = 2}},
        .loopSection = 2, // back to the verse the song ends on
        .seed = 67,
        .mix = 1.064f,
        .toneLevel = 0.782f,
        .duck = false, // the pads float over the slow beat
        .levels = {.kick = 0.712f,
                   .snare = 1.200f,
                   .hat = 1.496f,
                   .perc = 1.000f,
                   .bass = 0.552f,
                   .pad = 0.417f,
                   .arp = 1.090f,
                   .lead = 1.226f,
                   .echo = 2.346f},
        .air = 1.0f,
        .drive = 4.5f,
        .mellow = 0.70f,
    },

    // Row 6: a four-channel ProTracker piece in A harmonic minor, 125 BPM.
    SongPlan{
        .name = "amiga days",
        .channels = 4,
        .scale = {9, minor},
        .progressions = {{0, 0, 5, 5, 3, 3, 4, 4},
                         {0, 5, 3, 4, 0, 5, 3, 4, 5, 5, 2, 2, 3, 3, 4, 4},
                         {3, 3, 0, 0, 5, 5, 4, 4},
                         {5, 3, 0, 4, 5, 3, 4, 4}},
        .raisedDominant = true,
        .drums = DrumStyle::amiga,
        .bass = BassStyle::walking,
        .chords = ChordStyle::chipArp,
        .arp = ArpStyle::eighths,
        .lead = LeadStyle::flowing,
        .roles = {.hat = 4,
                  .perc = 10,
                  .bass = 1,
                  .pad = 2,
                  .arp = 8,
                  .lead = 5,
                  .snareNote = 55,
                  .hatNote = 67,
                  .percNote = 43},
        .ch = {.kick = 0,
               .snare = 0,
               .hat = 0,
               .perc = 0,
               .bass = 1,
               .chord = 2,
               .chordVoices = 1,
               .arp = 2, // broken chords stand in for the arpeggio chords in some sections
               .lead = 3,
               .echo = -1},
        .bassBase = 36,
        .chordBase = 48,
        .arpBase = 41,
        .leadBase = 57,
        .leadSpan = 8,
        .sections = {{1, chordPart | hatPart | bassPart, 0},
                     {2, proTrackerGroove | leadPart, 1, 6, 0, 0},
                     {2, proTrackerGroove | leadPart | fillPart, 3, 5, 0, 1},
                     {.again = 1},
                     {.again = 2},
                     {2, sparseDrums | kickPart | snarePart | hatPart | bassPart | leadPart, 2, 7,
                      0, 2},
                     {2, drums | bassPart | arpPart | percPart | leadPart | fillPart, 2, 9, 0, 3},
                     {.again = 2},
                     {.again = 2}},
        .seed = 79,
        .mix = 0.832f,
        .toneLevel = 0.8f,
        .levels = {.kick = 0.900f,
                   .snare = 1.337f,
                   .hat = 1.884f,
                   .perc = 1.540f,
                   .bass = 0.726f,
                   .pad = 0.471f,
                   .arp = 1.954f,
                   .lead = 0.782f,
                   .echo = 1.000f},
        .air = 0.3f,
        .drive = 2.0f,
        .mellow = 0.70f,
    },

    // Row 7: synth-pop in C minor, 118 BPM.
    SongPlan{
        .name = "neon city",
        .tempo = 118,
        .scale = {0, minor},
        .progressions = {{0, 0, 3, 3, 5, 5, 6, 6},
                         {5, 6, 0, 0, 5, 6, 3, 4, 5, 6, 0, 3, 5, 3, 4, 4},
                         {3, 3, 0, 0, 6, 6, 4, 4}},
        .drums = DrumStyle::fourFloor,
        .bass = BassStyle::octave,
        .chords = ChordStyle::pad,
        .arp = ArpStyle::sixteenths,
        .lead = LeadStyle::flowing,
        .roles = {.clap = 7,
                  .hat = 2,
                  .openHat = 9,
                  .perc = 10,
                  .crash = 11,
                  .bass = 3,
                  .pad = 4,
                  .arp = 5,
                  .lead = 6,
                  .counter = 8},
        .bassBase = 36,
        .chordBase = 55,
        .arpBase = 60,
        .leadBase = 60,
        .leadSpan = 12,
        .leadVibrato = 0x33,
        .pans = {128, 128, 160, 96, 128, 72, 128, 184, 190, 128, 70, 128},
        .sections = {{1, chordPart | arpPart | bassPart | hatPart, 0},
                     {2, synthPopGroove | arpPart | fillPart, 0, 0, 0, 0},
                     {2, synthPopGroove | leadPart | echoPart | percPart, 1, 0, 0, 1},
                     {.again = 1},
                     {.again = 2},
                     {2,
                      sparseDrums | kickPart | snarePart | hatPart | chordPart | arpPart |
                          counterPart,
                      0, 0, 13, 2},
                     {.again = 2},
                     {.patterns = 2,
                      .parts = synthPopGroove | percPart | leadPart | arpPart | fillPart,
                      .melody = 1,
                      .lead = 12,
                      .harmony = 1,
                      .transpose = 2,
                      .level = 0.8f}},
        .loopSection = 2, // back to the chorus the song ends on
        .seed = 97,
        .mix = 1.009f,
        .toneLevel = 0.85f,
        .levels = {.kick = 0.720f,
                   .snare = 0.760f,
                   .hat = 1.803f,
                   .perc = 1.625f,
                   .bass = 0.564f,
                   .pad = 0.723f,
                   .arp = 1.679f,
                   .lead = 1.077f,
                   .echo = 1.141f},
        .air = 0.6f,
        .drive = 4.5f,
        .mellow = 0.50f,
    },

    // Row 8: big beat in G minor, 100 BPM.
    SongPlan{
        .name = "rusty engine",
        .tempo = 100,
        .scale = {7, minor},
        .progressions = {{0, 0, 3, 3, 0, 0, 4, 3},
                         {0, 0, 3, 3, 5, 5, 4, 4, 0, 6, 3, 3, 5, 6, 4, 4},
                         {3, 3, 6, 6, 5, 5, 4, 4},
                         {0, 6, 3, 3, 0, 6, 4, 4}},
        .drums = DrumStyle::bigBeat,
        .bass = BassStyle::walking,
        .chords = ChordStyle::stabs,
        .arp = ArpStyle::eighths,
        .lead = LeadStyle::syncopated,
        .roles = {.clap = 8,
                  .hat = 3,
                  .openHat = 4,
                  .perc = 7,
                  .crash = 9,
                  .bass = 1,
                  .stab = 2,
                  .arp = 6,
                  .lead = 5,
                  .counter = 11},
        .bassBase = 31,
        .chordBase = 55,
        .arpBase = 62,
        .leadBase = 55,
        .leadSpan = 11,
        .leadVibrato = 0x45,
        .pans = {128, 128, 166, 90, 128, 70, 128, 186, 200, 128, 60, 128},
        .sections = {{2, kickPart | snarePart | hatPart | bassPart, 0, 0, 0, 3},
                     {2, bigBeatGroove | chordPart | fillPart, 0, 0, 0, 0},
                     {.patterns = 2,
                      .parts = bigBeatGroove | chordPart | leadPart | echoPart,
                      .melody = 1,
                      .harmony = 1,
                      .level = 0.8f},
                     {2, sparseDrums | kickPart | snarePart | hatPart | arpPart | counterPart, 0, 0,
                      0, 2},
                     {.again = 2},
                     {.again = 1},
                     {.again = 2},
                     {.patterns = 2,
                      .parts = bigBeatGroove | arpPart | chordPart | fillPart,
                      .melody = 2,
                      .harmony = 3,
                      .level = 0.8f}},
        .seed = 103,
        .mix = 1.34f,
        .toneLevel = 0.85f,
        .staggeredStabs = true,
        .levels = {.kick = 0.540f,
                   .snare = 0.750f,
                   .hat = 1.311f,
                   .perc = 0.934f,
                   .bass = 0.470f,
                   .pad = 0.729f,
                   .arp = 1.713f,
                   .lead = 0.919f,
                   .echo = 1.114f},
        .air = 0.3f,
        .drive = 7.0f,
        .mellow = 0.26f,
        .snareDrive = 3,
        .inverted = {3, 8}, // hat and clap
    },

    // Row 9: acid techno in F phrygian, 132 BPM (speed 4).
    SongPlan{
        .name = "acid rain",
        .speed = 4,
        .tempo = 88,
        .scale = {5, phrygian},
        .progressions = {{0, 0, 1, 0, 5, 5, 6, 0},
                         {0, 0, 1, 1, 6, 6, 0, 0, 5, 5, 6, 6, 1, 1, 0, 0},
                         {5, 5, 6, 6, 1, 1, 0, 0},
                         {0, 1, 0, 6, 0, 1, 5, 6},
                         {0, 0, 1, 0, 5, 5, 6, 0, 0, 1, 0, 6, 5, 6, 1, 0}},
        .cadence = 1,
        .drums = DrumStyle::acid,
        .bass = BassStyle::acid,
        .chords = ChordStyle::pad,
        .arp = ArpStyle::sixteenths,
        .lead = LeadStyle::busy,
        .roles = {.hat = 4,
                  .openHat = 5,
                  .perc = 8,
                  .crash = 9,
                  .bass = 1,
                  .pad = 6,
                  .arp = 10,
                  .lead = 7,
                  .counter = 6},
        .bassBase = 41,
        .chordBase = 53,
        .arpBase = 65,
        .leadBase = 65,
        .leadSpan = 9,
        .leadVibrato = 0x26,
        .pans = {128, 128, 170, 90, 128, 70, 128, 186, 96, 128, 176, 128},
        .sections = {{1, kickPart | hatPart | bassPart | percPart, 0},
                     {2, acidGroove | snarePart | fillPart, 0, 0, 0, 0},
                     {2, acidGroove | chordPart | leadPart | echoPart, 2, 0, 0, 1},
                     {.again = 1},
                     {2, sparseDrums | kickPart | snarePart | hatPart | chordPart | leadPart, 1, 0,
                      0, 2},
                     {.again = 2},
                     {2, acidGroove | arpPart | chordPart | fillPart, 0, 0, 0, 3},
                     {.again = 2},
                     {2, acidGroove | arpPart, 0, 0, 0, 4}},
        .seed = 109,
        .mix = 1.452f,
        .toneLevel = 0.85f,
        .levels = {.kick = 0.489f,
                   .snare = 1.020f,
                   .hat = 0.731f,
                   .perc = 0.937f,
                   .bass = 0.542f,
                   .pad = 0.624f,
                   .arp = 1.626f,
                   .lead = 0.543f,
                   .echo = 1.368f},
        .air = 0.15f,
        .drive = 3.0f,
        .mellow = 0.170f,
    },
};

using InstrumentsOf = std::vector<Instrument> (*)(const SongPlan&);
// Indexed by the same row as the plans; swapping two entries would give a plan instruments its
// numbers do not fit. The functions take the finished plan because the drums' envelopes depend on
// its tempo.
const InstrumentsOf instrumentsOf[songCount] = {
    tranceInstruments,  electroInstruments, chiptuneInstruments,   drumAndBassInstruments,
    funkInstruments,    ambientInstruments, proTrackerInstruments, synthPopInstruments,
    bigBeatInstruments, acidInstruments};
// Breath in the sustained tones: soft noise under each loop, as many detuned voices and a bow
// or a breath would give. Drums and one-shots keep their own sound.
void addAir(Instrument& ins, float amount, uint32_t seed) {
    // Seeded by the caller, so the noise is the same on every run. One generator serves all
    // samples of the instrument in turn.
    Random rng(seed);
    for (Sample& s : ins.samples) {
        // The unlooped samples are the drums; leaving them out also keeps the division by the size
        // below away from an empty sample.
        if (s.loop == LoopType::none || s.data.empty()) continue;
        double power = 0;
        for (int8_t v : s.data)
            power += double(v) * v;
        // The root mean square is the tone's body. Measuring the breath against it rather than
        // against the peak gives a thin, spiky wave less noise than a full one.
        float rms = float(std::sqrt(power / double(s.data.size())));
        Wave noise(s.data.size());
        // Two one-pole low-passes in a row, each moving 12% of the way to its input per frame. The
        // second steepens the fall, which turns white noise into a soft rush.
        float low = 0, lower = 0;
        for (float& v : noise) {
            low += 0.12f * (rng.uniform() * 2 - 1 - low);
            lower += 0.12f * (low - lower);
            v = lower;
        }
        // The two filters leave the noise at a level that depends on chance, so its peak is
        // measured and divided out before it is mixed in.
        float noisePeak = 1e-9f, mixed = 1e-9f;
        for (float v : noise)
            noisePeak = std::max(noisePeak, std::fabs(v));
        Wave out(s.data.size());
        for (size_t i = 0; i < out.size(); ++i) {
            // The noise peaks at three times the amount times the body: with amount 0.3 and a body
            // of 40 it reaches 36 of 127.
            out[i] = s.data[i] + amount * rms * 3 * noise[i] / noisePeak;
            mixed = std::max(mixed, std::fabs(out[i]));
        }
        // Scaled down only if the sum would leave the 8-bit range: a peak of 150 is multiplied by
        // 0.85, one of 100 stays as it is. Without this the conversion to int8_t would wrap.
        for (size_t i = 0; i < out.size(); ++i)
            s.data[i] = int8_t(std::lround(out[i] * std::min(1.0f, 127.0f / mixed)));
    }
}

// A soft clip (tanh) of every sample, back to full scale: its peaks come down against its body.
void saturate(Instrument& ins, float drive) {
    // Runs over unlooped samples as well, so drums are clipped too; the caller decides which
    // instruments to leave out.
    for (Sample& s : ins.samples) {
        float peak = 1e-9f;
        Wave w(s.data.size());
        for (size_t i = 0; i < w.size(); ++i) {
            // With a drive of 2, full scale becomes tanh(2) = 0.96 and half scale tanh(1) = 0.76,
            // so after scaling back a half-scale value stands at 79% of the peak. A higher drive
            // lifts the quiet parts further. The curve is odd, so both signs are treated alike.
            w[i] = std::tanh(drive * s.data[i] / 127.0f);
            peak = std::max(peak, std::fabs(w[i]));
        }
        // Dividing by the largest magnitude brings every result within -127..127. A silent sample
        // stays silent, as its peak is the small starting value and not zero.
        for (size_t i = 0; i < w.size(); ++i)
            s.data[i] = int8_t(std::lround(127 * w[i] / peak));
    }
}

// A one-pole low-pass over every looped tone, back to full scale: the clip's upper harmonics
// rounded off. The loop is filtered as it repeats (a pass to settle, the next one kept), so it
// stays seamless.
void mellow(Instrument& ins, float amount) {
    for (Sample& s : ins.samples) {
        // Unlooped drums keep their attack. The test for an empty sample protects the read of its
        // first value below.
        if (s.loop == LoopType::none || s.data.empty()) continue;
        // The end is held to the data, so a loop length that reaches past it cannot lead the
        // passes out of bounds.
        size_t start = s.loopStart,
               end = std::min(s.data.size(), size_t(s.loopStart + s.loopLength));
        Wave w(s.data.size());
        // Starting from the first value instead of 0 spares the tone a filter that has to climb
        // from silence.
        float y = s.data[0];
        // What lies before the loop, such as the moving filter of the swept basses, is heard once
        // and is filtered once. Each step first updates y and then stores it.
        for (size_t i = 0; i < start; ++i)
            w[i] = y += amount * (s.data[i] - y);
        // Runs the filter through the loop and stores nothing: it is there to bring y to the value
        // it has at the loop's end. The pass below then starts as if the loop had just repeated,
        // and its first frame follows its last without a click.
        for (size_t i = start; i < end; ++i)
            y += amount * (s.data[i] - y);
        for (size_t i = start; i < end; ++i)
            w[i] = y += amount * (s.data[i] - y);
        // A low-pass lowers the peaks, so the wave is brought back to 127. Frames behind the loop,
        // if there are any, were not filtered and come out as silence; playback does not get that
        // far.
        float peak = 1e-9f;
        for (float v : w)
            peak = std::max(peak, std::fabs(v));
        for (size_t i = 0; i < w.size(); ++i)
            s.data[i] = int8_t(std::lround(127 * w[i] / peak));
    }
}

} // namespace

// Builds the plan, then its instruments, then treats the samples in a fixed order, and hands both
// to the arranger. Air comes first, so that the clip takes tone and breath together; the low-pass
// comes last, to round off the harmonics the clip has added. Every step reads its amount from the
// plan, and an amount of 0 skips it.
Module composeRow(int row) {
    // First, because planOfRow throws for a row outside the table, before that row is used as an
    // index below, and because it fills in the snare's number needed further down.
    SongPlan plan = planOfRow(row);
    std::vector<Instrument> instruments = instrumentsOf[row](plan);
    // Each instrument gets a seed of its own from the song's seed and its index, so no two share a
    // noise. The product may overflow; in unsigned arithmetic it wraps.
    if (plan.air > 0)
        for (size_t i = 0; i < instruments.size(); ++i)
            addAir(instruments[i], plan.air, plan.seed * 613u + uint32_t(i));
    // The hats keep their band: a clip would spread it into fizz.
    if (plan.drive > 0)
        for (size_t i = 0; i < instruments.size(); ++i)
            if (int(i + 1) != plan.roles.hat && int(i + 1) != plan.roles.openHat)
                saturate(instruments[i], plan.drive);
    // A second clip on top of the general one, for the plan that asks for it. Instrument numbers
    // count from 1, hence the - 1; a snare of 0, absent, would turn into a huge index, which at()
    // answers with an exception.
    if (plan.snareDrive > 0)
        saturate(instruments.at(size_t(plan.roles.snare - 1)), plan.snareDrive);
    // Turning the samples over changes no level: each value keeps its size and swaps its sign.
    // What changes is the sum with other parts that sound on the same row. A number beyond the
    // list throws through at().
    for (int i : plan.inverted)
        for (Sample& sample : instruments.at(size_t(i - 1)).samples)
            for (int8_t& v : sample.data)
                v = int8_t(-v);
    // All instruments are passed, hats included; the function itself skips what has no loop, so
    // the drums are not dulled.
    if (plan.mellow > 0)
        for (Instrument& ins : instruments)
            mellow(ins, plan.mellow);
    // The instruments are handed over rather than copied; they hold all the sample data and are
    // not used here again.
    return composeSong(plan, std::move(instruments));
}

SongPlan planOfRow(int row) {
    // The one range check of the row: songFile comes here through composeRow, so they rely on it.
    if (row < 0 || row >= songCount) throw std::out_of_range("song row");
    // A copy, so the changes below stay out of the shared table and every call starts from the
    // same plan.
    SongPlan plan = plans[row];
    // The drums the visuals watch sit where the program looks for them.
    const WatchedDrums& watched = watchedDrums[row];
    // These three numbers overwrite what the table says, so editing them there has no effect. The
    // other roles are the table's own.
    plan.roles.kick = watched.kick;
    plan.roles.kick2 = watched.kick2;
    plan.roles.snare = watched.snare;
    // A split other than 0 means that kick and snare share an instrument and are told apart by the
    // note. The kick is struck at the split itself, the lowest note that is still its own.
    if (watched.kitSplit) {
        plan.roles.kickNote = watched.kitSplit;
        // With a split at 60 a snare note of 48 passes, while 60 or more would sound the kick. It
        // is an error in the table rather than in the input, hence logic_error.
        if (plan.roles.snareNote >= watched.kitSplit)
            throw std::logic_error("a kit's snare note sits above its split");
    }
    return plan;
}

std::vector<uint8_t> songFile(int row) {
    Module m = composeRow(row);
    // One row is written in the four-channel format and the rest as Extended Modules. The writers
    // throw if the song breaks a rule of its format, and the exception reaches the caller.
    return row == fourChannelRow ? writeMod(m) : writeXm(m);
}

std::string songFileName(int row) {
    // The extension follows from the same test that picks the writer in songFile; the two have to
    // change together, or a file's name would not fit its contents.
    return "song-" + std::to_string(row) + (row == fourChannelRow ? ".mod" : ".xm");
}
