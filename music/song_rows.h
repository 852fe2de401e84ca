// What the song generator and the program agree on about the ten rows of the jukebox: how many
// there are, which one is the four-channel module, and where each row's watched drums sit.
#pragma once

#include <cstdint>

constexpr int songCount = 10;
// The one ProTracker module; the other rows are Extended Modules.
constexpr int fourChannelRow = 6;

// The instruments (counted from 1) whose hits the visuals answer: the kicks set the burst
// (accent A), the snare the pulse (accent B).
struct WatchedDrums {
    int kick, kick2, snare;
    bool snareBursts = false; // the snare sets the burst as well
    int kitSplit = 0; // kick and snare share one instrument: notes from here up are the kick
};
constexpr WatchedDrums watchedDrums[songCount] = {
    {1, 0, 15}, {4, 0, 1},  {5, 0, 5, false, 60}, {2, 0, 4, true}, {2, 6, 4},
    {4, 0, 5},  {14, 0, 3}, {14, 0, 1},           {10, 13, 12},    {3, 0, 2},
};

constexpr uint8_t accentA = 1; // sets accentTimeA (the metaballs' burst)
constexpr uint8_t accentB = 2; // sets accentTimeB (the star tunnel's pulse)

// The accents (accentA | accentB) that a hit of `instrument` at `note` sets in `row`.
constexpr uint8_t accentsOfHit(int row, uint32_t instrument, uint32_t note) {
    const WatchedDrums& d = watchedDrums[row];
    const bool kit = d.kitSplit != 0, high = note >= uint32_t(d.kitSplit);
    const bool kick =
        (instrument == uint32_t(d.kick) || (d.kick2 && instrument == uint32_t(d.kick2))) &&
        (!kit || high);
    const bool snare = instrument == uint32_t(d.snare) && (!kit || !high);
    return uint8_t((kick || (snare && d.snareBursts) ? accentA : 0) | (snare ? accentB : 0));
}
