// The ten songs of the jukebox, rows 0 to 9. Row 6 is a four-channel ProTracker module, the
// others Extended Modules.
#pragma once

#include "tools/songs/compose.h"
#include "tools/songs/module.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int songCount = 10;

Module composeRow(int row);
// The arranger's plan of a row: its roles say which instrument plays which part.
SongPlan planOfRow(int row);
// The file bytes of a row, in its format.
std::vector<uint8_t> songFile(int row);
// "song-N.xm", or "song-6.mod".
std::string songFileName(int row);
