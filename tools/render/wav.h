// WAV files of 16-bit stereo samples, written as the run goes (platform/files/output.h: the
// target gets the file only when it is complete).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct OutputFile;

// The largest WAV file: its sizes are 32-bit counts.
constexpr uint64_t wavLargestBytes = 0xFFFFFFFFu;

// The size of a WAV file of `frames` stereo frames, header included.
uint64_t wavFileBytes(uint64_t frames);

struct WavStream {
    OutputFile* file = nullptr;
    uint32_t rate = 0;      // frames per second
    uint64_t dataBytes = 0; // written so far after the header
};

// Starts the file; false with `error` set when its temporary file cannot be made.
bool wavOpen(WavStream& wav, const std::string& path, uint32_t rate, std::string& error);
// Appends interleaved stereo samples (left first). False once a write has failed.
bool wavAdd(WavStream& wav, const int16_t* samples, size_t count);
// Fills in the header's sizes and puts the file in place; `error` says why not.
bool wavFinish(WavStream& wav, std::string& error);
