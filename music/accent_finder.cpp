#include "music/accent_finder.h"

#include <algorithm>
#include <bitset>
#include <cstdlib>

namespace {

constexpr uint32_t watchedInstruments = 32;
// An instrument struck at no more notes than this is played as a drum: trackers strike drum
// samples at one fixed pitch (or a few, for a kit on one instrument).
constexpr size_t drumNotes = 3;
// Accents further apart than this no longer read as a beat.
constexpr double longestAccentGap = 4.0; // seconds

// Trackers write four rows to a beat and sixteen to a bar, so in nearly every module the rows
// 0, 8, 16, ... of a pattern are beats one and three of a bar (where a kick drum sits, also in
// broken beats) and rows 4, 12, 20, ... beats two and four (the back beats, where a snare sits).
bool onDownBeat(const ModuleStrike& s) {
    return s.row % 8 == 0;
}
bool onBackBeat(const ModuleStrike& s) {
    return s.row % 8 == 4;
}

struct InstrumentCount {
    uint32_t strikes = 0;
    uint32_t down = 0; // on the down beats
    uint32_t back = 0; // on the back beats
    std::bitset<120> notes;
    uint64_t noteSum = 0;    // for the mean note
    uint32_t lastRow = 0;    // walk row of the latest strike
    uint32_t longestGap = 0; // rows between two strikes in a row, at most
    bool regular = false;    // no gap longer than longestAccentGap
};

struct Choice {
    uint32_t instrument = 0;
    double score = 0;
    double meanNote = 0;
};

// Keeps the better of the choice so far and instrument i: the higher score, among equals the
// lower mean note (the low register), then the lower number.
void consider(Choice& best, uint32_t i, double score, const InstrumentCount& c) {
    double meanNote = double(c.noteSum) / c.strikes;
    if (score <= 0) return;
    if (best.instrument == 0 || score > best.score ||
        (score == best.score && meanNote < best.meanNote))
        best = {i, score, meanNote};
}

// The drum that marks the given beats best: strikes there, times the share of its strikes that
// fall there (a kick on every down beat beats a hi-hat on every row). Drums that keep playing
// (regular) go first; only when none of them strikes there do the others count. 0 when no drum
// strikes there.
uint32_t bestDrum(const std::vector<InstrumentCount>& counts, uint32_t except,
                  uint32_t InstrumentCount::*there) {
    Choice regular, any;
    for (uint32_t i = 1; i <= watchedInstruments; ++i) {
        const InstrumentCount& c = counts[i];
        if (i == except || c.strikes == 0 || c.notes.count() > drumNotes) continue;
        double score = double(c.*there) * (c.*there) / c.strikes;
        if (c.regular) consider(regular, i, score, c);
        consider(any, i, score, c);
    }
    return regular.instrument != 0 ? regular.instrument : any.instrument;
}

uint32_t mostStruck(const std::vector<InstrumentCount>& counts, uint32_t except) {
    Choice best;
    for (uint32_t i = 1; i <= watchedInstruments; ++i)
        if (i != except && counts[i].strikes > 0) consider(best, i, counts[i].strikes, counts[i]);
    return best.instrument;
}

} // namespace

// The rule, for any module that is not one of the built-in songs (which keep their table):
//  - Drums are the instruments struck at three notes or fewer. A drum is regular when, from its
//    first strike to its last, it never rests longer than 4 seconds at the module's starting
//    tempo.
//  - Accent A (the metaballs' burst) goes to the drum that marks the down beats best (rows 0, 8,
//    16, ... of each pattern; see bestDrum), a regular one if any strikes there.
//  - Accent B (the stars' pulse) goes to the drum other than A that marks the back beats best
//    (rows 4, 12, 20, ...), again a regular one first.
//  - The fallback, for modules without drums (no drum strikes a down beat): A goes to the most
//    frequently struck instrument. When no other drum strikes a back beat, B goes to the most
//    frequently struck instrument other than A, and to A itself in a module of one instrument.
FoundAccents findAccents(const ModuleDescription& module) {
    std::vector<InstrumentCount> counts(watchedInstruments + 1);
    for (const ModuleStrike& s : module.strikes) {
        if (s.instrument < 1 || s.instrument > watchedInstruments || s.note >= 120) continue;
        InstrumentCount& c = counts[s.instrument];
        c.longestGap = std::max(c.longestGap, s.walkRow - (c.strikes == 0 ? s.walkRow : c.lastRow));
        c.lastRow = s.walkRow;
        ++c.strikes;
        c.notes.set(s.note);
        c.noteSum += s.note;
        if (onDownBeat(s)) ++c.down;
        if (onBackBeat(s)) ++c.back;
    }
    const double rowSeconds = module.rowSeconds > 0 ? module.rowSeconds : 0.12;
    for (InstrumentCount& c : counts)
        c.regular = c.strikes > 1 && c.longestGap * rowSeconds <= longestAccentGap;

    FoundAccents found{};
    found.instrumentA = bestDrum(counts, 0, &InstrumentCount::down);
    found.onTheBeat = found.instrumentA != 0;
    if (!found.onTheBeat) found.instrumentA = mostStruck(counts, 0);
    found.instrumentB = bestDrum(counts, found.instrumentA, &InstrumentCount::back);
    if (found.instrumentB == 0) found.instrumentB = mostStruck(counts, found.instrumentA);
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
