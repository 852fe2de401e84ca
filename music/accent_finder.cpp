#include "music/accent_finder.h"

#include <algorithm>
#include <bitset>
#include <cstdlib>

namespace {

constexpr uint32_t watchedInstruments = 32;
// An instrument struck at no more notes than this in the whole module is played as a drum:
// trackers strike drum samples at one fixed pitch (or a few, for a kit on one instrument).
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

// One instrument's strikes within one stretch (order position).
struct StretchCount {
    uint32_t strikes = 0;
    uint32_t down = 0;     // on the down beats
    uint32_t back = 0;     // on the back beats
    uint64_t noteSum = 0;  // for the mean note
    uint32_t firstRow = 0; // walk rows of the first and the latest strike
    uint32_t lastRow = 0;
    uint32_t longestRest = 0; // rows without a strike, at most, counting from the stretch's
                              // start and to its end
};

struct Stretch {
    uint32_t startRow = 0; // walk row of its first row
    uint32_t rows = 0;
    StretchCount counts[watchedInstruments + 1];
};

struct Candidate {
    uint32_t instrument = 0;
    double score = 0;
    uint32_t strikes = 0;
    double meanNote = 0;
};

// Keeps the better of the candidate so far and instrument i: the higher score, among equals the
// more strikes, then the lower mean note (the low register), then the lower number.
void consider(Candidate& best, uint32_t i, double score, const StretchCount& c) {
    if (c.strikes == 0) return;
    const double meanNote = double(c.noteSum) / c.strikes;
    if (best.instrument == 0 || score > best.score ||
        (score == best.score &&
         (c.strikes > best.strikes || (c.strikes == best.strikes && meanNote < best.meanNote))))
        best = {i, score, c.strikes, meanNote};
}

struct Judge {
    const Stretch& stretch;
    const bool* isDrum;   // per instrument, over the whole module
    uint32_t regularRows; // the longest rest of an instrument that keeps the beat

    bool strikes(uint32_t i) const { return i != 0 && stretch.counts[i].strikes > 0; }
    bool regular(uint32_t i) const {
        return strikes(i) && stretch.counts[i].longestRest <= regularRows;
    }

    // The drum other than `except` that marks the given beats best: strikes there, times the
    // share of its strikes that fall there (a kick on every down beat beats a hi-hat on every
    // row); only drums that keep playing through the stretch when `regularOnly`. 0 when none
    // strikes there.
    uint32_t bestDrum(uint32_t except, uint32_t StretchCount::*there, bool regularOnly) const {
        Candidate best;
        for (uint32_t i = 1; i <= watchedInstruments; ++i) {
            const StretchCount& c = stretch.counts[i];
            if (i == except || !isDrum[i] || c.*there == 0 || (regularOnly && !regular(i)))
                continue;
            consider(best, i, double(c.*there) * (c.*there) / c.strikes, c);
        }
        return best.instrument;
    }

    // The instrument other than `except` with the shortest longest rest in the stretch (the
    // most regular); 0 when no other one strikes in it.
    uint32_t mostRegular(uint32_t except) const {
        Candidate best;
        for (uint32_t i = 1; i <= watchedInstruments; ++i)
            if (i != except)
                consider(best, i, -double(stretch.counts[i].longestRest), stretch.counts[i]);
        return best.instrument;
    }
};

} // namespace

// The rule, for any module that is not one of the built-in songs (which keep their table). Every
// order position is a stretch of its own with its own choice, since drums change from section to
// section of a song:
//  - Drums are the instruments struck at three notes or fewer in the whole module. An instrument
//    keeps the beat in a stretch when it never rests longer than 4 seconds there (at the
//    module's starting tempo), counted from the stretch's start and to its end.
//  - Accent A (the metaballs' burst) goes to the drum that marks the down beats best (rows 0, 8,
//    16, ... of the pattern; see bestDrum) among the drums keeping the beat.
//  - A stretch without such a beat keeps the previous stretch's A where that one keeps the beat
//    here, else takes the most regular instrument of the stretch where that one keeps the beat,
//    else a drum on the down beats that rests longer, else the most regular instrument all the
//    same. A stretch without strikes carries the previous choice over.
//  - Accent B (the stars' pulse) goes to the drum other than A that marks the back beats best
//    (rows 4, 12, 20, ...), one keeping the beat first; else it stays with the previous
//    stretch's B where that one strikes here; else the most regular instrument other than A;
//    else A itself.
FoundAccents findAccents(const ModuleDescription& module) {
    const size_t positions = module.orderRows.size();
    std::vector<Stretch> stretches(positions);
    uint32_t walkRow = 0;
    for (size_t p = 0; p < positions; ++p) {
        stretches[p].startRow = walkRow;
        stretches[p].rows = module.orderRows[p];
        walkRow += module.orderRows[p];
    }
    std::bitset<120> notes[watchedInstruments + 1];
    for (const ModuleStrike& s : module.strikes) {
        if (s.instrument < 1 || s.instrument > watchedInstruments || s.note >= 120 ||
            s.position >= positions)
            continue;
        Stretch& stretch = stretches[s.position];
        StretchCount& c = stretch.counts[s.instrument];
        c.longestRest =
            std::max(c.longestRest, s.walkRow - (c.strikes == 0 ? stretch.startRow : c.lastRow));
        c.lastRow = s.walkRow;
        ++c.strikes;
        c.noteSum += s.note;
        if (onDownBeat(s)) ++c.down;
        if (onBackBeat(s)) ++c.back;
        notes[s.instrument].set(s.note);
    }
    bool isDrum[watchedInstruments + 1] = {};
    for (uint32_t i = 1; i <= watchedInstruments; ++i)
        isDrum[i] = notes[i].any() && notes[i].count() <= drumNotes;
    for (Stretch& stretch : stretches)
        for (StretchCount& c : stretch.counts)
            if (c.strikes > 0)
                c.longestRest =
                    std::max(c.longestRest, stretch.startRow + stretch.rows - c.lastRow);
    const double rowSeconds = module.rowSeconds > 0 ? module.rowSeconds : 0.12;
    const uint32_t regularRows = uint32_t(longestAccentGap / rowSeconds);

    FoundAccents found{};
    found.stretches.resize(positions);
    uint32_t previousA = 0, previousB = 0;
    for (size_t p = 0; p < positions; ++p) {
        const Judge judge{stretches[p], isDrum, regularRows};
        const uint32_t downDrum = judge.bestDrum(0, &StretchCount::down, true);
        const uint32_t anyDownDrum = judge.bestDrum(0, &StretchCount::down, false);
        const uint32_t regularOne = judge.mostRegular(0);
        uint32_t a = downDrum;
        if (a == 0 && judge.regular(previousA)) a = previousA;
        if (a == 0 && judge.regular(regularOne)) a = regularOne;
        if (a == 0) a = anyDownDrum;
        if (a == 0) a = regularOne;
        if (a == 0) a = previousA;
        if (a != 0 && (a == downDrum || a == anyDownDrum)) found.onTheBeat = true;

        uint32_t b = judge.bestDrum(a, &StretchCount::back, true);
        if (b == 0) b = judge.bestDrum(a, &StretchCount::back, false);
        if (b == 0 && previousB != a && judge.strikes(previousB)) b = previousB;
        if (b == 0) b = judge.mostRegular(a);
        if (b == 0) b = judge.strikes(a) ? a : previousB;
        found.stretches[p] = {uint8_t(a), uint8_t(b)};
        previousA = a;
        previousB = b;
    }
    // Stretches before the first strike take the first choice, so that every position names one.
    for (size_t p = positions; p-- > 0;)
        if (found.stretches[p].instrumentA == 0 && p + 1 < positions)
            found.stretches[p] = found.stretches[p + 1];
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
