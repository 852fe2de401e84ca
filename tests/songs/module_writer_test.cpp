// The module writer against an independent reader (libxmp): what goes in comes out.
#include "tools/songs/module.h"

#include <gtest/gtest.h>
#include <xmp.h>

#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

// Owns one libxmp context for a test. A failed load leaves `mod` null, so each test asserts on it
// before calling `event`. `mod` points into the context's own memory and is valid only while this
// object lives.
struct Loaded {
    xmp_context ctx = xmp_create_context();
    xmp_module* mod = nullptr;
    explicit Loaded(const std::vector<uint8_t>& bytes) {
        if (xmp_load_module_from_memory(ctx, bytes.data(), long(bytes.size())) == 0) {
            xmp_module_info info;
            xmp_get_module_info(ctx, &info);
            mod = info.mod;
        }
    }
    ~Loaded() {
        // Releasing the module is only right after a successful load, while the context was
        // created either way and has to be freed in both cases.
        if (mod) xmp_release_module(ctx);
        xmp_free_context(ctx);
    }
    // Goes from order to pattern to that channel's track, so the first argument is a place in the
    // order list and not a pattern number. With orders {0, 1, 1}, order 2 reads pattern 1.
    const xmp_event& event(int order, int row, int channel) const {
        const xmp_pattern* p = mod->xxp[mod->xxo[order]];
        return mod->xxt[p->index[channel]]->event[row];
    }
};

// A looped ramp loops from sample 4 to its end, so `length` must be above 4 or the unsigned
// subtraction wraps. Length 64 gives a loop length of 60 and a loop end of 64.
Sample rampSample(size_t length, LoopType loop) {
    Sample s;
    s.name = "ramp";
    // Values stay within -127..127, and the step back down does not fit 8 bits: sample 6 is 95 and
    // sample 7 is -123, a difference of -218. Delta coding has to wrap there and still decode
    // exactly.
    for (size_t i = 0; i < length; ++i)
        s.data.push_back(int8_t(int(i * 37 % 255) - 127));
    s.loop = loop;
    if (loop != LoopType::none) {
        s.loopStart = 4;
        s.loopLength = uint32_t(length - 4);
    }
    s.volume = 50;
    return s;
}

Module twoChannelFixture() {
    Module m;
    m.name = "fixture";
    m.channels = 2;
    m.speed = 5;
    m.tempo = 140;
    m.restart = 1;
    Instrument ins;
    ins.name = "lead";
    ins.samples = {rampSample(64, LoopType::forward), rampSample(30, LoopType::none)};
    // Notes 60 to 95 play the second sample. Lower notes keep the keymap's default, which the test
    // expects to be the first sample.
    for (int n = 60; n < 96; ++n)
        ins.keymap[size_t(n)] = 1;
    ins.volumeEnvelope.points = {{0, 0}, {4, 64}, {20, 32}};
    // An index into the points above, so the envelope holds at {20, 32}.
    ins.volumeEnvelope.sustain = 2;
    ins.fadeout = 0x400;
    m.instruments = {ins};
    // The two lengths differ so that a writer assuming 64 rows for every pattern is caught; row 31
    // is the last one of `b`.
    Pattern a(64, 2), b(32, 2);
    a.at(0, 0) = {0, 1, 0x30, fx::vibrato, 0x34}; // C-0, the lowest note
    a.at(1, 1) = {95, 1, 0, fx::arpeggio, 0x37};  // B-7, the highest
    a.at(2, 0) = {noteOff, 0, 0, 0, 0};
    a.at(3, 1) = {noNote, 0, 0x20, fx::volumeSlide, 0x0F}; // effect without a note
    b.at(31, 0) = {48, 1, 0, 0, 0};
    m.patterns = {a, b};
    // Pattern 1 plays twice, which keeps the song length (3) distinct from the pattern count (2).
    m.orders = {0, 1, 1};
    return m;
}

TEST(ModuleWriter, ExtendedModuleRoundTripsThroughAnIndependentReader) {
    std::vector<uint8_t> bytes = writeXm(twoChannelFixture());
    ASSERT_GT(bytes.size(), 80u);
    EXPECT_EQ(0, std::memcmp(bytes.data(), "Extended Module: ", 17));
    // The 17-byte signature and a 20-byte name field come first, which puts this marker at 37. The
    // size assertion above covers all the fixed offsets read in this test.
    EXPECT_EQ(0x1A, bytes[37]);
    EXPECT_EQ(0x0104, bytes[58] | bytes[59] << 8);

    Loaded x(bytes);
    ASSERT_NE(nullptr, x.mod);
    EXPECT_STREQ("fixture", x.mod->name);
    EXPECT_EQ(2, x.mod->chn);
    EXPECT_EQ(2, bytes[70] | bytes[71] << 8); // patterns (libxmp adds an empty one of its own)
    EXPECT_EQ(3, x.mod->len);
    EXPECT_EQ(1, x.mod->rst);
    EXPECT_EQ(5, x.mod->spd);
    EXPECT_EQ(140, x.mod->bpm);
    EXPECT_EQ(32, x.mod->xxt[x.mod->xxp[1]->index[0]]->rows);

    // libxmp counts notes from 1 and an octave higher than the file's note byte.
    EXPECT_EQ(0 + 13, x.event(0, 0, 0).note);
    EXPECT_EQ(1, x.event(0, 0, 0).ins);
    // libxmp stores the volume plus one, keeping 0 for a cell without a volume.
    EXPECT_EQ(0x20 + 1, x.event(0, 0, 0).vol); // volume column 0x30 = volume 32
    EXPECT_EQ(fx::vibrato, x.event(0, 0, 0).fxt);
    EXPECT_EQ(0x34, x.event(0, 0, 0).fxp);
    EXPECT_EQ(95 + 13, x.event(0, 1, 1).note);
    EXPECT_EQ(0x37, x.event(0, 1, 1).fxp);
    EXPECT_EQ(XMP_KEY_OFF, x.event(0, 2, 0).note);
    EXPECT_EQ(0, x.event(0, 3, 1).note);
    EXPECT_EQ(fx::volumeSlide, x.event(0, 3, 1).fxt);
    EXPECT_EQ(0x0F, x.event(0, 3, 1).fxp);
    EXPECT_EQ(48 + 13, x.event(1, 31, 0).note);

    ASSERT_EQ(1, x.mod->ins);
    const xmp_instrument& ins = x.mod->xxi[0];
    ASSERT_EQ(2, ins.nsm);
    // The map is indexed by key from 0, so only the octave is added here and not the extra 1 of
    // the event notes. Notes 59 and 60 lie on either side of the keymap's split.
    EXPECT_EQ(0, ins.map[59 + 12].ins);
    EXPECT_EQ(1, ins.map[60 + 12].ins);
    EXPECT_TRUE(ins.aei.flg & XMP_ENVELOPE_ON);
    EXPECT_TRUE(ins.aei.flg & XMP_ENVELOPE_SUS);
    EXPECT_EQ(3, ins.aei.npt);
    EXPECT_EQ(2, ins.aei.sus);
    // The points are flattened to time and value pairs, so entries 2 and 3 are the second point,
    // {4, 64}.
    EXPECT_EQ(4, ins.aei.data[2]);
    EXPECT_EQ(64, ins.aei.data[3]);
    EXPECT_EQ(50, ins.sub[0].vol);

    // Delta coding undone gives the samples back exactly.
    Module m = twoChannelFixture();
    for (int k = 0; k < 2; ++k) {
        const Sample& s = m.instruments[0].samples[size_t(k)];
        // libxmp keeps the samples of all instruments in one list, and `sid` leads from an
        // instrument's sub-entry to its place there.
        const xmp_sample& got = x.mod->xxs[ins.sub[k].sid];
        ASSERT_EQ(int(s.data.size()), got.len);
        EXPECT_EQ(0, std::memcmp(s.data.data(), got.data, s.data.size()));
        EXPECT_EQ(s.loop == LoopType::forward, (got.flg & XMP_SAMPLE_LOOP) != 0);
    }
    EXPECT_EQ(4, x.mod->xxs[ins.sub[0].sid].lps);
    EXPECT_EQ(64, x.mod->xxs[ins.sub[0].sid].lpe);
}

// A module the four-channel format can just hold: one sample per instrument, even sample lengths,
// and notes at both ends of the range 36 to 71. The refusal test breaks it one rule at a time.
Module fourChannelFixture() {
    Module m;
    m.name = "four";
    m.channels = 4;
    Instrument a, b;
    a.samples = {rampSample(64, LoopType::forward)};
    b.samples = {rampSample(30, LoopType::none)};
    m.instruments = {a, b};
    Pattern p(64, 4), q(64, 4);
    p.at(0, 0) = {36, 1, 0, 0, 0};                  // C-1, period 856
    p.at(0, 3) = {71, 2, 0, fx::volumeSlide, 0x01}; // B-3, period 113
    p.at(5, 2) = {48, 2, 0x10 + 40, 0, 0};          // a volume becomes Cxx
    q.at(63, 0) = {40, 1, 0, fx::setVolume, 10};
    m.patterns = {p, q};
    // The last order shares its pattern with the one before, so a loop jump cannot be written into
    // that pattern without also firing one order early.
    m.orders = {0, 1, 1};
    return m;
}

TEST(ModuleWriter, FourChannelModuleHasProTrackerLayout) {
    Module m = fourChannelFixture();
    m.restart = 1;
    m.speed = 4;
    std::vector<uint8_t> bytes = writeMod(m);
    ASSERT_GT(bytes.size(), 1084u);
    EXPECT_EQ(0, std::memcmp(bytes.data() + 1080, "M.K.", 4));
    // 20 + 31 x 30 = 950. Two bytes later the 128-byte order table starts at 952, and it ends at
    // 1080, where the "M.K." tag is.
    EXPECT_EQ(3, bytes[950]); // song length
    // 20 + 31 x 30 + 2 + 128 + 4 header bytes, 64 x 4 x 4 per pattern, then 64 + 30 sample bytes;
    // the last order got a copy of its pattern to carry the loop jump.
    EXPECT_EQ(1084u + 3 * 1024 + 64 + 30, bytes.size());
    EXPECT_EQ(2, bytes[952 + 2]);

    Loaded x(bytes);
    ASSERT_NE(nullptr, x.mod);
    EXPECT_STREQ("four", x.mod->name);
    EXPECT_EQ(4, x.mod->chn);
    EXPECT_EQ(31, x.mod->smp);
    EXPECT_EQ(36 + 13, x.event(0, 0, 0).note);
    EXPECT_EQ(71 + 13, x.event(0, 0, 3).note);
    EXPECT_EQ(2, x.event(0, 0, 3).ins);
    EXPECT_EQ(fx::speed, x.event(0, 0, 0).fxt); // speed 4, set on the first free slot
    EXPECT_EQ(4, x.event(0, 0, 0).fxp);
    EXPECT_EQ(fx::setVolume, x.event(0, 5, 2).fxt);
    EXPECT_EQ(40, x.event(0, 5, 2).fxp);
    // The loop: a jump back to order 1 on the last row of the last order only.
    EXPECT_EQ(fx::positionJump, x.event(2, 63, 1).fxt);
    EXPECT_EQ(1, x.event(2, 63, 1).fxp);
    EXPECT_NE(fx::positionJump, x.event(1, 63, 1).fxt);
    EXPECT_EQ(0, std::memcmp(m.instruments[0].samples[0].data.data(), x.mod->xxs[0].data, 64));
    EXPECT_EQ(4, x.mod->xxs[0].lps);
    EXPECT_EQ(64, x.mod->xxs[0].lpe);
}

TEST(ModuleWriter, FourChannelModuleRefusesWhatItCannotHold) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because none of the lambdas below captures anything.
        void (*change)(Module&);
    };
    const Case cases[] = {
        {"note above B-3", [](Module& m) { m.patterns[0].at(1, 0).note = 72; }},
        {"note below C-1", [](Module& m) { m.patterns[0].at(1, 0).note = 35; }},
        {"key-off", [](Module& m) { m.patterns[0].at(1, 0).note = noteOff; }},
        {"relative note", [](Module& m) { m.instruments[0].samples[0].relativeNote = 12; }},
        {"odd sample length", [](Module& m) { m.instruments[1].samples[0].data.push_back(0); }},
        {"extended effect number", [](Module& m) { m.patterns[0].at(1, 0).effect = 0x10; }},
        {"eight channels", [](Module& m) { m.channels = 8; }},
        {"pattern left out of the order list",
         [](Module& m) {
             m.orders = {0, 0};
         }},
    };
    for (const Case& c : cases) {
        // Every case starts from a new fixture, so one change cannot hide behind another.
        Module m = fourChannelFixture();
        c.change(m);
        EXPECT_THROW(writeMod(m), std::invalid_argument) << c.what;
    }
    // The unchanged fixture must be accepted, otherwise the throws above would prove nothing about
    // the changes.
    EXPECT_NO_THROW(writeMod(fourChannelFixture()));
}

} // namespace
