/*
 * Turns a module into numbers the song tests can set limits on. `analyseSong` plays it tick by
 * tick through libxmp, and in that one pass gathers the note hits, the levels and the rows of the
 * first pass, which go to `phraseReturnShare` once playback ends. `accentStats` and `rmsOfSeconds`
 * then work on the finished result without playing anything again. The two loudness functions are
 * separate and take rendered stereo samples from any source.
 */
#include "tests/songs/song_analysis.h"

#include "music/song_level.h"
#include "music/song_rows.h"

#include <xmp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <set>

SongAnalysis analyseSong(const std::vector<uint8_t>& bytes, bool fourChannel,
                         double measuredSeconds, double extraSeconds) {
    constexpr int rate = 44100;
    SongAnalysis a;
    xmp_context ctx = xmp_create_context();
    if (xmp_load_module_from_memory(ctx, bytes.data(), long(bytes.size())) != 0) {
        xmp_free_context(ctx);
        // The caller sees `loaded` false and every measure at its default.
        return a;
    }
    a.loaded = true;
    xmp_module_info info;
    xmp_get_module_info(ctx, &info);
    int channels = info.mod->chn;
    xmp_start_player(ctx, rate, 0);
    xmp_set_player(ctx, XMP_PLAYER_MODE, fourChannel ? XMP_MODE_PROTRACKER : XMP_MODE_FT2);

    uint64_t frames = 0;
    double sumSquares = 0, mid = 0, side = 0;
    uint64_t levelFrames = uint64_t(measuredSeconds * rate), measured = 0;
    // Out of reach until the loop is found and sets the real end.
    double stopAt = 1e9, secondSum = 0;
    int secondFrames = 0;
    std::vector<PlayedRow> rows;
    std::set<int> positions, patterns;
    int lastPosition = -1, lastRow = -1;
    while (xmp_play_frame(ctx) == 0) {
        xmp_frame_info fi;
        xmp_get_frame_info(ctx, &fi);
        // `frames` grows at the end of the pass, so this is the time at which the current tick
        // starts.
        double now = double(frames) / rate;
        // Must come before the row bookkeeping below, so that the first row of the second pass is
        // not counted into the form of the first. With `extraSeconds` 0 the break follows at once.
        // A song that never loops ends after 600 seconds with `loopSeconds` still 0.
        if (fi.loop_count > 0 && a.loopSeconds == 0) {
            a.loopSeconds = now;
            stopAt = now + extraSeconds;
        }
        if (now >= stopAt || now > 600) break;
        if (a.loopSeconds == 0 && (fi.pos != lastPosition || fi.row != lastRow)) {
            lastPosition = fi.pos;
            lastRow = fi.row;
            positions.insert(fi.pos);
            patterns.insert(fi.pattern);
            PlayedRow& row = rows.emplace_back(size_t(channels));
            for (int c = 0; c < channels; ++c) {
                const xmp_event& e = fi.channel_info[c].event;
                // Note and instrument share one number, so note 49 on instrument 2 is 49 x 256 + 2
                // = 12546. Key-offs lie above 128 and stay out, as do notes without an instrument.
                if (e.note > 0 && e.note <= 128 && e.ins > 0) row[size_t(c)] = e.note << 8 | e.ins;
            }
        }
        // A row lasts several ticks and its event is visible on each, so hits are taken on the
        // first only. Subtracting 13 undoes libxmp's numbering: 61 becomes 48.
        if (fi.frame == 0)
            for (int c = 0; c < channels; ++c) {
                const xmp_event& e = fi.channel_info[c].event;
                if (e.note > 0 && e.note <= 128 && e.ins > 0)
                    a.hits.push_back({now, int(e.ins), int(e.note) - 13});
            }
        const int16_t* s = static_cast<const int16_t*>(fi.buffer);
        int count = fi.buffer_size / 4;
        for (int i = 0; i < count; ++i) {
            double l = s[2 * i] / 32768.0, r = s[2 * i + 1] / 32768.0;
            secondSum += l * l + r * r;
            // The running second carries over from tick to tick, and an unfinished one at the end
            // is dropped. The 1e-20 turns silence into -200 dB instead of minus infinity.
            if (++secondFrames == rate) {
                a.secondRmsDb.push_back(10 * std::log10(secondSum / (2.0 * rate) + 1e-20));
                secondSum = 0;
                secondFrames = 0;
            }
        }
        for (int i = 0; i < count && measured < levelFrames; ++i, ++measured) {
            double l = s[2 * i] / 32768.0, r = s[2 * i + 1] / 32768.0;
            a.peak = std::max({a.peak, std::fabs(l), std::fabs(r)});
            // A stereo frame counts once, even with both channels at full scale.
            if (std::abs(s[2 * i]) >= 32767 || std::abs(s[2 * i + 1]) >= 32767) ++a.clipped;
            sumSquares += l * l + r * r;
            mid += (l + r) * (l + r);
            side += (l - r) * (l - r);
        }
        frames += uint64_t(count);
    }
    if (measured) a.rmsDb = 10 * std::log10(sumSquares / (2.0 * measured) + 1e-20);
    // Equal channels leave no side at all, while a sound on one channel only gives 0 dB.
    a.sideToMidDb = 10 * std::log10((side + 1e-20) / (mid + 1e-20));
    a.positionsPerPattern = patterns.empty() ? 0 : double(positions.size()) / patterns.size();
    a.phraseReturns = phraseReturnShare(rows);
    xmp_end_player(ctx);
    xmp_release_module(ctx);
    xmp_free_context(ctx);
    return a;
}

// Averages power, not decibels: -10 and -20 give (0.1 + 0.01) / 2 = 0.055, about -12.6 dB. Seconds
// outside the song are left out, and an empty range gives -200.
double rmsOfSeconds(const SongAnalysis& a, int from, int to) {
    double sum = 0;
    int n = 0;
    for (int i = std::max(from, 0); i < to && i < int(a.secondRmsDb.size()); ++i, ++n)
        sum += std::pow(10.0, a.secondRmsDb[size_t(i)] / 10);
    return n ? 10 * std::log10(sum / n + 1e-20) : -200;
}

bool isAccentA(int row, int instrument, int note) {
    return accentsOfHit(row, uint32_t(instrument), uint32_t(note)) & accentA;
}

bool isAccentB(int row, int instrument, int note) {
    return accentsOfHit(row, uint32_t(instrument), uint32_t(note)) & accentB;
}

AccentStats accentStats(int row, const SongAnalysis& a, double introSeconds) {
    AccentStats s;
    double end = a.hits.empty() ? 0 : a.hits.back().time;
    auto gaps = [&](bool (*accent)(int, int, int), int& count, double& first, double& longest) {
        // Starting from the end of the intro makes the wait for the first accent count as a gap,
        // and the line after the loop adds the wait up to the last hit of any kind. With an intro
        // of 20, accents at 22 and 25 and a last hit at 31, the gaps are 2, 3 and 6. The hits must
        // be in time order.
        double last = introSeconds;
        for (const NoteHit& h : a.hits) {
            if (!accent(row, h.instrument, h.note)) continue;
            if (h.time < a.loopSeconds) ++count;
            if (first < 0) first = h.time;
            if (h.time >= introSeconds) {
                longest = std::max(longest, h.time - last);
                last = h.time;
            }
        }
        longest = std::max(longest, end - last);
    };
    gaps(isAccentA, s.hitsA, s.firstA, s.longestGapA);
    gaps(isAccentB, s.hitsB, s.firstB, s.longestGapB);
    return s;
}

double phraseReturnShare(const std::vector<PlayedRow>& rows) {
    constexpr size_t phraseRows = 64;
    // Rows after the last full phrase are ignored, so 150 rows make two phrases.
    size_t phrases = rows.size() / phraseRows;
    auto onsets = [&](size_t phrase) {
        size_t n = 0;
        for (size_t r = phrase * phraseRows; r < (phrase + 1) * phraseRows; ++r)
            n +=
                size_t(std::count_if(rows[r].begin(), rows[r].end(), [](uint32_t v) { return v; }));
        return n;
    };
    int returning = 0;
    for (size_t b = 1; b < phrases; ++b)
        for (size_t a = 0; a < b; ++a) {
            size_t same = 0;
            for (size_t r = 0; r < phraseRows; ++r) {
                const PlayedRow &x = rows[a * phraseRows + r], &y = rows[b * phraseRows + r];
                // Two empty cells are no match, otherwise sparse phrases would all look alike.
                for (size_t c = 0; c < x.size() && c < y.size(); ++c)
                    same += x[c] && x[c] == y[c];
            }
            // Measured against the fuller phrase, 40 shared notes out of 40 and 50 are too few,
            // since 45 are needed. Two phrases without notes never match.
            size_t fuller = std::max(onsets(a), onsets(b));
            if (fuller && same >= 0.9 * double(fuller)) {
                ++returning;
                break;
            }
        }
    // The first phrase is in the divisor though it cannot return, so the form A B A B gives 2 / 4
    // = 0.5.
    return phrases ? double(returning) / double(phrases) : 0;
}

// The player's own meter, the one that levels the user's modules: the songs are judged by what
// the program measures.
double integratedLoudness(const std::vector<int16_t>& stereo, int rate) {
    return measureSongLevel(stereo, uint32_t(rate)).loudness;
}

double truePeakDb(const std::vector<int16_t>& stereo) {
    // A windowed sinc of 12 taps a phase for the three points between samples.
    constexpr int taps = 12, factor = 4;
    double kernel[factor][taps];
    for (int phase = 0; phase < factor; ++phase)
        for (int t = 0; t < taps; ++t) {
            // Phase 0 has its centre at tap 5 and yields the sample itself; the other phases lie a
            // quarter, a half and three quarters of the way to a neighbour.
            double x = t - taps / 2 + 1 - double(phase) / factor;
            double sinc = x == 0 ? 1 : std::sin(M_PI * x) / (M_PI * x);
            double w = 0.5 + 0.5 * std::cos(M_PI * x / (taps / 2));
            kernel[phase][t] = sinc * w;
        }
    double reach = 0; // the most a point between samples can exceed its largest neighbour by
    for (int phase = 0; phase < factor; ++phase) {
        double sum = 0;
        for (int t = 0; t < taps; ++t)
            sum += std::fabs(kernel[phase][t]);
        reach = std::max(reach, sum);
    }
    size_t frames = stereo.size() / 2;
    double peak = 0;
    for (int c = 0; c < 2; ++c)
        for (size_t i = taps; i < frames; ++i) {
            int largest = 0;
            for (int t = 0; t < taps; ++t)
                largest = std::max(largest, std::abs(int(stereo[2 * (i - size_t(t)) + size_t(c)])));
            // No phase can exceed the largest sample times `reach`, so skipping here saves the
            // filtering without changing the peak.
            if (largest * reach / 32768.0 <= peak) continue;
            for (int phase = 0; phase < factor; ++phase) {
                double v = 0;
                for (int t = 0; t < taps; ++t)
                    v += kernel[phase][t] * stereo[2 * (i - size_t(t)) + size_t(c)];
                peak = std::max(peak, std::fabs(v) / 32768.0);
            }
        }
    return 20 * std::log10(peak + 1e-12);
}
