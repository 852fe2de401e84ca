// Measures of how a song is built and how it sounds, for the developers who compose them: its
// harmony and rhythm read from the module's patterns, its spectrum and level from a rendering.
#pragma once

#include "tools/songs/module.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct SongMeasures {
    int bars = 0;
    double chordRepeatsAfter8 = 0;    // bars whose chord (by half bars) equals 8 bars earlier
    int distinctProgressions = 0;     // distinct 8-bar chord sequences, bars 0-7, 8-15, ...
    double chordChangesPerBar = 0;    // half-bar chord changes a bar
    std::string chords;               // the half-bar chords, for reading
    double drumShare = 0;             // energy of the drum instruments against the whole
    double below250 = 0, above8k = 0; // shares of the spectrum's energy
    double centroidMedianHz = 0;      // magnitude-weighted, frames of 4096 at 44.1 kHz
    double centroidSpreadOctaves = 0; // standard deviation of its log2 over time
    double levelMovementDb = 0;       // median over 1 s windows of max - min 50 ms level
    double singleCycleShare = 0;      // looped samples with a loop of 256 frames or less
    double halfPatternCopies = 0;     // channel halves whose onsets copy the first half
    double smallSteps = 0;            // melodic steps of 1 or 2 semitones
    double peakDb = -200, rmsDb = -200;
    double flatnessDb = -200; // median over sounding frames, 0.2-5 kHz
};

// Harmony, rhythm and samples of the first `seconds` of the module's orders; `drums` are the
// instrument numbers (1 based) of the drums, left out of the harmony and the melody.
void measurePatterns(const Module& m, const std::set<int>& drums, double seconds,
                     SongMeasures& out);
// Spectrum and level of interleaved stereo 16-bit frames at `rate`.
void measureAudio(const std::vector<int16_t>& stereo, int rate, SongMeasures& out);
// The self-similarity of the sound over time as a grey picture, one pixel a quarter second each
// way: bright where two moments sound alike (repeated sections show as lines and blocks).
bool writeSelfSimilarity(const std::vector<int16_t>& stereo, int rate, const std::string& path);
// Energy of interleaved stereo 16-bit frames.
double energyOf(const std::vector<int16_t>& stereo);

std::string formatMeasures(const SongMeasures& m);
