// Levels: every module of the user's own plays at one common loudness. A module's first minute is
// decoded off the main thread when it is loaded, its loudness measured as broadcasters do (ITU-R
// BS.1770: K-weighted, gated, in LUFS), and the player's level set so that it sits at
// levelTarget, lowered where its peak would clip.
#pragma once

#include <cstdint>
#include <vector>

constexpr double levelTarget = -20.0;  // LUFS
constexpr double levelSeconds = 60.0;  // decoded for the measure
constexpr double levelHeadroom = 0.97; // the loudest sample of the minute, at most, after gain

struct SongLevel {
    double loudness; // LUFS, integrated over the gated blocks; -70 or less for silence
    double peak;     // the largest sample's magnitude, 0..1 of full scale
};

// Interleaved 16-bit stereo at `frequency`.
SongLevel measureSongLevel(const std::vector<int16_t>& stereo, uint32_t frequency);
// The gain that brings `level` to levelTarget, never lifting its peak past levelHeadroom; 1 for
// silence.
float levelGain(const SongLevel& level);
