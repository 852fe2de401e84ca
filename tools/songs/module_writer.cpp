// Byte layouts of the two module formats. Both are little files with fixed headers; XM is
// little-endian with packed patterns and delta-coded samples, ProTracker big-endian with periods.
#include "tools/songs/module.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace {

// A growing byte buffer. The integer writers keep the low bytes and drop the rest without
// complaint, so ranges have to be checked by the callers.
struct Bytes {
    std::vector<uint8_t> out;
    void u8(unsigned v) { out.push_back(uint8_t(v)); }
    void u16le(unsigned v) {
        u8(v & 0xFF);
        u8(v >> 8);
    }
    void u32le(uint32_t v) {
        u16le(v & 0xFFFF);
        u16le(v >> 16);
    }
    void u16be(unsigned v) {
        u8(v >> 8);
        u8(v & 0xFF);
    }
    // Fills exactly `width` bytes, cutting a long text and padding a short one with zeros, because
    // the fields after it are found by their offset.
    void text(const std::string& s, size_t width) {
        for (size_t i = 0; i < width; ++i)
            u8(i < s.size() ? uint8_t(s[i]) : 0);
    }
    // Overwrites two bytes already written, for a size known only once the data behind it is out.
    void setU16le(size_t at, unsigned v) {
        out[at] = uint8_t(v & 0xFF);
        out[at + 1] = uint8_t(v >> 8);
    }
};

uint8_t envelopeFlags(const Envelope& e) {
    if (e.points.empty()) return 0;
    return uint8_t(1 | (e.sustain >= 0 ? 2 : 0) | (e.loopStart >= 0 ? 4 : 0));
}

void writeEnvelopePoints(Bytes& b, const Envelope& e) {
    if (e.points.size() > 12) throw std::invalid_argument("envelope has more than 12 points");
    // All twelve slots are written whatever the count, 48 bytes per envelope; the instrument
    // header states separately how many are in use.
    for (size_t i = 0; i < 12; ++i) {
        EnvelopePoint p = i < e.points.size() ? e.points[i] : EnvelopePoint{0, 0};
        b.u16le(p.tick);
        b.u16le(p.value);
    }
}

void writeXmPattern(Bytes& b, const Pattern& p) {
    b.u32le(9);
    b.u8(0);
    b.u16le(p.rows);
    // The packed size depends on the cells, so a placeholder goes out here and is filled in after
    // the loop.
    size_t sizeAt = b.out.size();
    b.u16le(0);
    size_t start = b.out.size();
    for (const Cell& c : p.cells) {
        uint8_t note = c.note == noNote ? 0 : c.note == noteOff ? 97 : uint8_t(c.note + 1);
        if (c.note != noNote && c.note != noteOff && (c.note < 0 || c.note > 95))
            throw std::invalid_argument("note outside 0..95");
        // The top bit marks a packed cell and the low five say which fields follow. An empty cell
        // is the single byte 0x80; note 48 on instrument 7 is 0x83, 49, 7. An arpeggio has effect
        // number 0, so its parameter alone marks it.
        uint8_t flags = 0x80 | (note ? 1 : 0) | (c.instrument ? 2 : 0) | (c.volume ? 4 : 0) |
                        (c.effect ? 8 : 0) | (c.param ? 16 : 0);
        b.u8(flags);
        if (note) b.u8(note);
        if (c.instrument) b.u8(c.instrument);
        if (c.volume) b.u8(c.volume);
        if (c.effect) b.u8(c.effect);
        if (c.param) b.u8(c.param);
    }
    b.setU16le(sizeAt, unsigned(b.out.size() - start));
}

void writeXmInstrument(Bytes& b, const Instrument& ins) {
    // The header's length counted from this field: everything up to the first sample header adds
    // up to 263 bytes, so a field added or removed here must change it. The 40 below is the length
    // of one sample header in the same way.
    b.u32le(263);
    b.text(ins.name, 22);
    b.u8(0);
    b.u16le(unsigned(ins.samples.size()));
    b.u32le(40);
    for (uint8_t k : ins.keymap)
        b.u8(k);
    writeEnvelopePoints(b, ins.volumeEnvelope);
    writeEnvelopePoints(b, ins.panningEnvelope);
    b.u8(unsigned(ins.volumeEnvelope.points.size()));
    b.u8(unsigned(ins.panningEnvelope.points.size()));
    for (const Envelope* e : {&ins.volumeEnvelope, &ins.panningEnvelope}) {
        // An absent index of -1 is written as 0, which is also a valid point; the flag bytes below
        // tell the two apart.
        b.u8(unsigned(std::max(e->sustain, 0)));
        b.u8(unsigned(std::max(e->loopStart, 0)));
        b.u8(unsigned(std::max(e->loopEnd, 0)));
    }
    b.u8(envelopeFlags(ins.volumeEnvelope));
    b.u8(envelopeFlags(ins.panningEnvelope));
    b.u8(ins.vibratoType);
    b.u8(ins.vibratoSweep);
    b.u8(ins.vibratoDepth);
    b.u8(ins.vibratoRate);
    b.u16le(ins.fadeout);
    b.text("", 22);
    for (const Sample& s : ins.samples) {
        b.u32le(uint32_t(s.data.size()));
        b.u32le(s.loop == LoopType::none ? 0 : s.loopStart);
        b.u32le(s.loop == LoopType::none ? 0 : s.loopLength);
        b.u8(s.volume);
        b.u8(uint8_t(s.finetune));
        b.u8(uint8_t(s.loop));
        b.u8(s.panning);
        b.u8(uint8_t(s.relativeNote));
        b.u8(0);
        b.text(s.name, 22);
    }
    // The format wants the headers of all the instrument's samples before the data of the first
    // one, hence a second loop.
    for (const Sample& s : ins.samples) {
        // Each sample's deltas start from 0 again. Differences wrap in a byte: from 100 to -100 is
        // -200, stored as 56, and adding 56 to 100 wraps back to -100.
        int8_t previous = 0;
        for (int8_t v : s.data) {
            b.u8(uint8_t(v - previous));
            previous = v;
        }
    }
}

// ProTracker periods of finetune 0, C-1 to B-3.
constexpr uint16_t proTrackerPeriods[36] = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320,
    302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
constexpr int modLowestNote = 36;

// Takes the cell by value because the volume column may be rewritten as an effect. A key-off is no
// exception to the note range: proTrackerPeriod throws for it.
void writeModCell(Bytes& b, Cell c) {
    unsigned period = 0;
    if (c.note != noNote) {
        period = proTrackerPeriod(c.note);
    }
    // The format has no volume column, so a volume takes the effect slot if that is free and is
    // left out otherwise. Volume byte 0x30 becomes effect C with parameter 0x20.
    if (c.volume >= 0x10 && c.volume <= 0x50 && c.effect == 0 && c.param == 0) {
        c.effect = fx::setVolume;
        c.param = uint8_t(c.volume - 0x10);
    }
    if (c.effect > 0xF) throw std::invalid_argument("effect beyond F in a four-channel module");
    // The instrument number is split around the 12-bit period. Instrument 14 at note 48 (period
    // 428 = 0x1AC) with volume 64 gives 01 AC EC 40.
    b.u8((c.instrument & 0xF0) | (period >> 8));
    b.u8(period & 0xFF);
    b.u8(((c.instrument & 0x0F) << 4) | c.effect);
    b.u8(c.param);
}

} // namespace

uint16_t proTrackerPeriod(int note) {
    if (note < modLowestNote || note >= modLowestNote + 36)
        throw std::invalid_argument("note outside C-1..B-3");
    return proTrackerPeriods[note - modLowestNote];
}

std::vector<uint8_t> writeXm(const Module& m) {
    Bytes b;
    b.text("Extended Module: ", 17);
    b.text(m.name, 20);
    b.u8(0x1A);
    b.text("Vantrel gen-songs", 20);
    b.u16le(0x0104);
    // Header length from this field on: 4 bytes, eight 16-bit fields and the 256-byte order table.
    b.u32le(276);
    b.u16le(unsigned(m.orders.size()));
    b.u16le(unsigned(m.restart));
    b.u16le(unsigned(m.channels));
    b.u16le(unsigned(m.patterns.size()));
    b.u16le(unsigned(m.instruments.size()));
    b.u16le(1); // linear frequency table
    b.u16le(unsigned(m.speed));
    b.u16le(unsigned(m.tempo));
    for (size_t i = 0; i < 256; ++i)
        b.u8(i < m.orders.size() ? m.orders[i] : 0);
    for (const Pattern& p : m.patterns) {
        // Cells are stored without a channel number, so a pattern of another width would shift
        // every cell after its first row.
        if (p.channels != m.channels) throw std::invalid_argument("pattern channel count");
        writeXmPattern(b, p);
    }
    for (const Instrument& ins : m.instruments)
        writeXmInstrument(b, ins);
    return b.out;
}

std::vector<uint8_t> writeMod(const Module& m) {
    if (m.channels != 4) throw std::invalid_argument("a four-channel module has 4 channels");
    if (m.instruments.size() > 31) throw std::invalid_argument("more than 31 samples");
    if (m.orders.empty() || m.orders.size() > 128) throw std::invalid_argument("order count");

    // The loop is a position jump on the last row the song plays; that pattern gets a copy of
    // its own when other orders use it too.
    std::vector<Pattern> patterns = m.patterns;
    std::vector<uint8_t> orders = m.orders;
    // A song that restarts at order 0 needs no jump, since playback wraps there by itself.
    if (m.restart != 0) {
        uint8_t last = orders.back();
        // Without the copy, the jump would also fire at the earlier orders that play this pattern
        // and cut the song short.
        if (std::count(orders.begin(), orders.end(), last) > 1) {
            patterns.push_back(patterns[last]);
            orders.back() = uint8_t(patterns.size() - 1);
        }
        Pattern& p = patterns[orders.back()];
        int row = p.rows - 1, channel = 0;
        while (channel < 4 && (p.at(row, channel).effect || p.at(row, channel).param))
            ++channel;
        if (channel == 4) throw std::invalid_argument("no free effect slot for the loop jump");
        p.at(row, channel).effect = fx::positionJump;
        p.at(row, channel).param = uint8_t(m.restart);
    }

    // Readers of this format take the number of patterns from the highest order, so an unused last
    // pattern would be read as sample data. The test comes after the copy above so that it counts
    // it.
    if (size_t(*std::max_element(orders.begin(), orders.end())) + 1 != patterns.size())
        throw std::invalid_argument("every pattern must be in the order list");
    // No header field holds speed and tempo: the first row sets them.
    int slot = 0;
    const std::pair<int, int> settings[] = {{m.speed, 6}, {m.tempo, 125}}; // value, default
    // The slot search carries on from the first setting to the second. Both use effect F, which
    // players read as a speed below 32 and as a tempo from 32 up.
    for (auto [value, standard] : settings) {
        if (value == standard) continue;
        Pattern& first = patterns[orders[0]];
        while (slot < 4 && (first.at(0, slot).effect || first.at(0, slot).param))
            ++slot;
        if (slot == 4) throw std::invalid_argument("no free effect slot for speed or tempo");
        first.at(0, slot).effect = fx::speed;
        first.at(0, slot).param = uint8_t(value);
    }

    Bytes b;
    b.text(m.name, 20);
    for (size_t i = 0; i < 31; ++i) {
        const Sample* s = i < m.instruments.size() && !m.instruments[i].samples.empty()
                              ? &m.instruments[i].samples[0]
                              : nullptr;
        if (!s) {
            b.text("", 22);
            b.u16be(0);
            b.u8(0);
            b.u8(0);
            b.u16be(0);
            b.u16be(1);
            continue;
        }
        // Lengths are 16-bit counts of byte pairs, at most 65535 * 2 = 131070, and no field can
        // hold a relative note.
        if (s->data.size() % 2 || s->data.size() > 131070 || s->relativeNote != 0)
            throw std::invalid_argument("sample not storable in a four-channel module");
        b.text(s->name, 22);
        b.u16be(unsigned(s->data.size() / 2));
        // Sixteenths of the finer scale as a signed 4-bit number: -32 becomes -2, stored as 0xE.
        b.u8(uint8_t(std::clamp(s->finetune / 16, -8, 7)) & 0x0F);
        b.u8(s->volume);
        if (s->loop == LoopType::none) {
            // A loop of one byte pair at 0 is the format's way of saying that the sample does not
            // loop.
            b.u16be(0);
            b.u16be(1);
        } else {
            if (s->loopStart % 2 || s->loopLength % 2 || s->loop != LoopType::forward)
                throw std::invalid_argument("loop not storable in a four-channel module");
            b.u16be(s->loopStart / 2);
            b.u16be(s->loopLength / 2);
        }
    }
    b.u8(unsigned(orders.size()));
    b.u8(127);
    for (size_t i = 0; i < 128; ++i)
        b.u8(i < orders.size() ? orders[i] : 0);
    b.text("M.K.", 4);
    for (const Pattern& p : patterns) {
        if (p.rows != 64) throw std::invalid_argument("four-channel patterns have 64 rows");
        for (const Cell& c : p.cells)
            writeModCell(b, c);
    }
    // Raw signed bytes, no deltas, in slot order. An instrument without samples adds nothing,
    // which agrees with the zero length in its header.
    for (const Instrument& ins : m.instruments)
        if (!ins.samples.empty())
            for (int8_t v : ins.samples[0].data)
                b.u8(uint8_t(v));
    return b.out;
}
