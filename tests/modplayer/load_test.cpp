// Broken and hostile module bytes: a broken file never loads, a hostile but well-formed one
// plays without a crash, a hang or an event outside the documented ranges. Meant to run under
// AddressSanitizer, which turns any out-of-bounds read into a failure.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/modplayer/fixtures.h"
#include "tests/modplayer/offline_session.h"

namespace {

// One module image and the label SCOPED_TRACE prints when it fails. HostileContentPlaysSafely uses
// the same pair for images that are expected to load.
struct BrokenCase {
    std::string name;
    Bytes bytes;
};

Bytes truncated(Bytes b, size_t length) {
    b.resize(length);
    return b;
}

// Writes the lowest width bytes of value, least significant first: 0x0102 with width 2 at 58
// stores 02 at 58 and 01 at 59. at() throws past the end, so an offset that does not fit the
// fixture fails the test instead of writing outside it.
Bytes patched(Bytes b, size_t at, uint32_t value, int width) {
    for (int i = 0; i < width; ++i)
        b.at(at + size_t(i)) = uint8_t(value >> (8 * i));
    return b;
}

Bytes patchedText(Bytes b, size_t at, const char* text) {
    for (size_t i = 0; text[i]; ++i)
        b.at(at + i) = uint8_t(text[i]);
    return b;
}

// The standard fixes the mt19937 sequence, so a seed gives the same bytes on every run and
// platform and a failing case can be repeated.
Bytes randomBytes(size_t length, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes b(length);
    for (uint8_t& v : b)
        v = uint8_t(random());
    return b;
}

// Offsets into fixtureXm(): the header, its one pattern, then 33 instruments of one sample each
// (instrument header 263 bytes, sample header 40, sample data 32).
constexpr size_t xmPattern = 336;
constexpr size_t xmInstrumentStride = 263 + 40 + 32;
// The packed size is the low-byte-first pair at offset 7 of the 9-byte pattern header, and the
// instruments follow the packed cells. Holds only for a module with exactly one pattern.
size_t xmFirstInstrument(const Bytes& xm) {
    return xmPattern + 9 + size_t(xm[xmPattern + 7] | xm[xmPattern + 8] << 8);
}

// Offsets into fixtureMod(): the header, one pattern of 1,024 bytes, 31 samples of 32 bytes.
constexpr size_t modSignature = 1080;
constexpr size_t modFirstSample = 1084 + 1024;

std::vector<BrokenCase> brokenCases() {
    const Bytes xm = fixtureXm();
    const Bytes mod = fixtureMod();
    const size_t instrument = xmFirstInstrument(xm);
    const size_t sampleHeader = instrument + 263;
    std::vector<BrokenCase> cases{{"empty", {}}};
    // The cuts run from inside the signature to the last sample, where a single byte is missing,
    // so even the end of the 33rd sample has to be checked.
    for (size_t at :
         {size_t(1), size_t(16), size_t(17), size_t(59), size_t(64), size_t(80), size_t(200),
          xmPattern, xmPattern + 4, xmPattern + 12, instrument + 10, instrument + 100,
          sampleHeader + 20, sampleHeader + 50, instrument + 33 * xmInstrumentStride - 1})
        cases.push_back({"xm cut at " + std::to_string(at), truncated(xm, at)});
    for (size_t at : {size_t(1000), modSignature + 2, size_t(1084), size_t(1084 + 500),
                      modFirstSample + 10, mod.size() - 1})
        cases.push_back({"mod cut at " + std::to_string(at), truncated(mod, at)});
    cases.push_back({"xm signature", patchedText(xm, 9, "Modul3")});
    cases.push_back({"mod signature", patchedText(mod, modSignature, "MK..")});
    cases.push_back({"xm version 1.02", patched(xm, 58, 0x0102, 2)});
    struct Field {
        const char* name;
        size_t at;
        int width;
        std::vector<uint32_t> values;
    };
    // Each value changes one field and leaves the rest as the fixture has it, so a refusal can be
    // traced to that field. Some are wrong only against this file: 2 patterns where it holds 1, 34
    // instruments where it holds 33.
    const std::vector<Field> xmFields{
        {"header size", 60, 4, {0, 19, 277, 0xFFFFFFFF}},
        {"song length", 64, 2, {0, 257, 0xFFFF}},
        {"restart", 66, 2, {256, 0xFFFF}},
        {"channels", 68, 2, {0, 65, 0xFFFF}},
        {"patterns", 70, 2, {2, 257, 0xFFFF}},
        {"instruments", 72, 2, {34, 129, 0xFFFF}},
        {"speed", 76, 2, {0, 32, 0xFFFF}},
        {"bpm", 78, 2, {0, 31, 256, 0xFFFF}},
        {"pattern header size", xmPattern, 4, {0, 8, 0xFFFFFFFF}},
        {"rows", xmPattern + 5, 2, {0, 257, 0xFFFF}},
        {"packed size", xmPattern + 7, 2, {0xFFFF}},
        {"instrument size", instrument, 4, {0, 28, 0x7FFFFFFF, 0xFFFFFFFF}},
        {"samples", instrument + 27, 2, {33, 0xFFFF}},
        {"sample header size", instrument + 29, 4, {0x101, 0xFFFFFFFF}},
        {"sample length", sampleHeader, 4, {0x10000, 0x7FFFFFFF, 0xFFFFFFFF}},
        {"sample packing", sampleHeader + 17, 1, {0xAD}},
    };
    for (const Field& f : xmFields)
        for (uint32_t v : f.values)
            cases.push_back({std::string("xm ") + f.name + " " + std::to_string(v),
                             patched(xm, f.at, v, f.width)});
    cases.push_back({"xm vorbis sample", patchedText(xm, sampleHeader + 40 + 4, "OggS")});
    for (uint32_t v : {0u, 129u, 255u})
        cases.push_back({"mod song length " + std::to_string(v), patched(mod, 950, v, 1)});
    // Offset 950 holds the song length and 952 starts the order table. The second case sets entry
    // 1 to pattern 1; a MOD's pattern count follows from its highest order, so the file would need
    // 1,024 more bytes.
    cases.push_back({"mod order 200", patched(mod, 952, 200, 1)});
    cases.push_back({"mod order beyond the patterns", patched(mod, 953, 1, 1)});
    // Sample lengths are big-endian words in a MOD; 0xFFFF reads the same in either byte order and
    // claims 131,070 bytes.
    cases.push_back({"mod sample length", patched(mod, 20 + 22, 0xFFFF, 2)});
    for (uint32_t seed : {1u, 2u, 3u})
        cases.push_back({"random " + std::to_string(seed), randomBytes(4096, seed)});
    Bytes noise = randomBytes(20000, 4);
    cases.push_back({"xm signature on noise", patchedText(noise, 0, "Extended Module: ")});
    cases.push_back({"mod signature on noise", patchedText(noise, modSignature, "M.K.")});
    cases.push_back({"zeros", Bytes(20000, 0)});
    cases.push_back({"ones", Bytes(20000, 0xFF)});
    return cases;
}

// The control for the test below: if a fixture did not load untouched, the cases cut or patched
// from it would be refused for the wrong reason.
TEST_F(Offline, TheUnbrokenFixturesLoad) {
    for (const Bytes& module : {fixtureXm(), fixtureMod()}) {
        EXPECT_EQ(modMusicLoad(1, module.data(), 0, uint32_t(module.size()), 0), 1);
        EXPECT_EQ(modMusicPlay(), 1);
        EXPECT_NE(modMusicIsActive(), 0);
    }
}

TEST_F(Offline, BrokenBytesNeverLoad) {
    const Bytes good = fixtureXm();
    for (const BrokenCase& c : brokenCases()) {
        SCOPED_TRACE(c.name);
        // A good module plays before each broken load, so the checks show that a failed load also
        // removes what was there before.
        ASSERT_EQ(modMusicLoad(1, good.data(), 0, uint32_t(good.size()), modLoadLoop), 1);
        modMusicPlay();
        EXPECT_EQ(modMusicLoad(1, c.bytes.data(), 0, uint32_t(c.bytes.size()), modLoadLoop), 0);
        EXPECT_EQ(modMusicIsActive(), 0) << "a failed load leaves nothing loaded";
        EXPECT_EQ(modMusicPlay(), 0);
        EXPECT_EQ(modMusicSetSync(modSyncInstrument, 0xFFFF0001u, recordEvent, 1), 0u);
        EXPECT_TRUE(silent(render(4096)));
    }
    EXPECT_TRUE(recordedEvents.empty());
}

TEST_F(Offline, LoadTakesTheBytesFromTheOffsetAndNothingElse) {
    Bytes xm = fixtureXm();
    Bytes framed = xm;
    framed.insert(framed.begin(), 100, 0xEE);
    EXPECT_EQ(modMusicLoad(1, framed.data(), 100, uint32_t(xm.size()), 0), 1);
    // The missing byte is still there in framed, right after the range, so success here would mean
    // that the loader reads past the length it was given.
    EXPECT_EQ(modMusicLoad(1, framed.data(), 100, uint32_t(xm.size() - 1), 0), 0);
    EXPECT_EQ(modMusicLoad(0, xm.data(), 0, uint32_t(xm.size()), 0), 0) << "files are not read";
    EXPECT_EQ(modMusicLoad(1, nullptr, 0, 100, 0), 0);
}

// Well-formed modules whose content asks for trouble: they may play as they like, but must play
// on without a crash or a hang and report only instruments 1..32 and notes 0..119.
TEST_F(Offline, HostileContentPlaysSafely) {
    std::vector<BrokenCase> cases;
    // edit runs before the pattern is copied into the layout, so it can change both; a pattern
    // edited later would not reach the file.
    auto xmWith = [](auto edit) {
        XmLayout layout;
        layout.channels = 2;
        XmPattern p;
        p.rows = 8;
        edit(layout, p);
        layout.patterns.push_back(p);
        for (int i = 0; i < 3; ++i)
            layout.instruments.push_back({squareWave()});
        return buildXm(layout);
    };
    // The 2 passed to setXmCell must equal layout.channels in xmWith, or cells would land in other
    // rows and channels than named.
    auto xmCells = [&](std::vector<std::tuple<int, int, XmCell>> cells) {
        return xmWith([&](XmLayout&, XmPattern& p) {
            for (auto& [row, channel, cell] : cells)
                setXmCell(p, 2, row, channel, cell);
        });
    };
    cases.push_back({"orders beyond the patterns", xmWith([](XmLayout& s, XmPattern&) {
                         s.orders = {0, 200, 7, 0};
                     })});
    cases.push_back({"restart beyond the orders", xmWith([](XmLayout& s, XmPattern&) {
                         s.orders = {0, 0};
                         s.restart = 200;
                     })});
    // The last cell has all five fields set, so packXmCell stores it as plain bytes, the other
    // three with a mask byte; both ways of reading meet bad values.
    cases.push_back(
        {"notes and instruments out of range", xmCells({{0, 0, {96, 255, 0, 0, 0}},
                                                        {1, 0, {98, 3, 0, 0, 0}},
                                                        {2, 0, {0xFF, 0, 0, 0, 0}},
                                                        {3, 1, {0x7F, 0x7F, 0xFF, 0xFF, 0xFF}}})});
    // E60 marks a loop start and E6F loops back 15 times, here in two channels. B99 jumps to order
    // 153 and D99 breaks to row 99, in a pattern of eight rows.
    cases.push_back({"endless pattern loops and jumps", xmCells({{0, 0, {49, 1, 0, 0xE, 0x60}},
                                                                 {1, 1, {49, 2, 0, 0xE, 0x6F}},
                                                                 {2, 0, {49, 1, 0, 0xE, 0x6F}},
                                                                 {3, 1, {0, 0, 0, 0xB, 0x99}},
                                                                 {4, 0, {0, 0, 0, 0xD, 0x99}}})});
    // Fxx below 0x20 sets the ticks per row and from 0x20 on the tempo, so these ask for speeds 0
    // and 1 and tempos 32 and 255; EEF then holds a row for 15 more.
    cases.push_back({"tempo extremes", xmCells({{0, 0, {49, 1, 0, 0xF, 0x00}},
                                                {1, 0, {49, 1, 0, 0xF, 0x01}},
                                                {2, 0, {49, 1, 0, 0xF, 0x20}},
                                                {3, 1, {49, 2, 0, 0xF, 0xFF}},
                                                {4, 0, {49, 1, 0, 0xE, 0xEF}},
                                                {5, 0, {49, 1, 0, 0x10, 0x00}}})});
    cases.push_back({"sample offsets beyond the sample", xmCells({{0, 0, {49, 1, 0, 0x9, 0xFF}},
                                                                  {1, 0, {96, 1, 0, 0x9, 0x80}},
                                                                  {2, 1, {1, 2, 0, 0x1, 0xFF}}})});
    {
        // Patched after building, since buildXm writes only loops that cover the whole sample. The
        // loop start is at 4 and the loop length at 8 in the sample header.
        Bytes xm = xmCells({{0, 0, {49, 1, 0, 0, 0}}, {1, 1, {60, 2, 0, 0, 0}}});
        size_t sampleHeader = xmFirstInstrument(xm) + 263;
        cases.push_back(
            {"sample loop beyond the sample",
             patched(patched(xm, sampleHeader + 4, 1000, 4), sampleHeader + 8, 0xFFFFFF, 4)});
    }
    {
        ModLayout layout;
        ModPattern p;
        setModCell(p, 0, 0, {1, 1, 0, 0});
        // Period 0xFFF is the largest that fits 12 bits, and sample 31 has a header but no data
        // because the layout gives only three samples.
        setModCell(p, 1, 1, {0xFFF, 31, 0, 0});
        setModCell(p, 2, 2, {856, 2, 0xE, 0x6F});
        setModCell(p, 3, 3, {856, 3, 0xB, 0x7F});
        setModCell(p, 4, 0, {428, 1, 0xF, 0x00});
        layout.patterns.push_back(p);
        layout.samples.push_back({squareWave()});
        layout.samples.push_back({});
        layout.samples.push_back({squareWave(), 64, false});
        cases.push_back({"mod periods and effects out of range", buildMod(layout)});
    }
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        recordedEvents.clear();
        playWatched(c.bytes, modLoadLoop);
        // With modLoadLoop set the module must still be active after these thirty seconds,
        // whatever its jumps and speeds ask for.
        render(30 * 44100);
        EXPECT_NE(modMusicIsActive(), 0);
        for (const RecordedEvent& e : recordedEvents) {
            EXPECT_GE(e.instrument, 1u);
            EXPECT_LE(e.instrument, 32u);
            EXPECT_LE(e.note, 119u);
            EXPECT_LE(e.volume, 64u);
        }
    }
}

} // namespace
