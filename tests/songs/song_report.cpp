// song-report: the figures of every song, one line each, measured through libxmp.
#include "platform/modplayer/modplayer.h"
#include "tests/songs/song_analysis.h"
#include "tools/songs/songs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

// Peak of the first minute through the program's module player, dBFS.
double playerPeakDb(const std::vector<uint8_t>& bytes) {
    modInitOffline(44100);
    modMusicLoad(1, bytes.data(), 0, uint32_t(bytes.size()), modLoadLoop | modLoadSensitiveRamp);
    modMusicPlay();
    std::vector<int16_t> buffer(2 * 4410);
    int peak = 0;
    for (int block = 0; block < 600; ++block) {
        modRenderOffline(buffer.data(), 4410);
        for (int16_t v : buffer)
            peak = std::max(peak, std::abs(int(v)));
    }
    modFree();
    return 20 * std::log10(peak / 32768.0 + 1e-12);
}

int main() {
    std::printf("row size_kb speed tempo loop_s acc_a/min acc_b/min gap_a gap_b first_a first_b "
                "notes in_range peak_db player_peak_db rms_db side_db\n");
    for (int row = 0; row < songCount; ++row) {
        Module m = composeRow(row);
        std::vector<uint8_t> bytes = songFile(row);
        SongAnalysis a = analyseSong(bytes, row == 6);
        AccentStats s = accentStats(row, a);
        std::set<int> distinct;
        int inRange = 0, total = 0;
        for (const NoteHit& h : a.hits) {
            if (h.time >= a.loopSeconds) continue;
            ++total;
            if (h.note >= 30 && h.note <= 89) {
                ++inRange;
                distinct.insert(h.note);
            }
        }
        double minutes = a.loopSeconds / 60;
        std::printf(
            "%d %.1f %d %d %.1f %.0f %.0f %.2f %.2f %.2f %.2f %zu %.3f %.2f %.2f %.1f %.1f\n", row,
            bytes.size() / 1000.0, m.speed, m.tempo, a.loopSeconds, s.hitsA / minutes,
            s.hitsB / minutes, s.longestGapA, s.longestGapB, s.firstA, s.firstB, distinct.size(),
            total ? double(inRange) / total : 0, 20 * std::log10(a.peak + 1e-12),
            playerPeakDb(bytes), a.rmsDb, a.sideToMidDb);
    }
}
