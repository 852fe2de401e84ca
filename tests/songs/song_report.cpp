// song-report: the figures of every song, one line each, measured through libxmp.
// song-report OUTDIR: for every song, its first 90 s as played by the program's own module
// player (OUTDIR/song-N.wav) and the measures of how it is built and how it sounds
// (OUTDIR/song-N.txt); a summary table on standard output.
// song-report OUTDIR ROW...: the same of those rows alone.
// song-report --compare OUTDIR FILE...: the same measures of other modules.
// song-report --parts ROW: the energy of each part alone, bar by bar, through the first 90 s.
// song-report --instruments ROW: each instrument of the row alone, its share of the energy and
// where its spectrum sits.
// song-report --peaks ROW: where the first pass peaks, and what each part adds to its loudest
// moments.
#include "platform/modplayer/modplayer.h"
#include "tests/songs/song_analysis.h"
#include "tests/songs/song_measures.h"
#include "tools/songs/songs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

// Renders, windows and the WAV header share this rate; renderPlayer's chunks of 4410 frames fit
// because it is a multiple of them.
constexpr int rate = 44100;

// The first `seconds` through the program's module player, interleaved stereo.
std::vector<int16_t> renderPlayer(const std::vector<uint8_t>& bytes, int seconds) {
    // These calls pass no handle: the player holds one module in state of its own, so load, play,
    // render and free must keep this order and two renders cannot overlap.
    modInitOffline(rate);
    modMusicLoad(1, bytes.data(), 0, uint32_t(bytes.size()), modLoadLoop | modLoadSensitiveRamp);
    modMusicPlay();
    std::vector<int16_t> out(size_t(2 * rate) * size_t(seconds));
    // Tenths of a second: the buffer has 88200 samples a second, ten chunks of 8820, so the last
    // chunk stops exactly at its end.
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

// One row is written with writeMod, the others with writeXm. Callers that hand the bytes to
// analyseSong pass it the same test on the row, so the two must change together.
std::vector<uint8_t> fileOf(int row, const Module& m) {
    return row == fourChannelRow ? writeMod(m) : writeXm(m);
}

// The module with the instruments in (keep = true) or outside `drums` silenced.
Module silenced(Module m, const std::set<int>& drums, bool keepDrums) {
    // The set holds 1-based numbers, hence i + 1. With keepDrums true the instruments outside the
    // set fall silent, with false those in it; instrumentTable passes a single number to hear one
    // alone. Zeroing the data leaves lengths, loops and notes as they were, so the timing does not
    // shift.
    for (size_t i = 0; i < m.instruments.size(); ++i)
        if (drums.count(int(i + 1)) != keepDrums)
            for (Sample& s : m.instruments[i].samples)
                std::fill(s.data.begin(), s.data.end(), int8_t(0));
    return m;
}

void writeWav(const std::string& path, const std::vector<int16_t>& stereo) {
    // The bytes go out in the machine's own order, which is WAV's order on a little-endian host.
    auto u32 = [](std::ofstream& f, uint32_t v) { f.write(reinterpret_cast<char*>(&v), 4); };
    auto u16 = [](std::ofstream& f, uint16_t v) { f.write(reinterpret_cast<char*>(&v), 2); };
    std::ofstream f(path, std::ios::binary);
    uint32_t bytes = uint32_t(stereo.size() * 2);
    f.write("RIFF", 4);
    // The bytes after this field and before the samples: 4 of WAVE, 24 of the format chunk, 8
    // heading the data chunk.
    u32(f, 36 + bytes);
    f.write("WAVEfmt ", 8);
    // A format chunk of 16 bytes: PCM (1), two channels, frames a second, bytes a second, 4 bytes
    // a frame, 16 bits a sample.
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

// Declared ahead because measureRows puts this table in its report.
std::string instrumentTable(int row, int seconds);

// The parts of a song, as the arranger gave them to instruments and channels.
const char* const partNames[] = {"kick",   "snare", "hats", "perc", "bass",
                                 "chords", "arp",   "lead", "echo"};
// The integer value of mixPartOf indexes partNames and the arrays of this size, so names and parts
// must agree in order and count.
constexpr int partCount = mixPartCount;

// The module with every note outside `part` taken out.
Module soloPart(Module m, const SongPlan& plan, int part) {
    for (Pattern& p : m.patterns)
        for (int row = 0; row < p.rows; ++row)
            for (int ch = 0; ch < p.channels; ++ch) {
                Cell& c = p.at(row, ch);
                // Note-offs and cells with effects alone stay, so what they set still acts in the
                // solo render. A struck note of another part takes its whole cell with it, effect
                // included.
                if (c.note == noNote || c.note == noteOff || !c.instrument) continue;
                if (int(mixPartOf(plan, ch, c)) != part) c = Cell();
            }
    return m;
}

// How evenly the parts share a song's energy. A worstPart and worstBar of -1 mean that no bar was
// loud enough to judge.
struct Balance {
    double share[partCount] = {};
    double worstBarShare = 0; // the loudest part's share of a bar, the highest over the bars
    int worstPart = -1, worstBar = -1;
    int barsOverHalf = 0, bars = 0;
    int overHalfBy[partCount] = {}; // bars each part outweighs the rest in
};

// Energy of each part alone (solo renders), [part][bar].
std::vector<std::vector<double>> partEnergyByBar(int row, const Module& m, const SongPlan& plan,
                                                 int seconds) {
    // A pattern is four bars. If one lasts 7.68 s, a bar is 1.92 s, about 84672 frames, and 90 s
    // holds 46 whole bars. Both conversions round down, which keeps the last bar's indexes inside
    // the rendered audio.
    double barSeconds = patternSeconds(plan) / 4;
    size_t barFrames = size_t(barSeconds * rate), barCount = size_t(seconds / barSeconds);
    std::vector<std::vector<double>> energy(partCount, std::vector<double>(barCount));
    for (int part = 0; part < partCount; ++part) {
        std::vector<int16_t> audio = renderPlayer(fileOf(row, soloPart(m, plan, part)), seconds);
        for (size_t bar = 0; bar < barCount; ++bar)
            for (size_t i = 2 * bar * barFrames; i < 2 * (bar + 1) * barFrames; ++i)
                energy[size_t(part)][bar] += double(audio[i]) * audio[i];
    }
    return energy;
}

Balance balanceOf(int row, const Module& m, const SongPlan& plan, int seconds) {
    Balance b;
    std::vector<std::vector<double>> energy = partEnergyByBar(row, m, plan, seconds);
    size_t barCount = energy[0].size();
    double total = 0;
    for (int part = 0; part < partCount; ++part) {
        for (double e : energy[size_t(part)]) {
            b.share[part] += e;
            total += e;
        }
    }
    // total adds up the solo energies, not the energy of the mix, so the shares sum to about 1
    // however the parts reinforce or cancel each other when played together.
    for (double& v : b.share)
        v /= total + 1e-9;
    for (size_t bar = 0; bar < barCount; ++bar) {
        double sum = 0, loudest = 0;
        int which = 0;
        for (int part = 0; part < partCount; ++part) {
            double e = energy[size_t(part)][bar];
            sum += e;
            if (e > loudest) {
                loudest = e;
                which = part;
            }
        }
        // A bar under a ten-thousandth of the average bar (40 dB down) is skipped: in a
        // near-silent break one fading part could hold almost the whole share.
        if (sum < 1e-4 * total / double(barCount)) continue;
        ++b.bars;
        double share = loudest / sum;
        // Over half means more than the other parts together, so at most one part counts in a bar:
        // energies 6, 3 and 1 give 0.6.
        if (share > 0.5) {
            ++b.barsOverHalf;
            ++b.overHalfBy[which];
        }
        // Strictly greater, so the earliest bar keeps the record when shares are equal.
        if (share > b.worstBarShare) {
            b.worstBarShare = share;
            b.worstPart = which;
            b.worstBar = int(bar);
        }
    }
    return b;
}

std::string formatBalance(const Balance& b) {
    std::string out = "energy by part (solo renders)\n";
    char line[160];
    for (int part = 0; part < partCount; ++part) {
        std::snprintf(line, sizeof line, "  %-7s %.3f\n", partNames[part], b.share[part]);
        out += line;
    }
    std::snprintf(line, sizeof line,
                  "loudest part's largest share of a bar  %.2f (%s, bar %d)\n"
                  "bars where one part outweighs the rest %d of %d\n",
                  b.worstBarShare, b.worstPart >= 0 ? partNames[b.worstPart] : "-", b.worstBar,
                  b.barsOverHalf, b.bars);
    out += line;
    for (int part = 0; part < partCount; ++part)
        if (b.overHalfBy[part]) {
            std::snprintf(line, sizeof line, "  %s outweighs the rest in %d bars\n",
                          partNames[part], b.overHalfBy[part]);
            out += line;
        }
    return out;
}

// The first pass of a module through the program's player: the whole of it, or `cap` seconds.
std::vector<int16_t> renderFirstPass(const std::vector<uint8_t>& bytes, double loopSeconds,
                                     int cap = 600) {
    // Rounded up because renderPlayer takes whole seconds and the end of the pass must not be cut;
    // the render may run up to a second past it.
    return renderPlayer(bytes, int(std::ceil(std::min<double>(loopSeconds, cap))));
}

// Loudness and true peak come from the whole first pass (up to 600 s), the other sound measures
// from its first 90 s. measurePatterns and measureAudio fill the same SongMeasures, which is
// complete once drumShare is set, so the reports are written last.
int measureRows(const std::string& dir, const std::vector<int>& rows) {
    constexpr int seconds = 90;
    // The columns must follow the order of the line printed at the end of the loop. Shares 3 and
    // 8, perc and echo, go to the text report alone.
    std::printf("row lufs dbtp flat_db phrase_ret pos/pat drums >8kHz centroid_hz progressions "
                "kick snare hats bass chords arp lead worst_bar_share bars_over_half\n");
    for (int row : rows) {
        Module m = composeRow(row);
        SongPlan plan = planOfRow(row);
        const Roles& r = plan.roles;
        std::set<int> drums;
        for (int ins : {r.kick, r.kick2, r.snare, r.clap, r.hat, r.openHat, r.perc, r.crash})
            if (ins) drums.insert(ins);
        SongMeasures s;
        measurePatterns(m, drums, seconds, s);
        std::vector<uint8_t> bytes = fileOf(row, m);
        SongAnalysis form = analyseSong(bytes, row == fourChannelRow, 1, 0);
        std::vector<int16_t> pass = renderFirstPass(bytes, form.loopSeconds);
        double lufs = integratedLoudness(pass, rate), dbtp = truePeakDb(pass);
        std::vector<int16_t> audio(
            pass.begin(), pass.begin() + std::min(pass.size(), size_t(2 * rate * seconds)));
        measureAudio(audio, rate, s);
        // The song twice more: drums alone, then everything but the drums. Dividing by the sum of
        // both, not by the energy of the mix, keeps the share within 0..1 where the two would
        // cancel or reinforce: energies 3 and 9 give 0.25.
        double drumEnergy = energyOf(renderPlayer(fileOf(row, silenced(m, drums, true)), seconds));
        double toneEnergy = energyOf(renderPlayer(fileOf(row, silenced(m, drums, false)), seconds));
        s.drumShare = drumEnergy / (drumEnergy + toneEnergy + 1e-9);
        Balance balance = balanceOf(row, m, plan, seconds);
        // The directory must exist already; opening a file in it does not create it.
        std::string base = dir + "/song-" + std::to_string(row);
        writeWav(base + ".wav", audio);
        writeSelfSimilarity(audio, rate, base + "-similarity.png");
        char head[400];
        std::snprintf(head, sizeof head,
                      "loudness, whole first pass (%.0f s)   %.1f LUFS\n"
                      "true peak, whole first pass        %.1f dBTP\n"
                      "order positions per pattern        %.2f\n"
                      "4-bar phrases returning            %.2f\n",
                      form.loopSeconds, lufs, dbtp, form.positionsPerPattern, form.phraseReturns);
        // The unnamed stream closes at the end of the statement. instrumentTable composes the row
        // afresh and renders each instrument by itself.
        std::ofstream(base + ".txt")
            << m.name << " (row " << row << ", first " << seconds << " s, the program's player)\n"
            << head << formatMeasures(s) << formatBalance(balance) << "each instrument alone\n"
            << instrumentTable(row, seconds);
        std::printf("%d %.1f %.1f %.1f %.2f %.2f %.3f %.4f %.0f %d %.2f %.2f %.2f %.2f %.2f %.2f "
                    "%.2f %.2f %d/%d\n",
                    row, lufs, dbtp, s.flatnessDb, form.phraseReturns, form.positionsPerPattern,
                    s.drumShare, s.above8k, s.centroidMedianHz, s.distinctProgressions,
                    balance.share[0], balance.share[1], balance.share[2], balance.share[4],
                    balance.share[5], balance.share[6], balance.share[7], balance.worstBarShare,
                    balance.barsOverHalf, balance.bars);
    }
    return 0;
}

// Other modules (human-written ones, for comparison), measured the same way from their sound and
// their rows as they play.
int measureFiles(const std::string& dir, int count, char** paths) {
    // These files come without roles or a plan, so the table has fewer columns, and the pattern
    // measures in the text report keep their defaults.
    std::printf("file lufs dbtp flat_db phrase_ret pos/pat >8kHz centroid_hz\n");
    for (int i = 0; i < count; ++i) {
        std::ifstream in(paths[i], std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
        std::string name = std::string(paths[i]);
        // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
        // name.
        name = name.substr(name.find_last_of('/') + 1);
        // A MOD carries this tag at byte 1080, after the 20-byte title, 31 sample headers of 30
        // bytes, 2 more bytes and 128 orders. The size is tested first so that the range exists.
        bool fourChannel = bytes.size() > 1084 &&
                           std::string(bytes.begin() + 1080, bytes.begin() + 1084) == "M.K.";
        SongAnalysis form = analyseSong(bytes, fourChannel, 1, 0);
        // The first file that does not load ends the run; the reports of those before it are
        // already written.
        if (!form.loaded) {
            std::fprintf(stderr, "song-report: cannot play %s\n", paths[i]);
            return 1;
        }
        // With this cap the loudness and peak of a longer module cover its first five minutes.
        std::vector<int16_t> pass = renderFirstPass(bytes, form.loopSeconds, 300);
        SongMeasures s;
        std::vector<int16_t> audio(pass.begin(),
                                   pass.begin() + std::min(pass.size(), size_t(2 * rate * 90)));
        measureAudio(audio, rate, s);
        writeSelfSimilarity(audio, rate, dir + "/" + name + "-similarity.png");
        writeWav(dir + "/" + name + ".wav", audio);
        char line[300];
        std::snprintf(line, sizeof line, "%s %.1f %.1f %.1f %.2f %.2f %.4f %.0f\n", name.c_str(),
                      integratedLoudness(pass, rate), truePeakDb(pass), s.flatnessDb,
                      form.phraseReturns, form.positionsPerPattern, s.above8k, s.centroidMedianHz);
        std::printf("%s", line);
        std::ofstream(dir + "/" + name + ".txt") << name << " (first 90 s, the program's player)\n"
                                                 << formatMeasures(s);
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
        // An instrument without samples keeps an energy of 0 and gets no line in the table.
        if (m.instruments[i].samples.empty()) continue;
        std::vector<int16_t> audio =
            renderPlayer(fileOf(row, silenced(m, {int(i + 1)}, true)), seconds);
        energy[i] = energyOf(audio);
        total += energy[i];
        measureAudio(audio, rate, alone[i]);
    }
    // How long a looped sample's loop lasts, played at the median note it is struck at.
    std::vector<std::vector<int>> notes(m.instruments.size());
    // Notes are gathered over the orders, not the patterns, so a pattern played three times weighs
    // three times in the median.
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
            // At note 48 without tuning the rate is 8363 frames a second, and it doubles every 12
            // notes: at note 60 it is 16726, so a loop of 8363 frames lasts 0.50 s.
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

// Each part's energy bar by bar: a line a bar, a column a part.
int printPartEnergies(int row) {
    Module m = composeRow(row);
    SongPlan plan = planOfRow(row);
    std::vector<std::vector<double>> energy = partEnergyByBar(row, m, plan, 90);
    // First the largest volume each part is struck at: how far it may still rise.
    int loudest[partCount] = {};
    for (uint8_t order : m.orders) {
        const Pattern& p = m.patterns[order];
        for (int r = 0; r < p.rows; ++r)
            for (int ch = 0; ch < p.channels; ++ch) {
                const Cell& c = p.at(r, ch);
                if (c.note == noNote || c.note == noteOff || !c.instrument) continue;
                // A volume byte of 0x50 gives 64 and 0x30 gives 32. At zero the first sample's own
                // volume holds, so a struck instrument must have at least one sample.
                int v =
                    c.volume ? c.volume - 0x10 : m.instruments[c.instrument - 1u].samples[0].volume;
                int& l = loudest[int(mixPartOf(plan, ch, c))];
                l = std::max(l, v);
            }
    }
    for (const char* name : partNames)
        std::printf("%s ", name);
    std::printf("\n");
    for (int v : loudest)
        std::printf("%d ", v);
    std::printf("\n");
    for (size_t bar = 0; bar < energy[0].size(); ++bar) {
        for (int part = 0; part < partCount; ++part)
            std::printf("%.4g ", energy[size_t(part)][bar]);
        std::printf("\n");
    }
    return 0;
}

// Where the first pass peaks and what each part adds there: the loudest sample of every 5 s,
// then the dozen loudest moments (0.1 s apart at least) with each part's sample at that moment
// from its solo render. The parts sum to the whole, so the ones to lower stand out.
int printPeaks(int row) {
    Module m = composeRow(row);
    SongPlan plan = planOfRow(row);
    std::vector<uint8_t> bytes = fileOf(row, m);
    std::vector<int16_t> pass =
        renderFirstPass(bytes, analyseSong(bytes, row == fourChannelRow, 1, 0).loopSeconds);
    // The pass was rendered in whole seconds, so the division is exact and each solo render is as
    // long as the pass: one index is the same moment and channel in all of them.
    int seconds = int(pass.size() / 2 / rate);
    std::vector<std::vector<int16_t>> parts;
    for (int part = 0; part < partCount; ++part)
        parts.push_back(renderPlayer(fileOf(row, soloPart(m, plan, part)), seconds));
    auto dbfs = [](int v) { return 20 * std::log10(v / 32768.0 + 1e-12); };
    constexpr size_t window = 2 * rate * 5;
    for (size_t at = 0; at + window <= pass.size(); at += window) {
        int top = 0;
        for (size_t i = at; i < at + window; ++i)
            top = std::max(top, std::abs(int(pass[i])));
        std::printf("%3zu-%3zu s  %5.1f dBFS\n", at / 2 / rate, (at + window) / 2 / rate,
                    dbfs(top));
    }
    // Indexes are sorted rather than samples, so each peak keeps its place in time.
    std::vector<size_t> order(pass.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Many samples around one peak can outrank the next separate peak, hence far more candidates
    // than the twelve picks. If they still crowd together, fewer than twelve lines come out.
    size_t candidates = std::min<size_t>(order.size(), 20000);
    std::partial_sort(order.begin(), order.begin() + std::ptrdiff_t(candidates), order.end(),
                      [&](size_t a, size_t b) { return std::abs(pass[a]) > std::abs(pass[b]); });
    std::printf("time      dBFS ");
    for (const char* name : partNames)
        std::printf(" %6s", name);
    std::printf("\n");
    std::vector<size_t> taken;
    for (size_t k = 0; k < candidates && taken.size() < 12; ++k) {
        size_t i = order[k];
        // Distances are in interleaved samples: 2 * 44100 / 10 = 8820 is 0.1 s. The smaller index
        // is taken from the larger because an unsigned difference would wrap.
        if (std::any_of(taken.begin(), taken.end(),
                        [&](size_t t) { return (i > t ? i - t : t - i) < size_t(2 * rate / 10); }))
            continue;
        taken.push_back(i);
        // Even indexes are the left channel and odd ones the right; i / 2 is the frame, so index
        // 88201 lies at 1.000 s.
        std::printf("%7.3f %6.1f ", double(i / 2) / rate, dbfs(std::abs(int(pass[i]))));
        for (const std::vector<int16_t>& part : parts)
            std::printf(" %6d", i < part.size() ? int(part[i]) : 0);
        std::printf("\n");
    }
    return 0;
}

// The argument count and the first argument pick the mode, and the first match wins. Exit status 2
// is a row out of range, 1 a module that --compare cannot play. Arguments that fit no mode fall
// through to the summary table, as an empty command line does.
int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--peaks") {
        int row = std::atoi(argv[2]);
        if (row < 0 || row >= songCount) {
            std::fprintf(stderr, "song-report: no row %d\n", row);
            return 2;
        }
        return printPeaks(row);
    }
    // printf returns a negative number on an output error, which becomes exit status 1.
    if (argc == 3 && std::string(argv[1]) == "--instruments")
        return std::printf("%s", instrumentTable(std::atoi(argv[2]), 90).c_str()) < 0;
    if (argc == 3 && std::string(argv[1]) == "--parts")
        return printPartEnergies(std::atoi(argv[2]));
    // A leading dash is left to the options, so a directory named that way has to be given as
    // ./-name.
    if (argc >= 2 && argv[1][0] != '-') {
        std::vector<int> rows;
        for (int i = 2; i < argc; ++i)
            rows.push_back(std::atoi(argv[i]));
        if (rows.empty())
            for (int row = 0; row < songCount; ++row)
                rows.push_back(row);
        // The whole list is checked before the first song is rendered, so a wrong number stops the
        // run before its long part.
        for (int row : rows)
            if (row < 0 || row >= songCount) {
                std::fprintf(stderr, "song-report: no row %d\n", row);
                return 2;
            }
        return measureRows(argv[1], rows);
    }
    if (argc >= 4 && std::string(argv[1]) == "--compare")
        return measureFiles(argv[2], argc - 3, argv + 3);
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
            // Hits at or past loopSeconds lie beyond the first pass and would count its notes
            // again.
            if (h.time >= a.loopSeconds) continue;
            ++total;
            // Both ends belong to the range. distinct gathers notes inside it, so the notes column
            // leaves out the rest.
            if (h.note >= 30 && h.note <= 89) {
                ++inRange;
                distinct.insert(h.note);
            }
        }
        // Turns counts into rates: 45 hits in a 90 s loop are 45 / 1.5 = 30 a minute.
        double minutes = a.loopSeconds / 60;
        std::printf(
            "%d %.1f %d %d %.1f %.0f %.0f %.2f %.2f %.2f %.2f %zu %.3f %.2f %.2f %.1f %.1f\n", row,
            bytes.size() / 1000.0, m.speed, m.tempo, a.loopSeconds, s.hitsA / minutes,
            s.hitsB / minutes, s.longestGapA, s.longestGapB, s.firstA, s.firstB, distinct.size(),
            total ? double(inRange) / total : 0, 20 * std::log10(a.peak + 1e-12),
            playerPeakDb(bytes), a.rmsDb, a.sideToMidDb);
    }
}
