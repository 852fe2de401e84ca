/*
 * Reduces a song to figures from two sides and formats them as text. measurePatterns walks the
 * module's rows in playing order, adds the sounding notes to a pitch-class weighting for each half
 * bar and has chordOf turn the weightings into chords, whose repeats it counts. measureAudio cuts
 * a rendering into overlapping FFT frames and one-second windows. The two fill separate fields of
 * the same SongMeasures, so either can run first or be left out; drumShare is left to the caller.
 * writeSelfSimilarity shares the FFT but writes a picture.
 */
#include "tests/songs/song_measures.h"

#include "platform/png/png.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <map>

namespace {

constexpr int rowsPerHalfBar = 8;
// The chord indexing in measurePatterns also spells this as a literal 2, and eight bars as 16
// halves, so the value cannot change here alone.
constexpr int halvesPerBar = 2;

// What a channel is sounding, carried from row to row: a note of noNote is silence, and age counts
// the rows already added to the harmony.
struct Voice {
    int note = noNote, instrument = 0, age = 0;
    double volume = 0;
};

// The major or minor triad that best explains a pitch-class weighting, 0..11 major, 12..23
// minor, -1 for silence.
int chordOf(const std::array<double, 12>& w) {
    double total = 0;
    for (double v : w)
        total += v;
    // With zero weights each triad would score 0 and the first one tried, C major, would win.
    if (total <= 0) return -1;
    int best = -1;
    double bestScore = -1e30;
    for (int quality = 0; quality < 2; ++quality)
        for (int root = 0; root < 12; ++root) {
            int third = (root + (quality ? 3 : 4)) % 12, fifth = (root + 7) % 12;
            // The unequal weights settle triads that share two notes. With C, E and G at 1 each, C
            // major scores 2.9; E minor gets 1.1 + 1 less 0.5 for the C outside it, so 1.6.
            double in = 1.1 * w[size_t(root)] + w[size_t(third)] + 0.8 * w[size_t(fifth)];
            double score =
                in - 0.5 * (total - w[size_t(root)] - w[size_t(third)] - w[size_t(fifth)]);
            if (score > bestScore) {
                bestScore = score;
                best = quality * 12 + root;
            }
        }
    return best;
}

std::string chordName(int chord) {
    static const char* names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    if (chord < 0) return "-";
    return std::string(names[chord % 12]) + (chord >= 12 ? "m" : "");
}

// Sorts its own copy, then interpolates around position p * (n - 1): four values at p = 0.5 give
// 1.5, the mean of the middle two. An empty list gives 0; p must lie in 0..1.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    double at = p * double(v.size() - 1);
    size_t i = size_t(at);
    double f = at - double(i);
    return i + 1 < v.size() ? v[i] * (1 - f) + v[i + 1] * f : v[i];
}

void fft(std::vector<std::complex<double>>& a) {
    size_t n = a.size();
    // Bit-reversed order, for which n must be a power of two. The carry in j runs from the top bit
    // down: for n = 8 it goes 4, 2, 6, 1 while i goes 1, 2, 3, 4.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        double angle = -2 * M_PI / double(len);
        std::complex<double> step(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1);
            for (size_t k = 0; k < len / 2; ++k) {
                std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

} // namespace

void measurePatterns(const Module& m, const std::set<int>& drums, double seconds,
                     SongMeasures& out) {
    // A tick lasts 2.5 / tempo seconds and a row takes speed ticks: speed 6 at tempo 125 gives
    // 0.12 s a row, so 90 s is 750 rows.
    double rowSeconds = m.speed * 2.5 / m.tempo;
    int rows = int(seconds / rowSeconds);
    std::vector<Voice> voices(size_t(m.channels));
    std::vector<std::array<double, 12>> halves;
    std::vector<int> lastNote(size_t(m.channels), noNote);
    int steps = 0, smallSteps = 0, halfPairs = 0, halfCopies = 0;
    std::set<int> struck;
    size_t order = 0;
    // played counts rows over the whole walk, so a song shorter than the time asked for goes round
    // again from its restart position.
    for (int played = 0; played < rows && !m.orders.empty();) {
        const Pattern& p = m.patterns[m.orders[order]];
        for (int chn = 0; chn < p.channels; ++chn) {
            // Onsets of each half as bit masks. In a 64-row pattern the remainder by 32 lines the
            // halves up: rows 4 and 36 both set bit 4, one in each mask, so equal masks mean equal
            // rhythm.
            uint32_t first = 0, second = 0;
            for (int row = 0; row < p.rows; ++row) {
                const Cell& c = p.at(row, chn);
                if (c.note != noNote && c.note != noteOff)
                    (row < p.rows / 2 ? first : second) |= 1u << (row % 32);
            }
            // A channel without onsets would otherwise pass as a perfect copy.
            if (first || second) {
                ++halfPairs;
                if (first == second) ++halfCopies;
            }
        }
        for (int row = 0; row < p.rows && played < rows; ++row, ++played) {
            // Row 0 opens the first entry, which makes halves.back() valid, and the count runs on
            // across pattern ends.
            if (played % rowsPerHalfBar == 0) halves.push_back({});
            std::array<double, 12>& w = halves.back();
            for (int chn = 0; chn < p.channels; ++chn) {
                const Cell& c = p.at(row, chn);
                Voice& v = voices[size_t(chn)];
                if (c.note == noteOff || (c.effect == fx::setVolume && c.param == 0))
                    v.note = noNote;
                // A strike needs an instrument number. The volume byte counts from 0x10, so 0x30
                // gives 32 / 64 = 0.5, and a zero byte is taken as full volume.
                if (c.note != noNote && c.note != noteOff && c.instrument) {
                    struck.insert(c.instrument);
                    v = {c.note, c.instrument, 0, c.volume ? (c.volume - 0x10) / 64.0 : 1.0};
                    if (!drums.count(c.instrument)) {
                        int& last = lastNote[size_t(chn)];
                        if (last != noNote) {
                            ++steps;
                            int d = std::abs(c.note - last);
                            if (d == 1 || d == 2) ++smallSteps;
                        }
                        last = c.note;
                    }
                }
                // The order of the tests matters: age grows only on rows where a melodic voice
                // sounds. A note passes at ages 0 to 32, so a held one feeds the harmony for 33
                // rows at most.
                if (v.note == noNote || drums.count(v.instrument) || v.age++ > 32) continue;
                // Low notes weigh more: they tell the chord's root.
                double weight = v.volume * (v.note < 48 ? 1.5 : 1.0);
                w[size_t(v.note % 12)] += weight;
                // The two nibbles are semitones above the note: 0x47 adds +4 and +7, a major triad
                // from one voice.
                if (c.effect == fx::arpeggio && c.param) {
                    w[size_t((v.note + (c.param >> 4)) % 12)] += weight;
                    w[size_t((v.note + (c.param & 15)) % 12)] += weight;
                }
            }
        }
        if (++order == m.orders.size()) order = size_t(m.restart);
    }
    std::vector<int> chords;
    for (const auto& w : halves)
        chords.push_back(chordOf(w));
    // Integer division drops a half bar without a partner: 750 rows open 94 halves, so 47 bars.
    out.bars = int(chords.size()) / halvesPerBar;
    int repeats = 0, changes = 0;
    // Both halves must match, and two silent ones (-1) do. The first eight bars have nothing
    // earlier to match, hence the division by bars - 8.
    for (int bar = 8; bar < out.bars; ++bar) {
        bool same = true;
        for (int h = 0; h < halvesPerBar; ++h)
            same = same && chords[size_t(bar * 2 + h)] == chords[size_t((bar - 8) * 2 + h)];
        repeats += same;
    }
    out.chordRepeatsAfter8 = out.bars > 8 ? double(repeats) / (out.bars - 8) : 0;
    for (size_t i = 1; i < size_t(out.bars * halvesPerBar); ++i)
        changes += chords[i] != chords[i - 1];
    out.chordChangesPerBar = out.bars ? double(changes) / out.bars : 0;
    std::set<std::vector<int>> progressions;
    for (int bar = 0; bar + 8 <= out.bars; bar += 8)
        progressions.insert(
            std::vector<int>(chords.begin() + bar * 2, chords.begin() + bar * 2 + 16));
    out.distinctProgressions = int(progressions.size());
    out.chords.clear();
    for (int bar = 0; bar < out.bars; ++bar) {
        std::string a = chordName(chords[size_t(bar * 2)]),
                    b = chordName(chords[size_t(bar * 2 + 1)]);
        out.chords += (bar % 8 ? " " : bar ? "\n  " : "  ") + (a == b ? a : a + "/" + b);
    }
    out.smallSteps = steps ? double(smallSteps) / steps : 0;
    out.halfPatternCopies = halfPairs ? double(halfCopies) / halfPairs : 0;
    int looped = 0, singleCycles = 0;
    for (int ins : struck) {
        if (ins > int(m.instruments.size())) continue;
        for (const Sample& s : m.instruments[size_t(ins - 1)].samples)
            if (s.loop != LoopType::none && !s.data.empty()) {
                ++looped;
                if (s.loopLength <= 256) ++singleCycles;
            }
    }
    out.singleCycleShare = looped ? double(singleCycles) / looped : 0;
}

double energyOf(const std::vector<int16_t>& stereo) {
    double sum = 0;
    for (int16_t v : stereo)
        sum += double(v) * v;
    return sum;
}

void measureAudio(const std::vector<int16_t>& stereo, int rate, SongMeasures& out) {
    size_t frames = stereo.size() / 2;
    std::vector<double> mono(frames);
    double peak = 0;
    for (size_t i = 0; i < frames; ++i) {
        // Dividing the sum by 65536 both averages the channels and scales to -1..1. The peak is
        // read from the channels themselves, since opposite signals cancel in mono.
        mono[i] = (stereo[2 * i] + stereo[2 * i + 1]) / 65536.0;
        peak = std::max(
            {peak, std::fabs(stereo[2 * i] / 32768.0), std::fabs(stereo[2 * i + 1] / 32768.0)});
    }
    out.peakDb = 20 * std::log10(peak + 1e-12);
    out.rmsDb =
        10 * std::log10(energyOf(stereo) / (32768.0 * 32768.0) / double(stereo.size()) + 1e-20);

    constexpr size_t size = 4096;
    std::vector<double> window(size);
    for (size_t i = 0; i < size; ++i)
        window[i] = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / size);
    double total = 0, low = 0, high = 0;
    std::vector<double> centroids, frameEnergy, flatness;
    std::vector<std::complex<double>> bins(size);
    for (size_t start = 0; start + size <= frames; start += size / 2) {
        for (size_t i = 0; i < size; ++i)
            bins[i] = mono[start + i] * window[i];
        fft(bins);
        double energy = 0, magnitude = 0, weighted = 0, logSum = 0, bandSum = 0;
        int band = 0;
        // Bin 0 is a constant offset, and above size / 2 a real signal's spectrum mirrors itself.
        // At 44100 Hz a bin is about 10.8 Hz wide.
        for (size_t k = 1; k < size / 2; ++k) {
            double hz = double(k) * rate / size, e = std::norm(bins[k]), a = std::sqrt(e);
            energy += e;
            magnitude += a;
            weighted += a * hz;
            if (hz < 250) low += e;
            if (hz > 8000) high += e;
            if (hz >= 200 && hz <= 5000) {
                logSum += std::log(e + 1e-20);
                bandSum += e;
                ++band;
            }
        }
        // Flatness is the geometric mean of the band's power over its arithmetic mean: near 0 dB
        // for an even spectrum, far lower for a few strong tones. With no bins in the band the
        // test is 0 > 0, so nothing is divided by zero.
        if (bandSum > 1e-6 * band)
            flatness.push_back(10 * std::log10(std::exp(logSum / band) / (bandSum / band)));
        total += energy;
        frameEnergy.push_back(energy);
        // Pushed for silent frames too, which keeps centroids and frameEnergy aligned by index.
        centroids.push_back(magnitude > 0 ? weighted / magnitude : 0);
    }
    out.flatnessDb = percentile(flatness, 0.5);
    out.below250 = total > 0 ? low / total : 0;
    out.above8k = total > 0 ? high / total : 0;
    // The centroid of frames that sound (within 40 dB of the mean frame).
    double mean = total / double(std::max<size_t>(1, frameEnergy.size()));
    std::vector<double> octaves;
    for (size_t i = 0; i < centroids.size(); ++i)
        if (frameEnergy[i] > mean * 1e-4 && centroids[i] > 0)
            octaves.push_back(std::log2(centroids[i]));
    // In octaves a move from 500 to 1000 Hz weighs as much as one from 1000 to 2000. With no
    // sounding frame the median is 0 octaves, so 1 Hz.
    out.centroidMedianHz = std::exp2(percentile(octaves, 0.5));
    double octaveSum = 0, squares = 0;
    for (double o : octaves) {
        octaveSum += o;
        squares += o * o;
    }
    double n = double(std::max<size_t>(1, octaves.size()));
    // Mean square less squared mean; rounding can take it just under zero, where the root would be
    // NaN.
    out.centroidSpreadOctaves =
        std::sqrt(std::max(0.0, squares / n - (octaveSum / n) * (octaveSum / n)));

    size_t block = size_t(rate) / 20;
    std::vector<double> movements;
    for (size_t second = 0; (second + 1) * size_t(rate) <= frames; ++second) {
        double lo = 1e9, hi = -1e9;
        for (size_t b = 0; b < 20; ++b) {
            double sum = 0;
            for (size_t i = 0; i < block; ++i) {
                double v = mono[second * size_t(rate) + b * block + i];
                sum += v * v;
            }
            double db = 10 * std::log10(sum / double(block) + 1e-12);
            lo = std::min(lo, db);
            hi = std::max(hi, db);
        }
        // A second whose loudest block is at or under -60 dB is skipped, as silence would count as
        // perfectly steady.
        if (hi > -60) movements.push_back(hi - lo);
    }
    out.levelMovementDb = percentile(movements, 0.5);
}

std::string formatMeasures(const SongMeasures& m) {
    char text[2048];
    std::snprintf(text, sizeof text,
                  "bars measured                      %d\n"
                  "bars repeating the chord 8 earlier %.2f\n"
                  "distinct 8-bar progressions        %d\n"
                  "chord changes per bar              %.2f\n"
                  "drum energy share                  %.3f\n"
                  "energy below 250 Hz                %.2f\n"
                  "energy above 8 kHz                 %.4f\n"
                  "spectral centroid median           %.0f Hz\n"
                  "spectral centroid spread (sd)      %.2f octaves\n"
                  "level movement in 1 s windows      %.1f dB\n"
                  "looped single-cycle sample share   %.2f\n"
                  "half-patterns copying the rhythm   %.2f\n"
                  "melodic steps of 1-2 semitones     %.2f\n"
                  "peak                               %.2f dBFS\n"
                  "rms                                %.1f dBFS\n"
                  "spectral flatness 0.2-5 kHz        %.1f dB\n",
                  m.bars, m.chordRepeatsAfter8, m.distinctProgressions, m.chordChangesPerBar,
                  m.drumShare, m.below250, m.above8k, m.centroidMedianHz, m.centroidSpreadOctaves,
                  m.levelMovementDb, m.singleCycleShare, m.halfPatternCopies, m.smallSteps,
                  m.peakDb, m.rmsDb, m.flatnessDb);
    return std::string(text) + "chords by bar (a/b: two chords in the bar)\n" + m.chords + "\n";
}

bool writeSelfSimilarity(const std::vector<int16_t>& stereo, int rate, const std::string& path) {
    // 32 log-spaced bands from 60 Hz to 8 kHz, their log energies a vector a quarter second.
    constexpr size_t size = 4096, bands = 32;
    size_t hop = size_t(rate) / 4, frames = stereo.size() / 2;
    std::vector<std::vector<double>> features;
    std::vector<std::complex<double>> bins(size);
    for (size_t start = 0; start + size <= frames; start += hop) {
        for (size_t i = 0; i < size; ++i)
            bins[i] = (stereo[2 * (start + i)] + stereo[2 * (start + i) + 1]) / 65536.0 *
                      (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / size));
        fft(bins);
        std::vector<double> f(bands, 1e-9);
        for (size_t k = 1; k < size / 2; ++k) {
            double hz = double(k) * rate / size;
            // These limits also keep the band index within 0..31: 60 Hz maps to 0, and 1000 Hz to
            // 0.575 * 32 = 18.4, band 18.
            if (hz < 60 || hz >= 8000) continue;
            f[size_t(std::log(hz / 60) / std::log(8000.0 / 60) * bands)] += std::norm(bins[k]);
        }
        double mean = 0;
        // Taking out the mean log level makes a passage match its softer repeat.
        for (double& v : f) {
            v = std::log(v);
            mean += v / bands;
        }
        double length = 0;
        for (double& v : f) {
            v -= mean;
            length += v * v;
        }
        // At unit length the dot product below is a cosine. Silence has a length of about zero;
        // the small term avoids dividing by it and leaves such frames dark, even against
        // themselves.
        for (double& v : f)
            v /= std::sqrt(length) + 1e-9;
        features.push_back(f);
    }
    PngImage image;
    image.width = image.height = uint32_t(features.size());
    image.colour = PngColour::Grey8;
    image.pixels.resize(features.size() * features.size());
    for (size_t a = 0; a < features.size(); ++a)
        for (size_t b = 0; b < features.size(); ++b) {
            double dot = 0;
            for (size_t k = 0; k < bands; ++k)
                dot += features[a][k] * features[b][k];
            // The cube spreads high similarities apart: 0.9 becomes 186 and 0.5 becomes 32.
            image.pixels[a * features.size() + b] =
                uint8_t(std::lround(255 * std::pow(std::clamp(dot, 0.0, 1.0), 3)));
        }
    std::string error;
    return pngWriteFile(path, image, error);
}
