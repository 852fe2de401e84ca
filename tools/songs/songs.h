// The ten songs of the jukebox, rows 0 to 9, each in the format music/song_rows.h gives it.
#pragma once

#include "music/song_rows.h"
#include "tools/songs/compose.h"
#include "tools/songs/module.h"

#include <cstdint>
#include <string>
#include <vector>

Module composeRow(int row);
// The arranger's plan of a row: its roles say which instrument plays which part.
SongPlan planOfRow(int row);
// The file bytes of a row, in its format.
std::vector<uint8_t> songFile(int row);
// "song-N.xm", or "song-N.mod" for the four-channel row.
std::string songFileName(int row);
