// The arranger: a song is a plan (tempo, key, chord progression, the styles of its parts and a
// list of sections), and the arranger writes its patterns bar by bar. Rows: 4 a beat, 16 a bar,
// 64 a pattern.
#pragma once

#include "tools/songs/module.h"

#include <cstdint>
#include <vector>

struct Scale {
    int root;                   // pitch class 0..11 (0 = C)
    std::vector<int> intervals; // semitones above the root, ascending, first 0
};

// Note of scale degree `degree` (any integer; 7 steps of a 7-note scale = an octave up), counted
// from the first root at or above `base`.
int scaleNote(const Scale& s, int degree, int base);

enum class DrumStyle { fourFloor, breakbeat, electro, funk, chip, halfTime, acid, bigBeat, amiga };
enum class BassStyle { offbeat, rolling, octave, reese, funk, acid, chip, drone, walking };
enum class ChordStyle { none, pad, stabs, chipArp, ePiano };
enum class ArpStyle { none, sixteenths, eighths };
enum class LeadStyle { flowing, busy, syncopated, sparse };

// Parts a section plays.
enum Part : unsigned {
    kickPart = 1,
    snarePart = 2,
    hatPart = 4,
    bassPart = 8,
    chordPart = 16,
    arpPart = 32,
    leadPart = 64,
    echoPart = 128,
    percPart = 256,
    fillPart = 512,     // a drum fill in the section's last bar
    sparseDrums = 1024, // kick once and snare once a bar (breakdowns)
    swellPart = 2048,   // chords fade in over the first bar
    counterPart = 4096, // second melody an octave below the lead, on the echo channel
};

struct Section {
    int patterns;
    unsigned parts;
    int melody;   // melody variant (seed) of the lead
    int lead = 0; // instrument overrides for this section, 0 = the plan's
    int pad = 0;
    int harmony = 0;   // which of the plan's progressions the section plays
    int transpose = 0; // semitones every tone of the section is lifted (a key change)
    int again = -1;    // plays the patterns of this earlier section once more (a return)
    float level = 1;   // the section's volume against the song's mix (a climax a step down)
};

// Instrument numbers (1 based, 0 = absent) and the note each drum is struck at.
struct Roles {
    int kick = 0, kick2 = 0, snare = 0, clap = 0, hat = 0, openHat = 0, perc = 0, crash = 0;
    int bass = 0, pad = 0, stab = 0, arp = 0, lead = 0, counter = 0;
    int kickNote = 48, kick2Note = 45, snareNote = 50, clapNote = 51, hatNote = 54,
        openHatNote = 56, percNote = 43, crashNote = 61;
};

// Channel of each part, -1 = none. Parts may share a channel (the four-channel song); then the
// first one written on a row keeps it.
struct Channels {
    int kick = 0, snare = 1, hat = 2, perc = 3, bass = 4, chord = 5, chordVoices = 3, arp = 8,
        lead = 9, echo = 10;
};

// The parts a listener tells apart, each at a level of its own in the mix.
enum class MixPart { kick, snare, hats, perc, bass, chords, arp, lead, echo };
constexpr int mixPartCount = 9;

// Volumes of the parts against the song's mix (drums) and tone level (the rest).
struct Levels {
    float kick = 1, snare = 1, hat = 1, perc = 1; // snare with clap, hat with open hat
    float bass = 1, pad = 1, arp = 1, lead = 1;   // pad with stabs and chord arpeggios
    float echo = 1; // the echo channel: the lead's echo and the counter-melody
};

struct SongPlan {
    const char* name;
    int channels = 12, speed = 6, tempo = 125;
    Scale scale;
    // Chord root degree per bar, repeated; the sections choose one (verse, chorus, bridge...).
    std::vector<std::vector<int>> progressions;
    // Phrase ends (every 8 bars and a section's last bar) turn to this degree in their second
    // half; -1: no cadence.
    int cadence = 4;
    bool sevenths = false; // four-note chords
    bool raisedDominant =
        false; // minor key with a major chord on the fifth degree (harmonic minor)
    DrumStyle drums = DrumStyle::fourFloor;
    BassStyle bass = BassStyle::offbeat;
    ChordStyle chords = ChordStyle::pad;
    ArpStyle arp = ArpStyle::none;
    LeadStyle lead = LeadStyle::flowing;
    Roles roles;
    Channels ch;
    int bassBase = 36, chordBase = 55, arpBase = 60, leadBase = 60; // lowest notes of the parts
    int leadSpan = 11;                                              // scale degrees of the lead
    uint8_t leadVibrato = 0x34;
    std::vector<uint8_t> pans; // channel panning 0..255 (absent: the samples' own)
    std::vector<Section> sections;
    int loopSection = 1; // the song loops back to this section
    uint32_t seed = 1;
    float mix = 1;               // scales every volume of the song
    float toneLevel = 0.5;       // scales the tones' volumes against the drums'
    bool duck = true;            // pads dip after each kick and swell back
    bool staggeredStabs = false; // struck chords start their upper voices later in the sample
    Levels levels;
    float air = 0;        // breath noise in the sustained tones, against their own level
    float drive = 0;      // saturation baked into the samples: less peak against their body
    float mellow = 0;     // the tones' low-pass after it (one-pole coefficient, 0 = none)
    float snareDrive = 0; // a further soft clip of the snare: its attack down against its body
    // Instruments (1 based) whose samples play upside down, so that their attacks fall against
    // the other parts' swing instead of on top of it: the same sound, a lower peak.
    std::vector<int> inverted;
};

Module composeSong(const SongPlan& plan, std::vector<Instrument> instruments);

// The part a struck cell on `channel` plays.
MixPart mixPartOf(const SongPlan& plan, int channel, const Cell& cell);

// Seconds one order of 64 rows lasts.
double patternSeconds(const SongPlan& plan);
