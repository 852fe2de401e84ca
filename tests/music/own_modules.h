// Small modules of the user's kind, made for the tests of the own-music playlist.
#pragma once

#include <filesystem>
#include <string>

#include "tests/modplayer/module_builder.h"

// An Extended Module of 4 channels, one pattern of 32 rows: a kick (instrument 2) on rows 0, 8,
// 16, 24, a snare (3) on rows 4, 12, 20, 28, a hi-hat (4) on every other row, all at one note
// each, and a bass (1) on every row walking over eight notes. At speed 6 it lasts 32 x 0.12 s.
Bytes beatXm(const std::string& title, int speed = 6, uint8_t volume = 64);
// An Extended Module without drums: a melody (instrument 1) on every row over twelve notes and
// chords (2) on the odd rows over eight notes.
Bytes melodyXm(const std::string& title);
// Drums that change instrument halfway: two patterns of 32 rows played in turn, each with the
// bass of beatXm, the first with a kick (2) on rows 0, 8, 16, 24 and a snare (3) on rows 4, 12,
// 20, 28, the second with the same beat on instruments 4 and 5.
Bytes changingDrumsXm(const std::string& title);
// Drums that come in late: three patterns of a pad alone (instrument 1 on rows 0 and 16, one
// chord note a pattern), then the fourth adds beatXm's kick (2) and snare (3). 3.84 s a pattern.
Bytes lateDrumsXm(const std::string& title);
// A Scream Tracker 3 module of 4 channels, one pattern of 64 rows, with the same kick, snare
// and bass as beatXm.
Bytes beatS3m(const std::string& title);
// The same as an Impulse Tracker module.
Bytes beatIt(const std::string& title);

// Two subsongs: orders 0 and 1 play patterns 0 and 1, each of 32 rows ending in a jump back to
// its own order, so that each loops on itself (3.84 s a pass). Instrument 1 strikes every fourth
// row, XM note C-4 (our note 48) in the first, F-4 (53) in the second.
Bytes twoSubsongsXm(const std::string& title);

// Writes `bytes` to `path`, creating the folders on the way.
void writeModule(const std::filesystem::path& path, const Bytes& bytes);

// A fresh folder under the system's temporary folder, removed with its contents at the end.
struct TempFolder {
    std::filesystem::path path;
    explicit TempFolder(const std::string& name);
    ~TempFolder();
};
