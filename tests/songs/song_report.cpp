// song-report: the figures of every song, one line each, measured through libxmp.
// song-report OUTDIR: for every song, its first 90 s as played by the program's own module
// player (OUTDIR/song-N.wav) and the measures of how it is built and how it sounds
// (OUTDIR/song-N.txt); a summary table on standard output.
// song-report --instruments ROW: each instrument of the row alone, its share of the energy and
// where its spectrum sits.
#include "platform/modplayer/modplayer.h"
#include "tests/songs/song_analysis.h"
#include "tests/songs/song_measures.h"
#include "tools/songs/songs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

namespace {

constexpr int rate = 44100;

// The first `seconds` through the program's module player, interleaved stereo.
std::vector<int16_t> renderPlayer(const std::vector<uint8_t>& bytes, int seconds) {
    modInitOffline(rate);
    modMusicLoad(1, bytes.data(), 0, uint32_t(bytes.size()), modLoadLoop | modLoadSensitiveRamp);
    modMusicPlay();
    std::vector<int16_t> out(size_t(2 * rate) * size_t(seconds));
    for (size_t at = 0; at < out.size(); at += 2 * 4410)
        modRenderOffline(out.data() + at, 4410);
    modFree();
    return out;
}

double playerPeakDb(const std::vector<uint8_t>& bytes) {
    int peak = 0;
    for (int16_t v : renderPlayer(bytes, 60))
        peak = std::max(peak, std::abs(int(v)));
    return 20 * std::log10(peak / 32768.0 + 1e-12);
}

std::vector<uint8_t> fileOf(int row, const Module& m) {
    return row == fourChannelRow ? writeMod(m) : writeXm(m);
}

// The module with the instruments in (keep = true) or outside `drums` silenced.
Module silenced(Module m, const std::set<int>& drums, bool keepDrums) {
    for (size_t i = 0; i < m.instruments.size(); ++i)
        if (drums.count(int(i + 1)) != keepDrums)
            for (Sample& s : m.instruments[i].samples)
                std::fill(s.data.begin(), s.data.end(), int8_t(0));
    return m;
}

void writeWav(const std::string& path, const std::vector<int16_t>& stereo) {
    auto u32 = [](std::ofstream& f, uint32_t v) { f.write(reinterpret_cast<char*>(&v), 4); };
    auto u16 = [](std::ofstream& f, uint16_t v) { f.write(reinterpret_cast<char*>(&v), 2); };
    std::ofstream f(path, std::ios::binary);
    uint32_t bytes = uint32_t(stereo.size() * 2);
    f.write("RIFF", 4);
    u32(f, 36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(f, 16);
    u16(f, 1);
    u16(f, 2);
    u32(f, rate);
    u32(f, rate * 4);
    u16(f, 4);
    u16(f, 16);
    f.write("data", 4);
    u32(f, bytes);
    f.write(reinterpret_cast<const char*>(stereo.data()), std::streamsize(bytes));
}

std::string instrumentTable(int row, int seconds);

int measureAll(const std::string& dir) {
    constexpr int seconds = 90;
    std::printf("row repeat8 progressions changes/bar drums <250Hz >8kHz centroid_hz spread_oct "
                "movement_db single_cycle half_copies small_steps peak_db rms_db\n");
    for (int row = 0; row < songCount; ++row) {
        Module m = composeRow(row);
        const Roles& r = planOfRow(row).roles;
        std::set<int> drums;
        for (int ins : {r.kick, r.kick2, r.snare, r.clap, r.hat, r.openHat, r.perc, r.crash})
            if (ins) drums.insert(ins);
        SongMeasures s;
        measurePatterns(m, drums, seconds, s);
        std::vector<int16_t> audio = renderPlayer(fileOf(row, m), seconds);
        measureAudio(audio, rate, s);
        double drumEnergy = energyOf(renderPlayer(fileOf(row, silenced(m, drums, true)), seconds));
        double toneEnergy = energyOf(renderPlayer(fileOf(row, silenced(m, drums, false)), seconds));
        s.drumShare = drumEnergy / (drumEnergy + toneEnergy + 1e-9);
        std::string base = dir + "/song-" + std::to_string(row);
        writeWav(base + ".wav", audio);
        std::ofstream(base + ".txt")
            << m.name << " (row " << row << ", first " << seconds << " s, the program's player)\n"
            << formatMeasures(s) << "each instrument alone\n"
            << instrumentTable(row, seconds);
        std::printf("%d %.2f %d %.2f %.3f %.2f %.4f %.0f %.2f %.1f %.2f %.2f %.2f %.2f %.1f\n", row,
                    s.chordRepeatsAfter8, s.distinctProgressions, s.chordChangesPerBar, s.drumShare,
                    s.below250, s.above8k, s.centroidMedianHz, s.centroidSpreadOctaves,
                    s.levelMovementDb, s.singleCycleShare, s.halfPatternCopies, s.smallSteps,
                    s.peakDb, s.rmsDb);
    }
    return 0;
}

// Each instrument of a row alone: its share of the song's energy and where its spectrum sits.
std::string instrumentTable(int row, int seconds) {
    Module m = composeRow(row);
    std::vector<double> energy(m.instruments.size());
    std::vector<SongMeasures> alone(m.instruments.size());
    double total = 0;
    for (size_t i = 0; i < m.instruments.size(); ++i) {
        if (m.instruments[i].samples.empty()) continue;
        std::vector<int16_t> audio =
            renderPlayer(fileOf(row, silenced(m, {int(i + 1)}, true)), seconds);
        energy[i] = energyOf(audio);
        total += energy[i];
        measureAudio(audio, rate, alone[i]);
    }
    // How long a looped sample's loop lasts, played at the median note it is struck at.
    std::vector<std::vector<int>> notes(m.instruments.size());
    for (uint8_t order : m.orders)
        for (const Cell& c : m.patterns[order].cells)
            if (c.note != noNote && c.note != noteOff && c.instrument)
                notes[c.instrument - 1u].push_back(c.note);
    std::string out =
        "instrument                share  <250Hz  >8kHz   centroid  loop at median note\n";
    for (size_t i = 0; i < m.instruments.size(); ++i) {
        const Instrument& ins = m.instruments[i];
        if (ins.samples.empty()) continue;
        char loop[32] = "-";
        const Sample& s = ins.samples[0];
        if (s.loop != LoopType::none && !notes[i].empty()) {
            std::sort(notes[i].begin(), notes[i].end());
            int note = notes[i][notes[i].size() / 2];
            // The Extended Module rule; the four-channel song's period table gives the same.
            double frameRate =
                8363 * std::pow(2.0, (note - 48 + s.relativeNote + s.finetune / 128.0) / 12);
            std::snprintf(loop, sizeof loop, "%.2f s", s.loopLength / frameRate);
        }
        char line[200];
        std::snprintf(line, sizeof line, "%2zu %-20s %6.3f  %5.2f  %6.4f  %5.0f Hz  %s\n", i + 1,
                      ins.name.c_str(), energy[i] / (total + 1e-9), alone[i].below250,
                      alone[i].above8k, alone[i].centroidMedianHz, loop);
        out += line;
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--instruments")
        return std::printf("%s", instrumentTable(std::atoi(argv[2]), 90).c_str()) < 0;
    if (argc == 2) return measureAll(argv[1]);
    std::printf("row size_kb speed tempo loop_s acc_a/min acc_b/min gap_a gap_b first_a first_b "
                "notes in_range peak_db player_peak_db rms_db side_db\n");
    for (int row = 0; row < songCount; ++row) {
        Module m = composeRow(row);
        std::vector<uint8_t> bytes = songFile(row);
        SongAnalysis a = analyseSong(bytes, row == fourChannelRow);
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
