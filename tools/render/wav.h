// WAV files of 16-bit stereo samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes interleaved stereo 16-bit samples (left first) as a PCM WAV file.
bool writeWav(const std::string& path, const std::vector<int16_t>& samples, uint32_t rate);
