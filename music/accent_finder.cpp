#include "music/accent_finder.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr uint32_t watchedInstruments = 32;

// Trackers write four rows to a beat and sixteen to a bar, so in nearly every module the rows
// 0, 8, 16, ... of a pattern are beats one and three (where a kick drum sits) and rows 4, 12,
// 20, ... beats two and four (the back beats, where a snare sits).
bool onDownBeat(const ModuleStrike& s) {
    return s.row % 8 == 0;
}
bool onBackBeat(const ModuleStrike& s) {
    return s.row % 8 == 4;
}
bool onBeat(const ModuleStrike& s) {
    return s.row % 4 == 0;
}

struct InstrumentCount {
    uint32_t strikes = 0;    // all strikes
    uint32_t beat = 0;       // on any beat row
    uint32_t down = 0;       // on the down beats
    uint32_t back = 0;       // on the back beats
    uint64_t noteSum = 0;    // for the mean note
    uint32_t downSpread = 0; // order positions with a down-beat strike
    uint32_t backSpread = 0; // order positions with a back-beat strike
    uint32_t lastDown = ~0u, lastBack = ~0u;
};

// How strongly an instrument marks a set of rows: its strikes there, times the share of its
// strikes that fall there (a kick on every down beat beats a hi-hat on every other row), times
// the share of the module's order positions in which it does so (one that plays all through
// beats one that plays in a single section).
double beatScore(uint32_t there, uint32_t strikes, uint32_t spread, uint32_t positions) {
    if (there == 0 || strikes == 0 || positions == 0) return 0;
    return double(there) * there / strikes * spread / positions;
}

// The best by score; among equals the lower mean note (the low register), then the lower number.
uint32_t best(const std::vector<InstrumentCount>& counts, uint32_t except,
              double (*score)(const InstrumentCount&, uint32_t), uint32_t positions) {
    uint32_t chosen = 0;
    double chosenScore = 0, chosenNote = 0;
    for (uint32_t i = 1; i <= watchedInstruments; ++i) {
        const InstrumentCount& c = counts[i];
        if (i == except || c.strikes == 0) continue;
        double s = score(c, positions);
        double note = double(c.noteSum) / c.strikes;
        if (s <= 0) continue;
        if (chosen == 0 || s > chosenScore || (s == chosenScore && note < chosenNote)) {
            chosen = i;
            chosenScore = s;
            chosenNote = note;
        }
    }
    return chosen;
}

double downScore(const InstrumentCount& c, uint32_t positions) {
    // An instrument that carries the beat strikes mostly on beat rows.
    if (2 * c.beat < c.strikes) return 0;
    return beatScore(c.down, c.strikes, c.downSpread, positions);
}
double backScore(const InstrumentCount& c, uint32_t positions) {
    return beatScore(c.back, c.strikes, c.backSpread, positions);
}
double strikeScore(const InstrumentCount& c, uint32_t) {
    return c.strikes;
}

} // namespace

// The rule, for any module that is not one of the built-in songs:
//  - Accent A (the metaballs' burst) goes to the instrument that carries the beat: of the
//    instruments struck mostly on beat rows (row divisible by 4), the one with the highest
//    down-beat score (rows divisible by 8, see beatScore); among equals the lower register.
//  - Accent B (the stars' pulse) goes to the instrument with the highest back-beat score (rows
//    4 past a multiple of 8), other than A.
//  - Without drums (no instrument struck mostly on beat rows with a down-beat strike), A goes to
//    the most frequently struck instrument; B, like A when nothing strikes a back beat, to the
//    most frequently struck one other than A, or to A itself in a module of one instrument.
FoundAccents findAccents(const std::vector<ModuleStrike>& strikes) {
    std::vector<InstrumentCount> counts(watchedInstruments + 1);
    uint32_t positions = 0, lastPosition = ~0u;
    for (const ModuleStrike& s : strikes) {
        if (s.instrument < 1 || s.instrument > watchedInstruments) continue;
        if (s.position != lastPosition) {
            ++positions;
            lastPosition = s.position;
        }
        InstrumentCount& c = counts[s.instrument];
        ++c.strikes;
        c.noteSum += s.note;
        if (onBeat(s)) ++c.beat;
        if (onDownBeat(s)) {
            ++c.down;
            if (c.lastDown != s.position) ++c.downSpread;
            c.lastDown = s.position;
        }
        if (onBackBeat(s)) {
            ++c.back;
            if (c.lastBack != s.position) ++c.backSpread;
            c.lastBack = s.position;
        }
    }

    FoundAccents found{};
    found.instrumentA = best(counts, 0, downScore, positions);
    found.onTheBeat = found.instrumentA != 0;
    if (!found.onTheBeat) found.instrumentA = best(counts, 0, strikeScore, positions);
    found.instrumentB = best(counts, found.instrumentA, backScore, positions);
    if (found.instrumentB == 0)
        found.instrumentB = best(counts, found.instrumentA, strikeScore, positions);
    if (found.instrumentB == 0) found.instrumentB = found.instrumentA;
    return found;
}

int findNoteBarShift(const std::vector<ModuleStrike>& strikes) {
    constexpr int windowLength = 60, builtInLowest = 30;
    uint32_t perNote[120] = {};
    for (const ModuleStrike& s : strikes)
        if (s.note < 120 && s.instrument <= watchedInstruments) ++perNote[s.note];
    int bestShift = 0;
    uint64_t bestCount = 0;
    for (int lowest = 0; lowest + windowLength <= 120; ++lowest) {
        uint64_t count = 0;
        for (int n = lowest; n < lowest + windowLength; ++n)
            count += perNote[n];
        int shift = lowest - builtInLowest;
        if (count > bestCount || (count == bestCount && std::abs(shift) < std::abs(bestShift))) {
            bestCount = count;
            bestShift = shift;
        }
    }
    return bestShift;
}
