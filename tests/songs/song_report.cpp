// song-report: the figures of every song, one line each, measured through libxmp.
#include "tests/songs/song_analysis.h"
#include "tools/songs/songs.h"

#include <cmath>
#include <cstdio>
#include <set>

int main() {
    std::printf("row size_kb speed tempo loop_s acc_a/min acc_b/min gap_a gap_b first_a first_b "
                "notes in_range peak_db rms_db side_db\n");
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
        std::printf("%d %.1f %d %d %.1f %.0f %.0f %.2f %.2f %.2f %.2f %zu %.3f %.2f %.1f %.1f\n",
                    row, bytes.size() / 1000.0, m.speed, m.tempo, a.loopSeconds, s.hitsA / minutes,
                    s.hitsB / minutes, s.longestGapA, s.longestGapB, s.firstA, s.firstB,
                    distinct.size(), total ? double(inRange) / total : 0,
                    20 * std::log10(a.peak + 1e-12), a.rmsDb, a.sideToMidDb);
    }
}
