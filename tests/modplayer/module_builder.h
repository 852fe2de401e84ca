// Builds small Extended Modules, four-channel "M.K." modules, Scream Tracker 3 and Impulse
// Tracker modules byte by byte, for the tests and the fuzz target. Only what the tests need: one
// sample per instrument, 8-bit sample data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Note numbers as a tracker shows them: XM 1 = C-0 .. 96 = B-7, 97 = note-off.
constexpr uint8_t xmNoteOff = 97;

struct XmCell {
    uint8_t note = 0;       // 0 none, 1..96, xmNoteOff
    uint8_t instrument = 0; // 0 none, 1..128
    uint8_t volume = 0;     // volume column byte as stored (0x10..0x50 set volume 0..64)
    uint8_t effect = 0;
    uint8_t param = 0;
};

struct XmPattern {
    int rows = 64;
    std::vector<XmCell> cells; // rows x channels, row major; missing cells are empty
};

struct XmSampleLayout {
    std::vector<int8_t> data; // sample points; empty gives an instrument without a sample
    uint8_t volume = 64;
    bool loop = true; // forward loop over the whole sample
    int8_t relativeNote = 0;
};

struct XmLayout {
    std::string title = "test"; // up to 20 characters
    int channels = 4;
    int speed = 6;
    int bpm = 125;
    int restart = 0;
    std::vector<uint8_t> orders{0};
    std::vector<XmPattern> patterns;
    std::vector<XmSampleLayout> instruments;
};

Bytes buildXm(const XmLayout& layout);

struct ModCell {
    uint16_t period = 0; // 0 none; ProTracker's C-1 is 856
    uint8_t sample = 0;  // 0 none, 1..31
    uint8_t effect = 0;
    uint8_t param = 0;
};

struct ModPattern {
    std::vector<ModCell> cells; // 64 rows x 4 channels, row major; missing cells are empty
};

struct ModSampleLayout {
    std::vector<int8_t> data; // an even number of points (the format counts words)
    uint8_t volume = 64;
    bool loop = true;
};

struct ModLayout {
    std::vector<uint8_t> orders{0};
    std::vector<ModPattern> patterns;
    std::vector<ModSampleLayout> samples; // up to 31
};

Bytes buildMod(const ModLayout& layout);

// Scream Tracker 3: notes as the tracker shows them, octave x 12 + semitone (C-4 = 48).
struct S3mCell {
    int note = -1;          // -1 none, 0..95
    uint8_t instrument = 0; // 0 none, 1..99
};

struct S3mPattern {
    std::vector<S3mCell> cells; // 64 rows x channels, row major; missing cells are empty
};

struct S3mLayout {
    std::string title = "test"; // up to 27 characters
    int channels = 4;           // up to 16
    int speed = 6;
    int tempo = 125;
    std::vector<uint8_t> orders{0};
    std::vector<S3mPattern> patterns;
    std::vector<XmSampleLayout> samples; // volume, loop and data are used
};

Bytes buildS3m(const S3mLayout& layout);
void setS3mCell(S3mPattern& pattern, int channels, int row, int channel, S3mCell cell);

// Impulse Tracker in sample mode (pattern instruments name samples), the same layout as S3M;
// notes count from C-0 = 0.
Bytes buildIt(const S3mLayout& layout);

// A short looped square wave, loud enough to hear and to show in mixed output.
std::vector<int8_t> squareWave(int length = 32);

// Sets one cell, growing the pattern to hold it.
void setXmCell(XmPattern& pattern, int channels, int row, int channel, XmCell cell);
void setModCell(ModPattern& pattern, int row, int channel, ModCell cell);
