/*
 * Builds a tracker module from a song plan. Each new section is written pattern by pattern, part
 * after part, into a grid of 64 rows; a returning section repeats the orders of an earlier one. A
 * note is never overwritten, so the order in which the parts are written decides who gets a shared
 * cell. Chord voicings carry over from pattern to pattern, random choices are seeded from the
 * plan, and equal patterns are stored once. Mixing runs over the finished patterns, and the
 * ducking of pads then reads the mixed volumes.
 */
#include "tools/songs/compose.h"

#include "tools/songs/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace {

constexpr int rowsPerBar = 16;
constexpr int barsPerPattern = 4;
constexpr int patternRows = rowsPerBar * barsPerPattern;

struct Context {
    const SongPlan& plan;
    Pattern& p;
    const Section& section;
    int patternIndex; // within the section
    bool lastPattern; // of the section
    bool amiga;       // four-channel module: no key-off, no volume column
};

// True when at least one of the given bits is set, so echoPart | counterPart asks for either.
bool has(const Context& c, unsigned part) {
    return (c.section.parts & part) != 0;
}

int wrapDegree(int d) {
    // The second modulo brings negative degrees into range: -1 becomes 6. Chords count degrees in
    // sevens, so a plan's scale needs seven intervals.
    return ((d % 7) + 7) % 7;
}

// The lowest note of scale degree d at or above floor.
int noteAtOrAbove(const Scale& s, int d, int floor) {
    int pitchClass = (s.root + s.intervals[size_t(wrapDegree(d))]) % 12;
    // C++ remainders keep the sign, hence the added 12: for pitch class 9 and floor 40, -31 % 12
    // is -7, which becomes 5 and gives note 45.
    return floor + ((pitchClass - floor) % 12 + 12) % 12;
}

// Under the dominant of a harmonic-minor plan the seventh degree is raised a semitone.
int inHarmony(const SongPlan& plan, int chordDegree, int note) {
    if (!plan.raisedDominant || wrapDegree(chordDegree) != 4) return note;
    int seventh = (plan.scale.root + plan.scale.intervals[6]) % 12;
    // With root 9 and a seventh interval of 10 the seventh is pitch class 7, so note 67 becomes
    // 68. Other chord tones pass unchanged.
    return note % 12 == seventh ? note + 1 : note;
}

const std::vector<int>& progressionOf(const Context& c) {
    const std::vector<std::vector<int>>& all = c.plan.progressions;
    // The harmony number wraps around the list, which must hold at least one progression.
    return all[size_t(c.section.harmony) % all.size()];
}

// Chord root degree of the bar-th bar of the section (its first half).
int chordOf(const Context& c, int bar) {
    const std::vector<int>& prog = progressionOf(c);
    // The progression runs on through the section's patterns: bar 2 of pattern 1 is the seventh
    // bar and takes entry 6 % 4 = 2 of a four-chord progression. A bar of 4 is valid too and means
    // the first bar of the following pattern; the bass uses it to look ahead.
    return prog[size_t(c.patternIndex * barsPerPattern + bar) % prog.size()];
}

// The last bar of an 8-bar phrase, or of the section, turns to the cadence chord halfway.
bool splitBar(const Context& c, int bar) {
    // A negative cadence turns splitting off. Odd pattern indexes close an 8-bar phrase, as a
    // pattern is four bars, and a bar already on the cadence chord has nothing to turn to.
    return c.plan.cadence >= 0 && bar == barsPerPattern - 1 &&
           (c.patternIndex % 2 == 1 || c.lastPattern) &&
           wrapDegree(chordOf(c, bar)) != wrapDegree(c.plan.cadence);
}

// Chord root degree under a row of the pattern.
int chordAt(const Context& c, int row) {
    int bar = row / rowsPerBar;
    if (row % rowsPerBar >= rowsPerBar / 2 && splitBar(c, bar)) return c.plan.cadence;
    return chordOf(c, bar);
}

// Writes a note only into a cell without one and reports whether it did, so earlier parts win. An
// instrument of 0, a role the plan leaves out, writes nothing unless the note is a key-off.
// Channels below 0 and rows outside the pattern are refused as well.
bool put(Pattern& p, int row, int ch, int note, int ins, int volume, uint8_t effect = 0,
         uint8_t param = 0) {
    if (ch < 0 || row < 0 || row >= p.rows) return false;
    if (note != noteOff && ins <= 0) return false;
    Cell& cell = p.at(row, ch);
    if (cell.note != noNote) return false;
    cell.note = note;
    cell.instrument = note == noteOff ? 0 : uint8_t(ins);
    // Volumes 0 to 64 are stored as 0x10 to 0x50, which keeps 0 free to mean that no volume is
    // given; a negative volume asks for that.
    cell.volume = volume >= 0 ? uint8_t(0x10 + std::clamp(volume, 0, 64)) : 0;
    // Without an effect of its own the note leaves one already in the cell in place.
    if (effect || param) {
        cell.effect = effect;
        cell.param = param;
    }
    return true;
}

// Adds an effect to a cell whether or not it holds a note, but never replaces one: a slide or
// arpeggio written earlier outlasts a vibrato added later.
bool putEffect(Pattern& p, int row, int ch, uint8_t effect, uint8_t param) {
    if (ch < 0 || row < 0 || row >= p.rows) return false;
    Cell& cell = p.at(row, ch);
    if (cell.effect || cell.param) return false;
    cell.effect = effect;
    cell.param = param;
    return true;
}

// Ends the sound on a channel: key-off where there are envelopes, volume 0 on the Amiga. A note
// of another part on that row ends it anyway.
void release(const Context& c, int row, int ch) {
    if (c.p.at(row, ch).note != noNote) return;
    if (c.amiga)
        putEffect(c.p, row, ch, fx::setVolume, 0);
    else
        put(c.p, row, ch, noteOff, 0, -1);
}

// ---- drums ----

struct DrumGrid {
    // Each string holds 16 steps, one per row of a bar, and is indexed by the step, so none may be
    // shorter. In the kick, snare and hat rows 'x' is a loud hit, 'o' a soft one and '.' a rest;
    // kick2 sounds on 'x' alone.
    const char* kick;
    const char* kickAlt; // odd bars
    const char* snare;
    const char* hat;
    const char* hatBusy; // sections with percussion
    const char* kick2;
    const char* perc;
};

DrumGrid gridOf(DrumStyle s) {
    switch (s) {
    case DrumStyle::fourFloor:
        return {"x...x...x...x...", "x...x...x...x..o", "....x.......x...", "..x...x...x...x.",
                "o.x.o.x.o.x.o.xo", "................", "..............x."};
    case DrumStyle::breakbeat:
        return {"x.........x.....", "x.....x...x....x", "....x..o....x..o", "x.x.x.x.x.x.x.x.",
                "xoxoxoxoxoxoxoxo", "................", ".......x......x."};
    case DrumStyle::electro:
        return {"x..x..x...x.....", "x..x..x...x..x..", "....x.......x...", "x.x.x.x.x.x.x.x.",
                "xoxoxxxoxoxoxxxo", "................", "...........x..x."};
    case DrumStyle::funk:
        return {"x..x...x..x.....", "x..x......x..x..", "....x.o..o..x.o.", "x.x.x.x.x.x.x.x.",
                "xoxoxoxoxoxoxox.", "..........x.....", "..............x."};
    case DrumStyle::chip:
        return {"x.......x.x.....", "x.......x.x...x.", "....x.......x...", "..x...x...x...x.",
                "x.x.x.x.x.x.x.x.", "................", "...x.......x...."};
    case DrumStyle::halfTime:
        return {"x.........x.....", "x.........x..x..", "........x.......", "x...x...x...x...",
                "x.o.x.o.x.o.x.o.", "................", "......x.......x."};
    case DrumStyle::acid:
        return {"x...x...x...x...", "x...x...x...x.x.", "....x.......x...", "xoxoxoxoxoxoxoxo",
                "xoxoxoxoxoxoxoxo", "................", "..x...x...x...x."};
    case DrumStyle::bigBeat:
        return {"x.........x.x...", "x.....x...x.....", "....x.......x...", "x.x.x.x.x.x.x.x.",
                "x.xox.xox.xox.xo", "......x.........", "...x......x....."};
    case DrumStyle::amiga:
        return {"x.....x.x.......", "x.....x.x.x.....", "....x.......x...", "..x...x...x...x.",
                "x.x.x.x.x.x.x.x.", "................", ".............x.y"};
    }
    return {};
}

// A rest gives -1, which the callers test for before they write, and which lets fills and pickups
// see that a step is still free.
int hitVolume(char c, int loud, int soft) {
    return c == 'x' ? loud : c == 'o' ? soft : -1;
}

// A hit's volume, a little different from hit to hit as a player's would be.
int humanise(int v, Random& rng) {
    // A rest stays a rest, and a hit stays at 1 or more, so the variation cannot silence a quiet
    // one.
    return v < 0 ? v : std::clamp(v - rng.below(7), 1, 64);
}

// Writes one bar of drums, row by row. Within a row the order is kick, second kick, snare, clap,
// open hat, closed hat, percussion; where the plan puts several on one channel, the earlier one
// keeps the cell.
void drumBar(const Context& c, int bar) {
    const Roles& r = c.plan.roles;
    const Channels& ch = c.plan.ch;
    DrumGrid g = gridOf(c.plan.drums);
    // The seed takes in the section's parts but not its number, so sections with the same parts
    // get the same variations at the same pattern and bar. That helps composeSong find equal
    // patterns.
    Random rng(c.plan.seed * 7717u + uint32_t(c.patternIndex) * 131u + uint32_t(bar) * 17u +
               c.section.parts);
    int base = bar * rowsPerBar;
    bool phraseEnd = bar == barsPerPattern - 1 && (c.lastPattern || c.patternIndex % 2 == 1);
    bool fill = has(c, fillPart) && phraseEnd;
    // Every fourth bar that is no fill ends with a pickup into the next.
    bool pickup = bar == barsPerPattern - 1 && !fill;
    bool sparse = has(c, sparseDrums);
    bool ghosts = c.plan.drums == DrumStyle::breakbeat || c.plan.drums == DrumStyle::funk ||
                  c.plan.drums == DrumStyle::bigBeat || c.plan.drums == DrumStyle::halfTime ||
                  c.plan.drums == DrumStyle::electro;
    for (int i = 0; i < rowsPerBar; ++i) {
        int row = base + i;
        if (has(c, kickPart)) {
            const char* k = bar % 2 ? g.kickAlt : g.kick;
            // Sparse drums ignore the grid: one kick on the first step, and below one snare on
            // step 12.
            int v = sparse ? (i == 0 ? 56 : -1) : hitVolume(k[i], 64, 40);
            // In a fill the second half of the bar has a single kick on step 8; the snare roll
            // takes the rest.
            if (fill && i >= 8) v = i == 8 ? 64 : -1;
            if (pickup && !sparse && i == 14 && v < 0) v = 44;
            // Kicks at the full 64 are not varied, so the main beats stay even.
            if (v >= 0) put(c.p, row, ch.kick, r.kickNote, r.kick, v == 64 ? v : humanise(v, rng));
            if (!sparse && r.kick2 && g.kick2[i] == 'x')
                put(c.p, row, ch.kick, r.kick2Note, r.kick2, 60);
        }
        if (has(c, snarePart)) {
            int v = sparse ? (i == 12 ? 40 : -1) : hitVolume(g.snare[i], 56, 18);
            // The roll climbs by 5 a step, from 24 on step 8 to 59 on step 15.
            if (fill && i >= 8) v = 24 + (i - 8) * 5;
            // About a third of the roll's odd steps drop out, so that it does not run as an even
            // row of sixteenths; chip drums keep them all.
            if (fill && i >= 8 && c.plan.drums != DrumStyle::chip && i % 2 && rng.below(3) == 0)
                v = -1;
            // Ghost notes come in only where the step is still a rest, on steps 7 and 15.
            if (v < 0 && ghosts && !sparse && (i == 7 || i == 15) && rng.below(3) == 0) v = 12;
            if (pickup && !sparse && i == 15 && v < 0) v = 26;
            if (v >= 0) {
                put(c.p, row, ch.snare, r.snareNote, r.snare, humanise(v, rng));
                // The clap doubles the grid's loud hits, not the roll's added ones, and goes to
                // the percussion channel. Being written first, it keeps the cell from a percussion
                // hit on the same row.
                if (r.clap && g.snare[i] == 'x' && !sparse)
                    put(c.p, row, ch.perc, r.clapNote, r.clap, humanise(40, rng));
            }
        }
        // With percussion the open hat takes the closed hat's place on its steps (and chokes
        // on the next closed one, as on a kit).
        bool openStep =
            has(c, percPart) && r.openHat && i % 4 == 2 &&
            (c.plan.drums == DrumStyle::fourFloor || c.plan.drums == DrumStyle::acid || i == 14);
        // Written before the closed hat, because put then refuses the closed one on this row.
        if (openStep && has(c, hatPart)) put(c.p, row, ch.hat, r.openHatNote, r.openHat, 30);
        if (has(c, hatPart) && r.hat) {
            const char* h = has(c, percPart) ? g.hatBusy : g.hat;
            int v = hitVolume(h[i], 28, 20);
            // The pickup fills only steps 13 and 15, and only where the grid rests.
            if (pickup && i >= 12 && v < 0 && i % 2) v = 12;
            if (v >= 0) put(c.p, row, ch.hat, r.hatNote, r.hat, humanise(v, rng));
        }
        // 'x' a low, 'y' a higher tom (three semitones up)
        if (has(c, percPart) && r.perc && g.perc[i] != '.')
            put(c.p, row, ch.perc, r.percNote + (g.perc[i] == 'y' ? 3 : 0), r.perc, 36);
    }
    // The crash marks the section's first row. It comes after the loop, so a clap or percussion
    // hit already on row 0 keeps the cell.
    if (bar == 0 && c.patternIndex == 0 && r.crash && has(c, kickPart) && !sparse)
        put(c.p, 0, ch.perc, r.crashNote, r.crash, 24);
}

// ---- bass ----

void bassBar(const Context& c, int bar, Random& rng) {
    const SongPlan& plan = c.plan;
    int degree = chordOf(c, bar);
    int base = bar * rowsPerBar;
    int nextDegree = splitBar(c, bar) ? chordAt(c, base + 8) : chordOf(c, bar + 1);
    int root = noteAtOrAbove(plan.scale, degree, plan.bassBase);
    // Searched from the root upwards, so the fifth lies above it even when the root is high.
    int fifth = noteAtOrAbove(plan.scale, degree + 4, root);
    int next = noteAtOrAbove(plan.scale, nextDegree, plan.bassBase);
    // The second half of a split bar plays the same figure on the cadence chord's root.
    int shift = noteAtOrAbove(plan.scale, chordAt(c, base + 8), plan.bassBase) - root;
    int ins = plan.roles.bass, chn = plan.ch.bass;
    auto note = [&](int i, int n, int v, uint8_t e = 0, uint8_t prm = 0) {
        put(c.p, base + i, chn, i >= 8 ? n + shift : n, ins, humanise(v, rng), e, prm);
    };
    switch (plan.bass) {
    case BassStyle::offbeat:
        for (int i = 2; i < 16; i += 4)
            note(i, root, 60);
        break;
    case BassStyle::rolling:
        for (int i = 0; i < 16; ++i)
            if (i % 4) note(i, i == 15 ? next : root, i % 4 == 2 ? 60 : 44);
        break;
    case BassStyle::octave:
        for (int i = 0; i < 16; i += 2)
            note(i, i % 4 ? root + 12 : root, i % 4 ? 48 : 60);
        break;
    case BassStyle::reese:
        note(0, root, 60);
        if (rng.below(2)) note(6, root, 52);
        // A tone portamento needs another pitch to slide to, so the fifth stands in when the next
        // root is the same as this one.
        note(10, next == root ? fifth : next, 56, fx::tonePorta, 0x18);
        // The key-off on the last step separates the bars. Four-channel modules have none, so
        // there the note rings on.
        if (!c.amiga) put(c.p, base + 15, chn, noteOff, 0, -1);
        break;
    case BassStyle::funk: {
        static const int offs[] = {0, 3, 6, 7, 10, 11, 14};
        for (int i : offs) {
            int n = root;
            if (i == 3 || i == 14) n = root + 12;
            if (i == 7) n = fifth;
            // A semitone below the next root, or the same note an octave higher when that would
            // fall under the bass floor: with both at 36, 35 is too low and 47 is taken.
            if (i == 11) n = next - 1 >= plan.bassBase ? next - 1 : next + 11;
            // The step is left out about one time in three.
            if (i == 6 && rng.below(3) == 0) continue;
            int v = (i == 3 || i == 11) ? 36 : 60;
            if (i == 14 && rng.below(2))
                note(i, n, 44, fx::portaDown, 0x08);
            else
                note(i, n, v);
        }
        break;
    }
    case BassStyle::acid: {
        // One 16-step line a song, transposed to each chord.
        Random line(plan.seed * 7919u + 13);
        static const int steps[] = {0, 0, 12, 0, 3, 0, 7, 12, 0, 10, 0, 5, 12, 0, 7, 3};
        for (int i = 0; i < 16; ++i) {
            // The three draws come before the step can be skipped, so each step has its own three
            // numbers whatever happened to the steps before it.
            float u = line.uniform();
            bool slide = line.uniform() < 0.25f;
            bool accent = line.uniform() < 0.35f;
            // Only steps off the beat may rest; steps 0, 4, 8 and 12 are always played.
            if (u < 0.22f && i % 4) continue;
            // A stride of 5 has no factor in common with 16, so the bar visits each entry of the
            // table once; the seed picks where it starts.
            int n = root + steps[(i * 5 + int(plan.seed)) % 16];
            // Step 0 never slides, so each bar starts with a plain attack.
            note(i, n, accent ? 64 : 42, slide && i ? fx::tonePorta : 0, slide && i ? 0x60 : 0);
        }
        break;
    }
    case BassStyle::chip:
        for (int i = 0; i < 16; i += 2) {
            static const int shape[] = {0, 0, 12, 0, 7, 0, 12, 7};
            // The 7 in the table marks the chord's own fifth and is not a number of semitones:
            // over a diminished chord the fifth lies 6 above the root.
            note(i, shape[i / 2] == 7 ? fifth : root + shape[i / 2], i % 4 ? 44 : 60);
        }
        break;
    case BassStyle::drone:
        // The drone is struck again only at the pattern's start or on a new chord, and otherwise
        // holds.
        if (bar == 0 || degree != chordOf(c, bar - 1)) note(0, root, 56);
        // In a split bar the note helper already moves the root to the cadence chord's root; in
        // other bars the fifth gives the second half its movement.
        note(8, shift ? root : fifth, 40);
        break;
    case BassStyle::walking: {
        int walk[] = {root, root, root + 12, root, fifth, root, root + 12, next - 1};
        // The closing step, next - 1, can fall one under the floor: with next and the floor both
        // at 36 it is 35, and 36 is played instead.
        for (int i = 0; i < 8; ++i)
            note(i * 2, std::max(walk[i], plan.bassBase), i % 2 ? 44 : 60);
        break;
    }
    }
}

// ---- chords ----

std::vector<int> chordDegrees(const SongPlan& plan, int degree) {
    // Thirds stacked by scale degree. Degrees may pass 6, as they are wrapped when turned into
    // notes.
    std::vector<int> d = {degree, degree + 2, degree + 4};
    if (plan.sevenths) d.push_back(degree + 6);
    return d;
}

// Voices of a chord near the previous voicing (fewest semitones moved), above chordBase.
std::vector<int> voiceChord(const SongPlan& plan, int degree, const std::vector<int>& previous,
                            int base) {
    std::vector<int> degrees = chordDegrees(plan, degree);
    std::vector<int> best;
    int bestCost = 1 << 30;
    // Tries each chord tone as the lowest and stacks the others upwards from base. After 48 52 55
    // with base 48, an F major chord could be 53 57 60 (15 semitones moved), 57 60 65 (27) or 48
    // 53 57 (3), and the last is taken.
    for (size_t inversion = 0; inversion < degrees.size(); ++inversion) {
        std::vector<int> notes;
        int floor = base;
        for (size_t k = 0; k < degrees.size(); ++k) {
            int d = degrees[(k + inversion) % degrees.size()];
            int n = inHarmony(plan, degree, noteAtOrAbove(plan.scale, d, floor));
            notes.push_back(n);
            // Starting the search one above the last note keeps the voices in rising order; the
            // floor follows the raised seventh where there is one.
            floor = n + 1;
        }
        int cost = 0;
        for (size_t k = 0; k < notes.size() && k < previous.size(); ++k)
            cost += std::abs(notes[k] - previous[k]);
        // Strictly less, so ties go to the earlier inversion. Without a previous voicing each
        // costs 0, and the song's first chord comes out in root position.
        if (cost < bestCost) {
            bestCost = cost;
            best = notes;
        }
    }
    return best;
}

// Writes the pattern's chords in the plan's style, one channel per voice. voicing comes in as the
// chord sounded last and goes out the same way, so the chords also connect across patterns and
// sections.
void chordPattern(const Context& c, std::vector<int>& voicing) {
    const SongPlan& plan = c.plan;
    // With fewer channels than chord tones the lowest voices are kept.
    int voices = std::min<int>(plan.ch.chordVoices, plan.sevenths ? 4 : 3);
    for (int bar = 0; bar < barsPerPattern; ++bar) {
        int degree = chordOf(c, bar);
        int base = bar * rowsPerBar;
        // The same chord again keeps its voicing, since repeating it costs no movement.
        voicing = voiceChord(plan, degree, voicing, plan.chordBase);
        bool split = splitBar(c, bar);
        std::vector<int> second =
            split ? voiceChord(plan, chordAt(c, base + 8), voicing, plan.chordBase) : voicing;
        bool swell = has(c, swellPart) && c.patternIndex == 0 && bar == 0;
        auto chord = [&](int row, int ins, int v) {
            // Rows 8 and up take the cadence chord's voicing; in a bar that is not split second is
            // a copy of voicing.
            const std::vector<int>& notes = row >= 8 ? second : voicing;
            for (int k = 0; k < voices; ++k)
                put(c.p, base + row, plan.ch.chord + k, notes[size_t(k)], ins, v);
        };
        // Struck chords may start their upper voices further into the sample: attacks that
        // begin in the same phase add up to one crest.
        auto struck = [&](int row, int ins, int v) {
            const std::vector<int>& notes = row >= 8 ? second : voicing;
            for (int k = 0; k < voices; ++k) {
                bool later = plan.staggeredStabs && k;
                // The offset grows with the voice: 2, 6 and 12 for voices 1, 2 and 3, while the
                // lowest voice starts at the sample's beginning.
                put(c.p, base + row, plan.ch.chord + k, notes[size_t(k)], ins, v,
                    later ? fx::sampleOffset : 0, later ? uint8_t(k * k + k) : 0);
            }
        };
        switch (plan.chords) {
        case ChordStyle::none:
            break;
        case ChordStyle::pad:
            // A pad is struck only at the pattern's start or when the chord changes, so equal bars
            // ring through.
            if (bar == 0 || degree != chordOf(c, bar - 1)) {
                chord(0, c.section.pad ? c.section.pad : plan.roles.pad, swell ? 8 : 36);
                // The swell rises through the volume column, so that the mix scales it.
                if (swell)
                    for (int k = 0; k < voices; ++k)
                        for (int row = 1; row <= 8; ++row) {
                            Cell& cell = c.p.at(row, plan.ch.chord + k);
                            if (cell.note == noNote && !cell.volume)
                                cell.volume = uint8_t(0x10 + 8 + 28 * row / 8);
                        }
            }
            if (split) chord(8, c.section.pad ? c.section.pad : plan.roles.pad, 36);
            break;
        case ChordStyle::stabs: {
            static const int electro[] = {0, 3, 6, 10, 12};
            static const int offbeat[] = {2, 6, 10, 14};
            if (plan.drums == DrumStyle::electro || plan.drums == DrumStyle::bigBeat)
                for (int row : electro)
                    struck(row, plan.roles.stab, row == 0 ? 44 : 34);
            else
                for (int row : offbeat)
                    struck(row, plan.roles.stab, 40);
            break;
        }
        case ChordStyle::ePiano:
            // Odd bars come in two steps late.
            struck(bar % 2 ? 2 : 0, plan.roles.stab, 40);
            struck(6, plan.roles.stab, 30);
            struck(10, plan.roles.stab, 36);
            for (int k = 0; k < voices; ++k) {
                // These key-offs end the chords struck on steps 6 and 10, so that the stabs stay
                // short.
                put(c.p, base + 8, plan.ch.chord + k, noteOff, 0, -1);
                put(c.p, base + 13, plan.ch.chord + k, noteOff, 0, -1);
            }
            break;
        case ChordStyle::chipArp: {
            // The lowest voice is struck; the arpeggio adds the other two above it.
            for (int i = 0; i < rowsPerBar; ++i) {
                const std::vector<int>& notes = i >= 8 ? second : voicing;
                int root = notes[0];
                int third = notes[1] - root, fifth = notes[2] - root;
                // The parameter packs the two distances from the lowest note into half a byte
                // each, hence the limit of 15: 48 52 55 gives 4 and 7, so 0x47.
                uint8_t arp = uint8_t((std::min(third, 15) << 4) | std::min(fifth, 15));
                // The note is struck on each beat; the rows between repeat the effect, which works
                // only on rows that carry it.
                if (i % 4 == 0)
                    put(c.p, base + i, plan.ch.chord, root, plan.roles.pad, i ? 32 : 40,
                        fx::arpeggio, arp);
                else
                    putEffect(c.p, base + i, plan.ch.chord, fx::arpeggio, arp);
            }
            break;
        }
        }
        // The next bar is then voiced from the cadence chord, the one heard last.
        if (split) voicing = second;
    }
}

// Runs up and down the chord over two octaves, with a voicing of its own that is kept apart from
// the chord part's. k is the position in the run and is separate from the row, as it starts over
// with the harmony.
void arpPattern(const Context& c, std::vector<int>& voicing) {
    const SongPlan& plan = c.plan;
    Random rng(plan.seed * 389u + uint32_t(c.patternIndex) * 53u);
    int step = plan.arp == ArpStyle::eighths ? 2 : 1;
    for (int row = 0, k = 0; row < patternRows; row += step, ++k) {
        // The harmony can change only at the start and the middle of a bar, so those are the rows
        // where the chord is voiced.
        if (row % (rowsPerBar / 2) == 0) {
            int previous = voicing.empty() ? -1 : voicing[0];
            voicing = voiceChord(plan, chordAt(c, row), voicing, plan.arpBase);
            // In mid-bar the run starts over only if the lowest note has moved; otherwise it
            // carries on through the change.
            if (voicing[0] != previous && row % rowsPerBar) k = 0;
        }
        std::vector<int> tones = voicing;
        for (int n : voicing)
            tones.push_back(n + 12);
        std::vector<int> upDown = tones;
        // The way down leaves out the top and bottom tones, so neither sounds twice in a row when
        // the run repeats. A triad gives 6 tones up and 4 down, a cycle of 10 steps.
        for (size_t j = tones.size() - 2; j >= 1; --j)
            upDown.push_back(tones[j]);
        if (row % rowsPerBar == 0) k = 0;
        put(c.p, row, plan.ch.arp, upDown[size_t(k) % upDown.size()], plan.roles.arp,
            humanise(row % 4 == 0 ? 40 : 28, rng));
    }
}

// ---- melody ----

struct MelodyNote {
    int row, length, note;
    bool glide;
};

// Draws note lengths until two bars are full and returns the rows where notes start. A length
// listed more often is drawn more often: in the flowing style 4 makes up three of the eight
// entries.
std::vector<int> rhythmOf(LeadStyle style, Random& rng) {
    std::vector<int> lengths;
    switch (style) {
    case LeadStyle::flowing:
        lengths = {2, 4, 4, 4, 6, 6, 8, 2};
        break;
    case LeadStyle::busy:
        lengths = {1, 1, 2, 2, 2, 2, 4, 4};
        break;
    case LeadStyle::syncopated:
        lengths = {3, 3, 3, 2, 2, 1, 4, 6};
        break;
    case LeadStyle::sparse:
        lengths = {8, 8, 12, 4, 16, 6};
        break;
    }
    std::vector<int> onsets;
    int row = 0;
    while (row < 2 * rowsPerBar) {
        onsets.push_back(row);
        row += lengths[size_t(rng.below(int(lengths.size())))];
    }
    // The end mark closes the last note: a length is the distance to the next entry, so a note
    // starting at 28 lasts 4 rows even if 8 was drawn. Readers must stop one entry early.
    onsets.push_back(2 * rowsPerBar);
    return onsets;
}

// Four bars: a two-bar question whose contour climbs to the top of the lead's span, and its
// answer: the same motif a third higher, displaced by a sixteenth and falling to rest on the
// chord's root. Notes on the beats meet the chords; the notes between move by step.
std::vector<MelodyNote> melody(const Context& c, int seed) {
    const SongPlan& plan = c.plan;
    Random rhythmRandom(plan.seed * 131u + uint32_t(seed) * 977u + 7);
    std::vector<int> question = rhythmOf(plan.lead, rhythmRandom), answer = question;
    // Starts off the beat move one row later if that still leaves them before the next one: 0, 6,
    // 12 becomes 0, 7, 12. The first start and the end mark stay, so the answer remains two bars
    // long.
    for (size_t k = 1; k + 1 < answer.size(); ++k)
        if (answer[k] % 4 && answer[k] + 1 < answer[k + 1]) answer[k] += 1;
    std::vector<MelodyNote> out;
    // Each variant has a register of its own: low, middle or high in the lead's span.
    int start = plan.leadSpan * (1 + 2 * (seed % 3)) / 6;
    for (int half = 0; half < 2; ++half) {
        const std::vector<int>& onsets = half ? answer : question;
        // Seeded alike for both halves, so that the answer sets out from the same draws as the
        // question; a single generator across both would lose the likeness.
        Random pitch(plan.seed * 31u + uint32_t(seed) * 101u + 3);
        int degree = std::min(start + 2 * half, plan.leadSpan);
        bool climbed = false;
        for (size_t k = 0; k + 1 < onsets.size(); ++k) {
            int row = half * 2 * rowsPerBar + onsets[k];
            int length = onsets[k + 1] - onsets[k];
            bool last = k + 2 == onsets.size();
            int chord = chordAt(c, row);
            int previous = degree;
            // The question climbs, the answer falls; now and then a step against the line.
            int direction = (half ? -1 : 1) * (pitch.below(4) ? 1 : -1);
            if (row % 8 == 0 || last) {
                int target = degree + direction * (1 + pitch.below(2));
                // Happens once, on the first strong or last note in the question's second bar.
                if (!half && !climbed && onsets[k] >= rowsPerBar) {
                    target = plan.leadSpan; // the phrase's high point
                    climbed = true;
                }
                // A chord tone, and another one than the note before when there is a choice.
                int bestDegree = degree, bestDistance = 1 << 20;
                // Looks for the chord tone nearest the target: root, third or fifth, but only the
                // root for the answer's last note. Staying on the same degree costs 2 extra: over
                // chord 0, from degree 4 with target 5, degree 4 scores 3 and degree 7 scores 2,
                // so the line moves to 7. Ties go to the lower degree.
                for (int d = 0; d <= plan.leadSpan; ++d) {
                    int w = wrapDegree(d - chord);
                    bool tone = last && half == 1 ? w == 0 : (w == 0 || w == 2 || w == 4);
                    int distance = std::abs(d - target) + (d == degree && !last ? 2 : 0);
                    if (tone && distance < bestDistance) {
                        bestDistance = distance;
                        bestDegree = d;
                    }
                }
                degree = bestDegree;
            } else if (row % 4 == 0) {
                // Off the strong beats the line passes by step.
                degree = std::clamp(degree + direction, 0, plan.leadSpan);
            } else {
                static const int steps[] = {-1, 1, -1, 1, -1, 1, -2, 2, 0};
                // Mostly single steps, with a skip of two or a repeated note now and then, held
                // within the lead's span.
                degree = std::clamp(degree + steps[pitch.below(9)], 0, plan.leadSpan);
            }
            // Only moves of one or two degrees may glide, and never the first note of a half,
            // which has no neighbour in its phrase.
            bool glide = k > 0 && std::abs(degree - previous) <= 2 && degree != previous &&
                         pitch.uniform() < 0.18f;
            // Phrases breathe: the last note of each half is shortened to leave a rest.
            if (last && length > 4) length -= 2;
            int n = inHarmony(plan, chord, scaleNote(plan.scale, degree, plan.leadBase));
            out.push_back({row, length, n, glide});
        }
    }
    return out;
}

void leadPattern(const Context& c) {
    const SongPlan& plan = c.plan;
    // The variant repeats when the progression does: eight chords fill two patterns, so the
    // patterns alternate between variants 0 and 1, while four chords or fewer give one variant.
    // The factor 16 keeps the section melodies' seeds apart.
    int seed =
        c.section.melody * 16 + c.patternIndex % std::max<int>(1, int(progressionOf(c).size()) / 4);
    std::vector<MelodyNote> notes = melody(c, seed);
    // A section may name its own lead instrument; 0 means the plan's.
    int chn = plan.ch.lead, ins = c.section.lead ? c.section.lead : plan.roles.lead;
    for (size_t k = 0; k < notes.size(); ++k) {
        const MelodyNote& m = notes[k];
        bool accentHit = m.row % 16 == 0;
        if (m.glide && !c.amiga)
            put(c.p, m.row, chn, m.note, ins, 50, fx::tonePorta, 0x40);
        else
            put(c.p, m.row, chn, m.note, ins, accentHit ? 56 : 48);
        // Written before the vibrato below, which therefore finds these rows taken. A first row
        // that carries a glide keeps it.
        if (plan.lead == LeadStyle::busy && m.length >= 4)
            for (int r = m.row; r < m.row + m.length; ++r)
                putEffect(c.p, r, chn, fx::arpeggio, 0x0C);
        // The vibrato sets in two rows after the attack, and only on longer notes.
        if (m.length >= 6)
            for (int r = m.row + 2; r < m.row + m.length; ++r) {
                if (c.amiga)
                    putEffect(c.p, r, chn, 0x6, 0x01); // vibrato with a slow fade
                else
                    putEffect(c.p, r, chn, fx::vibrato, plan.leadVibrato);
            }
        int end = m.row + m.length;
        // Notes that touch need no release, as the next one ends the last. A note that ends with
        // the pattern gets none either, for there is no row 64 to write to.
        bool gap = k + 1 == notes.size() || notes[k + 1].row > end;
        if (gap && end < patternRows) release(c, end, chn);
    }
}

void echoPattern(const Context& c) {
    const SongPlan& plan = c.plan;
    // Goes from the bottom up, so that where echo and lead share a channel the row read is still
    // free of echoes; going down, an echo would be echoed again. The first three rows have no
    // source within the pattern and stay empty.
    for (int row = patternRows - 1; row >= 3; --row) {
        Cell src = c.p.at(row - 3, plan.ch.lead);
        if (src.note == noNote) continue;
        // Two fifths of the lead's volume: 56 gives 22 and 48 gives 19. Key-offs are copied too,
        // without a volume, so the echo ends three rows after the lead.
        int v = src.volume ? (src.volume - 0x10) * 2 / 5 : 20;
        put(c.p, row, plan.ch.echo, src.note, src.instrument, src.note == noteOff ? -1 : v);
    }
}

void counterPattern(const Context& c) {
    const SongPlan& plan = c.plan;
    for (int bar = 0; bar < barsPerPattern; ++bar) {
        for (int half = 0; half < 2; ++half) {
            int degree = chordAt(c, bar * rowsPerBar + half * 8);
            // Each half bar gets one note, the chord's third and then its fifth, counted from an
            // octave below the lead's base. It uses the echo's channel, where an echo already
            // written keeps its cell.
            int n = scaleNote(plan.scale, degree + (half ? 4 : 2), plan.leadBase - 12);
            put(c.p, bar * rowsPerBar + half * 8, plan.ch.echo, n, plan.roles.counter, 34);
        }
    }
}

// Gives notes without an effect their channel's panning. It has to run after the parts are
// written: a panning effect put in earlier would make putEffect refuse vibrato, arpeggio or a
// release on that cell.
void applyPanning(const SongPlan& plan, Pattern& p) {
    for (size_t chn = 0; chn < plan.pans.size() && int(chn) < p.channels; ++chn)
        for (int row = 0; row < p.rows; ++row) {
            Cell& cell = p.at(row, int(chn));
            if (cell.note != noNote && cell.note != noteOff && !cell.effect && !cell.param) {
                cell.effect = fx::panning;
                cell.param = plan.pans[chn];
            }
        }
}

// Instruments (1 based) that play the drums.
std::vector<bool> drumSlots(const SongPlan& plan, size_t instruments) {
    // One entry more than there are instruments, so that the 1-based number indexes it directly;
    // entry 0 stays false.
    std::vector<bool> drum(instruments + 1);
    const Roles& r = plan.roles;
    for (int ins : {r.kick, r.kick2, r.snare, r.clap, r.hat, r.openHat, r.perc, r.crash})
        if (ins > 0 && size_t(ins) <= instruments) drum[size_t(ins)] = true;
    return drum;
}

// Tells pitched notes from drum hits, key-offs and empty cells; transposing and ducking depend on
// it. An instrument number past the list counts as a tone.
bool isTone(const std::vector<bool>& drum, const Cell& cell) {
    return cell.note != noNote && cell.note != noteOff && cell.instrument &&
           !(cell.instrument < drum.size() && drum[cell.instrument]);
}

// The level of a part: drums at the song's mix, tones a step below them, each part at its own
// level on top.
float levelOf(const SongPlan& plan, MixPart part) {
    const Levels& l = plan.levels;
    // Tones carry toneLevel on top of the mix: with a mix of 0.5 and a toneLevel of 0.8, a part
    // level of 1 gives 0.4, while a drum at 1 gets 0.5.
    float tone = plan.mix * plan.toneLevel;
    switch (part) {
    case MixPart::kick:
        return plan.mix * l.kick;
    case MixPart::snare:
        return plan.mix * l.snare;
    case MixPart::hats:
        return plan.mix * l.hat;
    case MixPart::perc:
        return plan.mix * l.perc;
    case MixPart::bass:
        return tone * l.bass;
    case MixPart::chords:
        return tone * l.pad;
    case MixPart::arp:
        return tone * l.arp;
    case MixPart::lead:
        return tone * l.lead;
    case MixPart::echo:
        return tone * l.echo;
    }
    return plan.mix;
}

// A cell's volume replaces its sample's; a sample keeps the level of the part that first strikes
// it (the four-channel format loses the volume of cells that carry an effect). A pattern below
// the song's level gives each note it strikes a volume of its own.
void applyMix(Module& m, const SongPlan& plan, const std::vector<float>& patternLevel) {
    auto scale = [](int v, float k) { return std::clamp(int(std::lround(v * k)), 0, 64); };
    // Indexed by the 1-based instrument number; -1 means not struck yet, which a real level of 0
    // must not be mistaken for.
    std::vector<float> sampleLevel(m.instruments.size() + 1, -1.0f);
    // Follows the orders and not the pattern list, so that the first strike is the first one
    // heard.
    for (uint8_t order : m.orders) {
        const Pattern& p = m.patterns[order];
        for (int row = 0; row < p.rows; ++row)
            for (int chn = 0; chn < p.channels; ++chn) {
                const Cell& cell = p.at(row, chn);
                if (cell.note == noNote || cell.note == noteOff || !cell.instrument ||
                    cell.instrument > m.instruments.size() || sampleLevel[cell.instrument] >= 0)
                    continue;
                sampleLevel[cell.instrument] = levelOf(plan, mixPartOf(plan, chn, cell));
            }
    }
    for (size_t i = 0; i < m.instruments.size(); ++i)
        for (Sample& s : m.instruments[i].samples)
            s.volume =
                uint8_t(scale(s.volume, sampleLevel[i + 1] >= 0 ? sampleLevel[i + 1] : plan.mix));
    // A volume without a note (a swell) belongs to the part struck last on its channel.
    for (size_t index = 0; index < m.patterns.size(); ++index) {
        Pattern& p = m.patterns[index];
        float level = patternLevel[index];
        for (int chn = 0; chn < p.channels; ++chn) {
            float k = plan.mix;
            for (int row = 0; row < p.rows; ++row) {
                Cell& cell = p.at(row, chn);
                bool struck = cell.note != noNote && cell.note != noteOff && cell.instrument;
                if (struck) k = levelOf(plan, mixPartOf(plan, chn, cell));
                // Only the range 0x10 to 0x50 sets a volume; other values in this column are
                // commands and stay as they are.
                if (cell.volume >= 0x10 && cell.volume <= 0x50)
                    cell.volume = uint8_t(0x10 + scale(cell.volume - 0x10, k * level));
                else if (struck && level != 1 && cell.instrument <= m.instruments.size()) {
                    const Instrument& ins = m.instruments[cell.instrument - 1];
                    size_t sample = ins.keymap[size_t(std::clamp(cell.note, 0, 95))];
                    if (sample < ins.samples.size())
                        cell.volume = uint8_t(0x10 + scale(ins.samples[sample].volume, level));
                }
                // Four-channel modules use this effect for releases and other volume changes, so
                // it follows the mix as the volume column does.
                if (cell.effect == fx::setVolume)
                    cell.param = uint8_t(scale(cell.param, k * level));
            }
        }
    }
}

// Pads dip on every kick and swell back over the next two rows through the volume column.
void duckPads(const SongPlan& plan, Pattern& p, const std::vector<bool>& drum) {
    const Channels& ch = plan.ch;
    for (int k = 0; k < ch.chordVoices; ++k) {
        // level is the volume the pad was struck at, or -1 while nothing sounds. A dip does not
        // lower it, so a later kick dips from the full level again.
        int chn = ch.chord + k, level = -1;
        for (int row = 0; row < p.rows; ++row) {
            Cell& cell = p.at(row, chn);
            if (cell.note == noteOff) level = -1;
            if (isTone(drum, cell)) level = cell.volume ? cell.volume - 0x10 : 64;
            const Cell& kick = p.at(row, ch.kick);
            // Only the main kick ducks the pad, and pads under 6 are too quiet to bother.
            if (level < 6 || kick.note == noNote || kick.instrument != plan.roles.kick) continue;
            // A volume without a note is a step of a swell or a slide written for a kick just
            // before; either is left to finish.
            if (cell.volume && cell.note == noNote) continue;
            int dipped = level / 3;
            cell.volume = uint8_t(0x10 + dipped);
            // The two rows' slides come back as close to the level as whole steps reach, never
            // above it.
            int ticks = plan.speed - 1, rise = level - dipped;
            // A slide acts on each tick of a row but the first. At speed 6 a pad at 36 dips to 12
            // and has 24 to regain over 5 ticks a row: the first slide is 3 and adds 15, the
            // second is 1 and adds 5, ending at 32.
            int first = std::clamp((rise + 2 * ticks - 1) / (2 * ticks), 1, 15);
            int slides[] = {first, std::clamp((rise - first * ticks) / ticks, 0, 15)};
            for (int r = row + 1; r <= row + 2 && r < p.rows; ++r) {
                Cell& next = p.at(r, chn);
                int slide = slides[r - row - 1];
                // A new note or a volume already in the way ends the recovery.
                if (next.note != noNote || next.volume || !slide) break;
                next.volume = uint8_t(0x70 + slide);
            }
        }
    }
}

// Compares the whole content field by field, so two patterns count as equal only if they play the
// same. The size check comes first because the loop indexes both by the cells of a.
bool samePattern(const Pattern& a, const Pattern& b) {
    if (a.rows != b.rows || a.channels != b.channels) return false;
    for (size_t i = 0; i < a.cells.size(); ++i) {
        const Cell &x = a.cells[i], &y = b.cells[i];
        if (x.note != y.note || x.instrument != y.instrument || x.volume != y.volume ||
            x.effect != y.effect || x.param != y.param)
            return false;
    }
    return true;
}

} // namespace

// Finds the part a cell belongs to, going from the surest sign to the weakest. Drums are known by
// their instrument, as they may share a channel with other parts; the echo is known only by its
// channel, since it plays the lead's instrument. What nothing claims counts as chords.
MixPart mixPartOf(const SongPlan& plan, int channel, const Cell& cell) {
    const Roles& r = plan.roles;
    int ins = cell.instrument;
    if (ins == r.kick || ins == r.kick2) {
        // A kit: notes below the kick's are its snare.
        bool kit = r.kick == r.snare;
        return !kit || cell.note >= r.kickNote ? MixPart::kick : MixPart::snare;
    }
    if (ins == r.snare || ins == r.clap) return MixPart::snare;
    if (ins == r.hat || ins == r.openHat) return MixPart::hats;
    if (ins == r.perc || ins == r.crash) return MixPart::perc;
    // Where echo and lead share a channel they cannot be told apart, and both are mixed as lead.
    if (channel == plan.ch.echo && plan.ch.echo != plan.ch.lead) return MixPart::echo;
    if (ins == r.bass) return MixPart::bass;
    if (ins == r.arp && channel == plan.ch.arp) return MixPart::arp;
    if (channel == plan.ch.lead) return MixPart::lead;
    return MixPart::chords;
}

// Turns a scale degree of any size into a note; degree 0 is the lowest root at or above base. In C
// major from 60, degree 8 is one octave and one step up: 60 + 12 + 2 = 74.
int scaleNote(const Scale& s, int degree, int base) {
    int size = int(s.intervals.size());
    int first = base + ((s.root - base) % 12 + 12) % 12;
    // Rounds down for negative degrees, where plain division would round towards zero: with seven
    // steps, -1 gives octave -1 and step 6, and -7 gives octave -1 and step 0.
    int octave = degree >= 0 ? degree / size : -((-degree + size - 1) / size);
    int step = degree - octave * size;
    return first + 12 * octave + s.intervals[size_t(step)];
}

double patternSeconds(const SongPlan& plan) {
    // A tick lasts 2.5 / tempo seconds and a row lasts speed ticks: at speed 6 and tempo 125, 64
    // rows take 7.68 seconds.
    return patternRows * plan.speed * 2.5 / plan.tempo;
}

Module composeSong(const SongPlan& plan, std::vector<Instrument> instruments) {
    Module m;
    m.name = plan.name;
    m.channels = plan.channels;
    m.speed = plan.speed;
    m.tempo = plan.tempo;
    m.instruments = std::move(instruments);
    bool amiga = plan.channels == 4;
    std::vector<bool> drum = drumSlots(plan, m.instruments.size());
    std::vector<int> chordVoicing, arpVoicing;
    std::vector<std::pair<size_t, size_t>> played; // each section's orders
    std::vector<float> patternLevel;
    for (size_t s = 0; s < plan.sections.size(); ++s) {
        const Section& section = plan.sections[s];
        // Taken before the section adds its orders, so the restart points at its first one.
        if (int(s) == plan.loopSection) m.restart = int(m.orders.size());
        size_t first = m.orders.size();
        if (section.again >= 0) {
            // A return can only repeat a section whose orders exist already; naming itself is
            // refused too.
            if (size_t(section.again) >= s) throw std::invalid_argument("a return plays ahead");
            auto [from, to] = played[size_t(section.again)];
            // The bounds were copied beforehand, so the loop ends although the list grows while it
            // is read. No new notes are made, and the returning section's own parts, transposition
            // and level are not used.
            for (size_t o = from; o < to; ++o)
                m.orders.push_back(m.orders[o]);
        }
        for (int i = 0; i < section.patterns && section.again < 0; ++i) {
            Pattern p(patternRows, plan.channels);
            Context c{plan, p, section, i, i + 1 == section.patterns, amiga};
            Random rng(plan.seed * 1000u + uint32_t(s) * 37u + uint32_t(i));
            // Drums come first so that on shared channels they keep their cells. The lead has to
            // be in place before the echo, which copies it, and the counter line fills what the
            // echo leaves free.
            for (int bar = 0; bar < barsPerPattern; ++bar)
                drumBar(c, bar);
            if (has(c, leadPart)) leadPattern(c);
            if (has(c, bassPart))
                for (int bar = 0; bar < barsPerPattern; ++bar)
                    bassBar(c, bar, rng);
            if (has(c, chordPart)) chordPattern(c, chordVoicing);
            if (has(c, arpPart) && plan.ch.arp >= 0) arpPattern(c, arpVoicing);
            if (has(c, echoPart) && plan.ch.echo >= 0) echoPattern(c);
            if (has(c, counterPart) && plan.ch.echo >= 0) counterPattern(c);
            // Parts that rest in this pattern let their last note go.
            struct Silent {
                unsigned part;
                int channel, count;
            };
            const Silent silent[] = {{bassPart, plan.ch.bass, 1},
                                     {chordPart, plan.ch.chord, plan.ch.chordVoices},
                                     {arpPart, plan.ch.arp, 1},
                                     {leadPart, plan.ch.lead, 1},
                                     {echoPart | counterPart, plan.ch.echo, 1}};
            // Without this a note held over from the pattern before would sound on. release leaves
            // a cell with a note alone, so another part that starts on this row keeps its attack.
            for (const Silent& q : silent)
                if (!has(c, q.part) && q.channel >= 0)
                    for (int k = 0; k < q.count; ++k)
                        release(c, 0, q.channel + k);
            // Done once all parts are written, so echoes move with the lead. Drums stay, as their
            // note decides how the sample sounds.
            if (section.transpose)
                for (Cell& cell : p.cells)
                    if (isTone(drum, cell)) cell.note += section.transpose;
            applyPanning(plan, p);
            size_t index = 0;
            // The search covers patterns of earlier sections too. Orders are single bytes, so a
            // song can have at most 256 different patterns.
            while (index < m.patterns.size() && !samePattern(m.patterns[index], p))
                ++index;
            if (index == m.patterns.size()) {
                m.patterns.push_back(std::move(p));
                // Has to grow together with m.patterns, since applyMix looks up the level by
                // pattern index.
                patternLevel.push_back(section.level);
            }
            m.orders.push_back(uint8_t(index));
        }
        // Recorded for returning sections as well, which keeps the list in step with the section
        // numbers and lets a return name another return.
        played.emplace_back(first, m.orders.size());
    }
    // Must come before the ducking: applyMix does not scale slides, so their sizes have to be
    // worked out from volumes already mixed.
    applyMix(m, plan, patternLevel);
    // Ducking works through the volume column, which four-channel modules lack.
    if (plan.duck && !amiga && plan.chords == ChordStyle::pad && plan.ch.kick >= 0)
        for (Pattern& p : m.patterns)
            duckPads(plan, p, drum);
    return m;
}
