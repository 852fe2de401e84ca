#include "assets/assets.h"
#include "music/music.h"

static SongEntry songRow(int row) {
    return {assetTitles[row], assetSongs[row].bytes, assetSongs[row].size};
}

// Dynamic initialisation reading constant-initialised data of another translation unit: the
// embedded assets are complete before any dynamic initialiser runs.
const SongEntry songTable[songCount] = {songRow(0), songRow(1), songRow(2), songRow(3), songRow(4),
                                        songRow(5), songRow(6), songRow(7), songRow(8), songRow(9)};
