// In-memory tracker module and its two file writers: the Extended Module (version 0x0104) and the
// four-channel ProTracker module ("M.K.", 31 sample slots).
//
// Notes use the player library's numbering: 0 = C-0 ... 95 = B-7 (an XM file stores n + 1).
// The four-channel format can hold only notes 36 (C-1 of ProTracker, period 856) to 71 (B-3).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int noNote = -1;
constexpr int noteOff = 96; // XM key-off

struct Cell {
    int note = noNote;
    uint8_t instrument = 0; // 1 based, 0 = none
    uint8_t volume = 0;     // XM volume column byte (0x10..0x50 = volume 0..64), 0 = none
    uint8_t effect = 0;     // effect letter as its XM number (0..35)
    uint8_t param = 0;
};

struct Pattern {
    int rows = 64;
    int channels = 0;
    std::vector<Cell> cells; // row-major: rows x channels

    Pattern() = default;
    Pattern(int rowCount, int channelCount)
        : rows(rowCount), channels(channelCount), cells(size_t(rowCount) * channelCount) {}
    Cell& at(int row, int channel) { return cells[size_t(row) * channels + channel]; }
    const Cell& at(int row, int channel) const { return cells[size_t(row) * channels + channel]; }
};

struct EnvelopePoint {
    uint16_t tick;
    uint16_t value; // 0..64
};

struct Envelope {
    std::vector<EnvelopePoint> points; // empty = envelope off; at most 12
    int sustain = -1;                  // point index, -1 = none
    int loopStart = -1, loopEnd = -1;  // point indices, -1 = no loop
};

enum class LoopType : uint8_t { none = 0, forward = 1, pingPong = 2 };

struct Sample {
    std::string name;
    std::vector<int8_t> data; // 8-bit signed PCM
    uint32_t loopStart = 0, loopLength = 0;
    LoopType loop = LoopType::none;
    uint8_t volume = 64; // 0..64
    int8_t finetune = 0; // XM: 1/128 semitone; the four-channel writer keeps the top 4 bits
    int8_t relativeNote = 0;
    uint8_t panning = 128;
};

struct Instrument {
    std::string name;
    std::vector<Sample> samples;
    std::array<uint8_t, 96> keymap{}; // sample index per note 0..95
    Envelope volumeEnvelope, panningEnvelope;
    uint16_t fadeout = 0;
    uint8_t vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
};

struct Module {
    std::string name;
    int channels = 8;
    int speed = 6;   // ticks per row
    int tempo = 125; // BPM: ticks last 2.5 / tempo seconds
    int restart = 0; // order the song loops back to
    std::vector<uint8_t> orders;
    std::vector<Pattern> patterns;
    std::vector<Instrument> instruments;
};

// Effect numbers as trackers show them.
namespace fx {
constexpr uint8_t arpeggio = 0x0, portaUp = 0x1, portaDown = 0x2, tonePorta = 0x3, vibrato = 0x4,
                  volSlideTonePorta = 0x5, panning = 0x8, sampleOffset = 0x9, volumeSlide = 0xA,
                  positionJump = 0xB, setVolume = 0xC, patternBreak = 0xD, extended = 0xE,
                  speed = 0xF;
}

std::vector<uint8_t> writeXm(const Module& module);
// ProTracker period of a note 36..71 (finetune 0); a sample struck there plays at
// 3546895 / period frames per second (PAL).
uint16_t proTrackerPeriod(int note);
// Uses the first sample of each instrument; the song's loop becomes a position jump in its last
// order's pattern. Throws std::invalid_argument for what the format cannot hold.
std::vector<uint8_t> writeMod(const Module& module);
