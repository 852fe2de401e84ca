// Plays a module offline through libxmp and measures what the song checks need: when it loops,
// every note struck (instrument and note), and the level of its first minute.
#pragma once

#include <cstdint>
#include <vector>

struct NoteHit {
    double time;    // seconds from the start
    int instrument; // 1 based
    int note;       // 0..119, C-0 = 0
};

struct SongAnalysis {
    bool loaded = false;
    double loopSeconds = 0;    // when the song first returns to its loop position
    std::vector<NoteHit> hits; // through the first pass and `extraSeconds` into the second
    double peak = 0;           // largest |sample| of the rendered level window, full scale = 1
    int clipped = 0;           // samples at full scale in that window
    double rmsDb = -200;       // RMS of the window, dBFS
    double sideToMidDb = -200; // (L-R) against (L+R): how much of the mix is panned
    std::vector<double> secondRmsDb; // RMS of every whole second played, dBFS
    // The form of the first pass, from the rows as they play.
    double positionsPerPattern = 0; // order positions played per distinct pattern among them
    double phraseReturns = 0;       // 64-row phrases that repeat an earlier one near-identically
};

// A played row: the (note, instrument) struck on each channel, 0 where none.
using PlayedRow = std::vector<uint32_t>;
// Of the phrases of 64 played rows, the share whose struck notes match an earlier phrase's in at
// least 90 % of places (same row, channel, note and instrument, counted against the fuller one).
double phraseReturnShare(const std::vector<PlayedRow>& rows);

// ITU-R BS.1770 integrated loudness (K-weighted, gated at -70 LUFS and 10 LU under the
// ungated mean) of interleaved stereo 16-bit frames, in LUFS.
double integratedLoudness(const std::vector<int16_t>& stereo, int rate);
// The largest sample between samples, from four-times oversampling, in dBTP.
double truePeakDb(const std::vector<int16_t>& stereo);

// RMS in dBFS of the whole seconds [from, to) of secondRmsDb (power average).
double rmsOfSeconds(const SongAnalysis& a, int from, int to);

// fourChannel selects ProTracker playback rules, otherwise FastTracker 2's.
SongAnalysis analyseSong(const std::vector<uint8_t>& bytes, bool fourChannel,
                         double measuredSeconds = 60, double extraSeconds = 10);

// Which hits the visuals take as accents, per song row (the jukebox's accent table).
bool isAccentA(int row, int instrument, int note);
bool isAccentB(int row, int instrument, int note);

struct AccentStats {
    int hitsA = 0, hitsB = 0;                // in the first pass
    double firstA = -1, firstB = -1;         // seconds, -1 = never
    double longestGapA = 0, longestGapB = 0; // after `introSeconds`, across the loop
};
AccentStats accentStats(int row, const SongAnalysis& a, double introSeconds = 20);
