// Each of the ten songs, played offline through libxmp: format, length, accents, notes, level.
#include "assets/assets.h"
#include "tests/songs/song_analysis.h"
#include "tools/songs/songs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace {

struct Played {
    std::vector<uint8_t> bytes;
    SongAnalysis analysis;
};

const Played& played(int row) {
    static std::vector<Played> cache(songCount);
    Played& p = cache[size_t(row)];
    if (p.bytes.empty()) {
        // The build's own files, which the embedded-bytes test proves are the composer's.
        p.bytes.assign(assetSongs[row].bytes, assetSongs[row].bytes + assetSongs[row].size);
        p.analysis = analyseSong(p.bytes, row == fourChannelRow);
    }
    return p;
}

class Song : public testing::TestWithParam<int> {};

TEST_P(Song, IsAValidModuleOfItsRowsFormat) {
    int row = GetParam();
    const std::vector<uint8_t>& b = played(row).bytes;
    if (row == fourChannelRow) {
        ASSERT_GT(b.size(), 1084u);
        EXPECT_EQ(0, std::memcmp(b.data() + 1080, "M.K.", 4));
        // Header, patterns (as many as the highest order + 1) and the 31 slots' sample bytes.
        size_t patterns = 1 + *std::max_element(b.begin() + 952, b.begin() + 952 + b[950]);
        size_t samples = 0;
        for (int i = 0; i < 31; ++i)
            samples += 2u * (b[20 + 30 * i + 22] << 8 | b[20 + 30 * i + 23]);
        EXPECT_EQ(1084 + patterns * 1024 + samples, b.size());
    } else {
        ASSERT_GT(b.size(), 336u);
        EXPECT_EQ(0, std::memcmp(b.data(), "Extended Module: ", 17));
        EXPECT_EQ(0x1A, b[37]);
        EXPECT_EQ(0x0104, b[58] | b[59] << 8);
    }
    EXPECT_TRUE(played(row).analysis.loaded);
    EXPECT_GT(b.size(), 15000u);
    EXPECT_LT(b.size(), 100000u);
}

TEST_P(Song, PlaysOneAndAHalfToThreeAndAHalfMinutesBeforeItLoops) {
    double seconds = played(GetParam()).analysis.loopSeconds;
    EXPECT_GE(seconds, 90.0);
    EXPECT_LE(seconds, 210.0);
}

TEST_P(Song, BothAccentsKeepTheBeatAfterTheIntro) {
    int row = GetParam();
    const SongAnalysis& a = played(row).analysis;
    AccentStats s = accentStats(row, a, 20);
    EXPECT_GE(s.firstA, 0) << "accent A never struck";
    EXPECT_GE(s.firstB, 0) << "accent B never struck";
    EXPECT_LE(s.firstA, 20.0);
    EXPECT_LE(s.firstB, 20.0);
    // Checked across the loop point too: the extra seconds played after it count.
    EXPECT_LE(s.longestGapA, 4.0);
    EXPECT_LE(s.longestGapB, 4.0);
    // Accent A is the beat: at least one hit a bar of the slowest tempo.
    EXPECT_GE(s.hitsA / (a.loopSeconds / 60), 20.0);
    EXPECT_GE(s.hitsB / (a.loopSeconds / 60), 15.0);
}

TEST_P(Song, NotesLightTheNoteBarsAcrossTheirWidth) {
    const SongAnalysis& a = played(GetParam()).analysis;
    std::set<int> distinct;
    int inRange = 0, total = 0;
    for (const NoteHit& h : a.hits) {
        ++total;
        if (h.note >= 30 && h.note <= 89) {
            ++inRange;
            distinct.insert(h.note);
        }
    }
    ASSERT_GT(total, 0);
    EXPECT_GE(double(inRange) / total, 0.95);
    EXPECT_GE(distinct.size(), 24u);
    EXPECT_LE(*distinct.begin(), 45) << "the low end of the bars stays dark";
    EXPECT_GE(*distinct.rbegin(), 70) << "the high end of the bars stays dark";
}

TEST_P(Song, FirstMinuteIsCleanPannedAndNeverSilent) {
    const SongAnalysis& a = played(GetParam()).analysis;
    EXPECT_EQ(0, a.clipped);
    EXPECT_LT(20 * std::log10(a.peak), -0.3);
    EXPECT_GT(a.rmsDb, -26.0);
    EXPECT_GT(a.sideToMidDb, -25.0) << "everything sits in the middle";
}

TEST_P(Song, LoopsWithoutAGapOrAJumpInLevel) {
    const SongAnalysis& a = played(GetParam()).analysis;
    int loop = int(a.loopSeconds);
    ASSERT_GE(int(a.secondRmsDb.size()), loop + 8);
    double before = rmsOfSeconds(a, loop - 8, loop), after = rmsOfSeconds(a, loop + 1, loop + 8);
    EXPECT_NEAR(before, after, 3.0);
    // No second after the intro falls silent, across the loop as well.
    for (int i = 20; i < int(a.secondRmsDb.size()); ++i)
        EXPECT_GT(a.secondRmsDb[size_t(i)], a.rmsDb - 15) << "second " << i;
}

// What the arranger wrote, before any player: a note that strikes a slot without sound, or a part
// given to an instrument that never plays or to one of the wrong kind, is a silent fault.
TEST_P(Song, EveryStruckInstrumentSoundsAndEveryRoleIsHeard) {
    int row = GetParam();
    Module m = composeRow(row);
    SongPlan plan = planOfRow(row);
    std::set<int> struck;
    for (uint8_t order : m.orders)
        for (const Cell& cell : m.patterns[order].cells) {
            if (cell.note == noNote || cell.note == noteOff) continue;
            ASSERT_GE(cell.instrument, 1);
            ASSERT_LE(cell.instrument, m.instruments.size());
            const Instrument& ins = m.instruments[cell.instrument - 1u];
            size_t sample = ins.keymap[size_t(std::clamp(cell.note, 0, 95))];
            ASSERT_LT(sample, ins.samples.size()) << "instrument " << int(cell.instrument);
            const std::vector<int8_t>& data = ins.samples[sample].data;
            EXPECT_TRUE(std::any_of(data.begin(), data.end(), [](int8_t v) { return v != 0; }))
                << "instrument " << int(cell.instrument) << " is silent";
            struck.insert(cell.instrument);
        }
    // Nor does a slot with sound sit in the file unplayed.
    for (size_t i = 0; i < m.instruments.size(); ++i)
        if (!m.instruments[i].samples.empty()) {
            EXPECT_TRUE(struck.count(int(i + 1))) << m.instruments[i].name << " never plays";
        }
    const Roles& r = plan.roles;
    struct Role {
        const char* name;
        int instrument;
        bool drum;
    };
    std::vector<Role> roles = {
        {"kick", r.kick, true},  {"kick2", r.kick2, true},     {"snare", r.snare, true},
        {"clap", r.clap, true},  {"hat", r.hat, true},         {"open hat", r.openHat, true},
        {"perc", r.perc, true},  {"crash", r.crash, true},     {"bass", r.bass, false},
        {"pad", r.pad, false},   {"stab", r.stab, false},      {"arp", r.arp, false},
        {"lead", r.lead, false}, {"counter", r.counter, false}};
    for (const Section& section : plan.sections) {
        roles.push_back({"section lead", section.lead, false});
        roles.push_back({"section pad", section.pad, false});
    }
    std::set<int> drumSlots;
    for (const Role& role : roles)
        if (role.instrument && role.drum) drumSlots.insert(role.instrument);
    for (const Role& role : roles) {
        if (!role.instrument) continue;
        EXPECT_TRUE(struck.count(role.instrument)) << role.name << " is never heard";
        ASSERT_LE(role.instrument, int(m.instruments.size())) << role.name;
        // Drums are one-shots; a tone keeps its own slot, apart from the drums.
        const Instrument& ins = m.instruments[size_t(role.instrument - 1)];
        ASSERT_FALSE(ins.samples.empty()) << role.name << " has no sample";
        if (role.drum)
            for (const Sample& s : ins.samples)
                EXPECT_EQ(LoopType::none, s.loop) << role.name << " is a looped tone";
        else
            EXPECT_FALSE(drumSlots.count(role.instrument)) << role.name << " plays a drum";
    }
}

// Verses and choruses come back through the order list, patterns played again rather than
// written anew, and with them the hook: whole 4-bar phrases return as they were.
TEST_P(Song, SectionsAndHooksComeBack) {
    const SongAnalysis& a = played(GetParam()).analysis;
    EXPECT_GE(a.positionsPerPattern, 1.3);
    EXPECT_GE(a.phraseReturns, 0.17);
}

INSTANTIATE_TEST_SUITE_P(Rows, Song, testing::Range(0, songCount));

// Phrases of 64 rows: ten notes each, of which a later phrase may change some.
TEST(PhraseReturns, CountPhrasesMatchingAnEarlierOneInNineTenthsOfTheirNotes) {
    auto phrase = [](int changed, uint32_t seed) {
        std::vector<PlayedRow> rows(64, PlayedRow(2));
        for (int k = 0; k < 10; ++k)
            rows[size_t(k * 6)][size_t(k % 2)] = (seed + uint32_t(k)) << 8 | 1;
        for (int k = 0; k < changed; ++k)
            rows[size_t(k * 6)][size_t(k % 2)] += 1 << 8; // another note
        return rows;
    };
    auto join = [](std::initializer_list<std::vector<PlayedRow>> parts) {
        std::vector<PlayedRow> rows;
        for (const auto& p : parts)
            rows.insert(rows.end(), p.begin(), p.end());
        return rows;
    };
    struct Case {
        const char* what;
        std::vector<PlayedRow> rows;
        double share;
    } cases[] = {
        {"a phrase, another, the first again", join({phrase(0, 40), phrase(0, 60), phrase(0, 40)}),
         1.0 / 3},
        {"one note of ten changed", join({phrase(0, 40), phrase(1, 40)}), 0.5},
        {"two notes of ten changed", join({phrase(0, 40), phrase(2, 40)}), 0},
        {"the same notes an octave apart", join({phrase(0, 40), phrase(0, 52)}), 0},
        {"less than a phrase", std::vector<PlayedRow>(63, PlayedRow(2)), 0},
        {"a trailing part phrase is not counted",
         join({phrase(0, 40), phrase(0, 40), std::vector<PlayedRow>(10, PlayedRow(2))}), 0.5},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(phraseReturnShare(c.rows), c.share) << c.what;
}

TEST(Songs, LoudnessStaysWithinSixDecibelsFromSongToSong) {
    double low = 0, high = -200;
    for (int row = 0; row < songCount; ++row) {
        low = std::min(low, played(row).analysis.rmsDb);
        high = std::max(high, played(row).analysis.rmsDb);
    }
    EXPECT_LE(high - low, 6.0);
}

TEST(Songs, AllTenFitInOneMegabyte) {
    size_t total = 0;
    for (int row = 0; row < songCount; ++row)
        total += played(row).bytes.size();
    EXPECT_LT(total, 1000000u);
}

// The mix levels each part by the channel and instrument of its cells: a kit's two drums, an
// instrument that plays the arpeggio on its channel and the counter-melody on the echo's.
TEST(MixParts, EachCellGoesToThePartItPlays) {
    SongPlan chip = planOfRow(2), electro = planOfRow(1), trance = planOfRow(0);
    ASSERT_EQ(chip.roles.kick, chip.roles.snare) << "row 2 plays a kit";
    ASSERT_EQ(electro.roles.arp, electro.roles.counter);
    auto cell = [](int instrument, int note) {
        Cell c;
        c.instrument = uint8_t(instrument);
        c.note = note;
        return c;
    };
    struct Case {
        const char* what;
        const SongPlan& plan;
        int channel, instrument, note;
        MixPart part;
    } cases[] = {
        {"a kit's note at its split", chip, chip.ch.kick, chip.roles.kick, chip.roles.kickNote,
         MixPart::kick},
        {"a kit's note below its split", chip, chip.ch.kick, chip.roles.kick, chip.roles.snareNote,
         MixPart::snare},
        {"the arpeggio on its channel", electro, electro.ch.arp, electro.roles.arp, 60,
         MixPart::arp},
        {"the same instrument on the echo channel", electro, electro.ch.echo, electro.roles.counter,
         60, MixPart::echo},
        {"the lead's echo", trance, trance.ch.echo, trance.roles.lead, 70, MixPart::echo},
        {"the lead", trance, trance.ch.lead, trance.roles.lead, 70, MixPart::lead},
        {"a clap with the snare", trance, trance.ch.perc, trance.roles.clap, 51, MixPart::snare},
        {"the open hat", trance, trance.ch.hat, trance.roles.openHat, 56, MixPart::hats},
        {"the crash", trance, trance.ch.perc, trance.roles.crash, 61, MixPart::perc},
        {"the bass", trance, trance.ch.bass, trance.roles.bass, 30, MixPart::bass},
        {"a pad voice", trance, trance.ch.chord + 2, trance.roles.pad, 60, MixPart::chords},
    };
    for (const Case& c : cases)
        EXPECT_EQ(int(c.part), int(mixPartOf(c.plan, c.channel, cell(c.instrument, c.note))))
            << c.what;
}

// Row 0 opens on a swell: the pad struck softly, rising through the volume column to the level
// the mix gives the pad, not past it.
TEST(Songs, APadsSwellRisesToThePadsOwnLevel) {
    Module m = composeRow(0);
    SongPlan plan = planOfRow(0);
    const Pattern& first = m.patterns[m.orders[0]];
    int chn = plan.ch.chord;
    const Cell& struck = first.at(0, chn);
    ASSERT_EQ(plan.roles.pad, struck.instrument);
    int top = 0;
    for (int row = 1; row <= 8; ++row) {
        const Cell& c = first.at(row, chn);
        ASSERT_EQ(noNote, c.note) << "row " << row;
        ASSERT_GE(c.volume, struck.volume) << "row " << row;
        top = std::max(top, c.volume - 0x10);
    }
    // The pad's own strikes later in the song (at full chord volume, never ducked on the beat).
    int pad = 0;
    for (uint8_t order : m.orders)
        for (int row = 0; row < 64; ++row) {
            const Cell& c = m.patterns[order].at(row, chn);
            if (c.note != noNote && c.instrument == plan.roles.pad && &m.patterns[order] != &first)
                pad = std::max(pad, c.volume - 0x10);
        }
    ASSERT_GT(pad, 0);
    EXPECT_GT(top, struck.volume - 0x10);
    EXPECT_LE(top, pad);
}

TEST(Songs, RowTwosInstrumentFiveSoundsAboveAndBelowNoteSixty) {
    bool high = false, low = false;
    for (const NoteHit& h : played(2).analysis.hits)
        if (h.instrument == 5) (h.note >= 60 ? high : low) = true;
    EXPECT_TRUE(high);
    EXPECT_TRUE(low);
}

} // namespace

namespace {

// Interleaved stereo: a sine of `hz` and `peak` (full scale 1) on both channels, started at
// `phase`, after `silent` seconds of silence.
std::vector<int16_t> sine(double hz, double peak, double seconds, double phase = 0,
                          double silent = 0) {
    constexpr int rate = 48000;
    std::vector<int16_t> out(2 * size_t((seconds + silent) * rate));
    for (size_t i = size_t(silent * rate); i < out.size() / 2; ++i) {
        double v = peak * std::sin(2 * M_PI * hz * double(i) / rate + phase);
        out[2 * i] = out[2 * i + 1] = int16_t(std::lround(32767 * v));
    }
    return out;
}

} // namespace

// A 997 Hz tone on both channels reads its own level in LUFS (the K-weighting is flat there and
// the channels add); silence is gated out; the true peak finds a crest between the samples.
TEST(Loudness, ReadsTheReferenceToneAndGatesSilenceOut) {
    struct Case {
        const char* what;
        std::vector<int16_t> audio;
        double lufs, within;
    } cases[] = {
        {"-20 dBFS tone", sine(997, 0.1, 5), -20.0, 0.05},
        {"-6 dBFS tone", sine(997, 0.5, 5), -6.0, 0.05},
        // Only the blocks across the start of the tone, half silent, pull it down a little.
        {"-20 dBFS tone after 5 s of silence", sine(997, 0.1, 5, 0, 5), -20.0, 0.2},
        // The high-pass of the weighting takes most of a 20 Hz rumble away.
        {"-20 dBFS at 20 Hz", sine(20, 0.1, 5), -33.3, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(integratedLoudness(c.audio, 48000), c.lufs, c.within) << c.what;
}

TEST(Loudness, TruePeakFindsTheCrestBetweenSamples) {
    // A quarter of the rate at 45 degrees: every sample sits at 0.707 of the crest.
    std::vector<int16_t> between = sine(12000, 0.5, 1, M_PI / 4);
    int largest = 0;
    for (int16_t v : between)
        largest = std::max(largest, std::abs(int(v)));
    EXPECT_NEAR(20 * std::log10(largest / 32768.0), -9.0, 0.1);
    EXPECT_NEAR(truePeakDb(between), -6.0, 0.3);
    EXPECT_NEAR(truePeakDb(sine(997, 0.5, 1)), -6.0, 0.1);
}
