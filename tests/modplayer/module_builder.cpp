/*
 * Builds small XM, MOD, S3M and IT files in memory from plain layout structs. The put helpers
 * append to one growing buffer, so the order of the calls is the file layout. Where a length or
 * position comes before the data it describes, the S3M and IT builders write zeros and fill them
 * in later. The cell setters keep patterns as row-by-row lists that may be short, and the builders
 * take missing cells as empty. Values are not checked against the formats' limits, which lets
 * tests write notes, orders and effects out of range.
 */
#include "tests/modplayer/module_builder.h"

#include <algorithm>
#include <cstring>

namespace {

// Keeps the low eight bits, so negative values wrap: -100 is stored as 0x9C. The 16-bit writers
// rely on this and pass their value unmasked.
void put8(Bytes& out, int v) {
    out.push_back(uint8_t(v));
}
void put16le(Bytes& out, int v) {
    put8(out, v);
    put8(out, v >> 8);
}
void put32le(Bytes& out, uint32_t v) {
    put16le(out, int(v & 0xFFFF));
    put16le(out, int(v >> 16));
}
void put16be(Bytes& out, int v) {
    put8(out, v >> 8);
    put8(out, v);
}
// Fills exactly size bytes: longer text is cut, shorter text padded with zeros. Text that fills
// the field, such as SCRM in 4, gets no terminator.
void putText(Bytes& out, const char* text, size_t size) {
    size_t n = std::strlen(text);
    for (size_t i = 0; i < size; ++i)
        put8(out, i < n ? text[i] : 0);
}

// FT2's packing: a byte with the top bit set says which fields follow; a cell with every field
// present is stored as five plain bytes.
void packXmCell(Bytes& out, const XmCell& c) {
    // A zero field counts as absent. Note 49, instrument 1, no volume, effect 0xE and param 0x60
    // give mask 27, stored as 0x9B followed by four bytes; an empty cell is the single byte 0x80.
    int mask = (c.note ? 1 : 0) | (c.instrument ? 2 : 0) | (c.volume ? 4 : 0) | (c.effect ? 8 : 0) |
               (c.param ? 16 : 0);
    if (mask == 31) {
        // A reader tells this form by the clear top bit of its first byte, so the note has to stay
        // below 0x80 here.
        for (int v : {c.note, c.instrument, c.volume, c.effect, c.param})
            put8(out, v);
        return;
    }
    put8(out, 0x80 | mask);
    if (c.note) put8(out, c.note);
    if (c.instrument) put8(out, c.instrument);
    if (c.volume) put8(out, c.volume);
    if (c.effect) put8(out, c.effect);
    if (c.param) put8(out, c.param);
}

} // namespace

Bytes buildXm(const XmLayout& layout) {
    Bytes out;
    putText(out, "Extended Module: ", 17);
    putText(out, layout.title.c_str(), 20);
    put8(out, 0x1A);
    putText(out, "vantrel tests", 20);
    put16le(out, 0x0104);
    // The header size counts from this field: 4 bytes, eight 16-bit fields and the 256-entry order
    // table. The first pattern therefore starts at 60 + 276 = 336.
    put32le(out, 276);
    put16le(out, int(layout.orders.size()));
    put16le(out, layout.restart);
    put16le(out, layout.channels);
    put16le(out, int(layout.patterns.size()));
    put16le(out, int(layout.instruments.size()));
    put16le(out, 1); // linear frequency table
    put16le(out, layout.speed);
    put16le(out, layout.bpm);
    for (size_t i = 0; i < 256; ++i)
        put8(out, i < layout.orders.size() ? layout.orders[i] : 0);

    for (const XmPattern& pattern : layout.patterns) {
        // Packed aside first, because the pattern header in front of the cells holds their length.
        // That field has 16 bits, so the cells must pack into less than 65,536 bytes.
        Bytes packed;
        for (int i = 0; i < pattern.rows * layout.channels; ++i)
            packXmCell(packed, size_t(i) < pattern.cells.size() ? pattern.cells[i] : XmCell{});
        put32le(out, 9);
        put8(out, 0);
        put16le(out, pattern.rows);
        put16le(out, int(packed.size()));
        out.insert(out.end(), packed.begin(), packed.end());
    }

    for (const XmSampleLayout& s : layout.instruments) {
        bool hasSample = !s.data.empty();
        // 29 covers size, name, type and sample count. With a sample, 263 also takes in everything
        // up to the reserved bytes, and the 40-byte sample header follows.
        put32le(out, hasSample ? 263 : 29);
        putText(out, "instrument", 22);
        put8(out, 0);
        put16le(out, hasSample ? 1 : 0);
        if (!hasSample) continue;
        put32le(out, 40);
        out.insert(out.end(), 96, 0); // every key plays sample 0
        out.insert(out.end(), 96, 0); // volume and panning envelopes, unused
        out.insert(out.end(), 14, 0); // envelope counts and flags, vibrato
        put16le(out, 0x400);          // fadeout
        out.insert(out.end(), 22, 0); // reserved
        put32le(out, uint32_t(s.data.size()));
        put32le(out, 0);
        put32le(out, s.loop ? uint32_t(s.data.size()) : 0);
        put8(out, s.volume);
        put8(out, 0);
        put8(out, s.loop ? 1 : 0);
        put8(out, 0x80);
        put8(out, uint8_t(s.relativeNote));
        put8(out, 0);
        putText(out, "sample", 22);
        int8_t previous = 0;
        for (int8_t v : s.data) {
            // The difference may leave the int8_t range and wraps: from 100 to -100 is -200,
            // stored as 56, and adding 56 to 100 in eight bits gives -100 again.
            put8(out, uint8_t(v - previous)); // stored as differences
            previous = v;
        }
    }
    return out;
}

Bytes buildMod(const ModLayout& layout) {
    Bytes out;
    putText(out, "test", 20);
    // The format has 31 sample headers whether used or not. layout.samples must not hold more, as
    // the data loop at the end writes every entry.
    for (size_t i = 0; i < 31; ++i) {
        ModSampleLayout s = i < layout.samples.size() ? layout.samples[i] : ModSampleLayout{};
        putText(out, s.data.empty() ? "" : "sample", 22);
        // Lengths are in 2-byte words, so an odd last byte is dropped here and in the data loop
        // alike. The two must agree, since a reader finds each sample by adding up the lengths
        // before it.
        int words = int(s.data.size() / 2);
        put16be(out, words);
        put8(out, 0);
        put8(out, s.volume);
        put16be(out, 0);
        // A repeat length of 1 word is the MOD way to say that a sample does not loop.
        put16be(out, s.loop && words ? words : 1);
    }
    put8(out, int(layout.orders.size()));
    put8(out, 127);
    for (size_t i = 0; i < 128; ++i)
        put8(out, i < layout.orders.size() ? layout.orders[i] : 0);
    putText(out, "M.K.", 4);
    for (const ModPattern& pattern : layout.patterns) {
        for (size_t i = 0; i < 64 * 4; ++i) {
            ModCell c = i < pattern.cells.size() ? pattern.cells[i] : ModCell{};
            // The sample number is split around the 12-bit period: sample 31 with period 0xFFF and
            // no effect gives 1F FF F0 00.
            put8(out, (c.sample & 0xF0) | (c.period >> 8));
            put8(out, c.period & 0xFF);
            put8(out, ((c.sample & 0x0F) << 4) | (c.effect & 0x0F));
            put8(out, c.param);
        }
    }
    for (const ModSampleLayout& s : layout.samples)
        for (size_t i = 0; i < s.data.size() / 2 * 2; ++i)
            put8(out, uint8_t(s.data[i]));
    return out;
}

namespace {

// S3M pointers count 16-byte units, so whatever they point to must start at a multiple of 16.
void padTo16(Bytes& out) {
    while (out.size() % 16 != 0)
        put8(out, 0);
}

void put16leAt(Bytes& out, size_t at, int v) {
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}

} // namespace

Bytes buildS3m(const S3mLayout& layout) {
    Bytes out;
    putText(out, layout.title.c_str(), 28);
    put8(out, 0x1A);
    put8(out, 16); // a Scream Tracker 3 module
    put16le(out, 0);
    // The order list has an even length; 255 marks its end.
    std::vector<uint8_t> orders = layout.orders;
    if (orders.size() % 2) orders.push_back(255);
    put16le(out, int(orders.size()));
    put16le(out, int(layout.samples.size()));
    put16le(out, int(layout.patterns.size()));
    put16le(out, 0);      // flags
    put16le(out, 0x1320); // written by Scream Tracker 3.20
    put16le(out, 2);      // unsigned sample data
    putText(out, "SCRM", 4);
    put8(out, 64); // global volume
    put8(out, layout.speed);
    put8(out, layout.tempo);
    put8(out, 0x80 | 48); // stereo, master volume 48
    put8(out, 0);
    put8(out, 0); // no panning table
    out.insert(out.end(), 8, 0);
    put16le(out, 0);
    // Values 0 to 7 are left channels, 8 to 15 right and 255 unused: four channels give 0, 8, 1,
    // 9. The scheme has room for 16 channels.
    for (int c = 0; c < 32; ++c)
        put8(out, c < layout.channels ? (c % 2 ? 8 : 0) + c / 2 : 255); // left, right, ...
    out.insert(out.end(), orders.begin(), orders.end());
    // Kept as an index, since out may move in memory as it grows. Sample pointers come first in
    // the table, then pattern pointers.
    size_t pointers = out.size();
    out.insert(out.end(), 2 * (layout.samples.size() + layout.patterns.size()), 0);

    std::vector<size_t> memsegAt;
    for (size_t i = 0; i < layout.samples.size(); ++i) {
        const XmSampleLayout& sample = layout.samples[i];
        padTo16(out);
        put16leAt(out, pointers + 2 * i, int(out.size() / 16));
        put8(out, 1); // a sampled instrument
        putText(out, "sample.raw", 12);
        memsegAt.push_back(out.size());
        put8(out, 0);
        put16le(out, 0); // filled in below
        put32le(out, uint32_t(sample.data.size()));
        put32le(out, 0);
        put32le(out, sample.loop ? uint32_t(sample.data.size()) : 0);
        put8(out, sample.volume);
        put8(out, 0);
        put8(out, 0);                   // not packed
        put8(out, sample.loop ? 1 : 0); // 8-bit mono, looped or not
        put32le(out, 8363);
        out.insert(out.end(), 12, 0);
        putText(out, "sample", 28);
        putText(out, "SCRS", 4);
    }
    for (size_t i = 0; i < layout.patterns.size(); ++i) {
        padTo16(out);
        put16leAt(out, pointers + 2 * (layout.samples.size() + i), int(out.size() / 16));
        size_t start = out.size();
        put16le(out, 0); // the packed length, filled in below
        const std::vector<S3mCell>& cells = layout.patterns[i].cells;
        for (int row = 0; row < 64; ++row) {
            for (int c = 0; c < layout.channels; ++c) {
                size_t index = size_t(row * layout.channels + c);
                S3mCell cell = index < cells.size() ? cells[index] : S3mCell{};
                if (cell.note < 0 && cell.instrument == 0) continue;
                // Bit 0x20 also keeps the byte for channel 0 from being 0, which would end the
                // row.
                put8(out, 0x20 | c); // note and instrument follow
                // Octave in the high half, semitone in the low: note 49 becomes 0x41. 255 leaves
                // the note empty.
                put8(out, cell.note < 0 ? 255 : (cell.note / 12) << 4 | cell.note % 12);
                put8(out, cell.instrument);
            }
            put8(out, 0); // end of row
        }
        // In S3M this length counts its own two bytes; the IT one leaves out the whole 8-byte
        // pattern header.
        put16leAt(out, start, int(out.size() - start));
    }
    for (size_t i = 0; i < layout.samples.size(); ++i) {
        padTo16(out);
        size_t segment = out.size() / 16;
        // The 24-bit segment is stored top byte first, then its low 16 bits low byte first: data
        // at 0x1230 is segment 0x123, written 00 23 01.
        out[memsegAt[i]] = uint8_t(segment >> 16);
        put16leAt(out, memsegAt[i] + 1, int(segment & 0xFFFF));
        // Moves signed samples to the unsigned form the header announces: -100 becomes 28 and 100
        // becomes 228.
        for (int8_t v : layout.samples[i].data)
            put8(out, uint8_t(v + 128));
    }
    return out;
}

// Takes the same layout as buildS3m but points with 32-bit file offsets, so nothing needs padding
// to 16 bytes.
Bytes buildIt(const S3mLayout& layout) {
    Bytes out;
    putText(out, "IMPM", 4);
    putText(out, layout.title.c_str(), 26);
    put16le(out, 0x1004); // row highlights
    std::vector<uint8_t> orders = layout.orders;
    orders.push_back(255); // the end of the order list
    put16le(out, int(orders.size()));
    put16le(out, 0); // no instruments: sample mode
    put16le(out, int(layout.samples.size()));
    put16le(out, int(layout.patterns.size()));
    put16le(out, 0x0214); // written by Impulse Tracker 2.14
    put16le(out, 0x0200); // for 2.00 and later
    put16le(out, 1);      // stereo
    put16le(out, 0);
    put8(out, 128); // global volume
    put8(out, 48);  // mixing volume
    put8(out, layout.speed);
    put8(out, layout.tempo);
    put8(out, 128); // separation
    put8(out, 0);
    put16le(out, 0);
    put32le(out, 0); // no message
    put32le(out, 0);
    out.insert(out.end(), 64, 32); // every channel centred
    out.insert(out.end(), 64, 64); // at full volume
    out.insert(out.end(), orders.begin(), orders.end());
    size_t offsets = out.size();
    out.insert(out.end(), 4 * (layout.samples.size() + layout.patterns.size()), 0);
    auto put32At = [&out](size_t at, size_t v) {
        for (int k = 0; k < 4; ++k)
            out[at + size_t(k)] = uint8_t(v >> (8 * k));
    };

    std::vector<size_t> dataAt;
    for (size_t i = 0; i < layout.samples.size(); ++i) {
        const XmSampleLayout& sample = layout.samples[i];
        put32At(offsets + 4 * i, out.size());
        putText(out, "IMPS", 4);
        putText(out, "sample.raw", 12);
        put8(out, 0);
        put8(out, 64);                           // global volume
        put8(out, 1 | (sample.loop ? 0x10 : 0)); // present, 8-bit, looped or not
        put8(out, sample.volume);
        putText(out, "sample", 26);
        put8(out, 1); // signed data
        put8(out, 0);
        put32le(out, uint32_t(sample.data.size()));
        put32le(out, 0);
        put32le(out, sample.loop ? uint32_t(sample.data.size()) : 0);
        put32le(out, 8363);
        put32le(out, 0);
        put32le(out, 0);
        dataAt.push_back(out.size());
        put32le(out, 0); // the data's offset, filled in below
        put32le(out, 0); // no vibrato
    }
    for (size_t i = 0; i < layout.patterns.size(); ++i) {
        put32At(offsets + 4 * (layout.samples.size() + i), out.size());
        size_t start = out.size();
        put16le(out, 0); // the packed length, filled in below
        put16le(out, 64);
        put32le(out, 0);
        const std::vector<S3mCell>& cells = layout.patterns[i].cells;
        for (int row = 0; row < 64; ++row) {
            for (int c = 0; c < layout.channels; ++c) {
                size_t index = size_t(row * layout.channels + c);
                S3mCell cell = index < cells.size() ? cells[index] : S3mCell{};
                if (cell.note < 0 && cell.instrument == 0) continue;
                // Channels count from 1, so 0 is free to end the row. The mask is written for
                // every stored cell, although the format lets a channel reuse its last one.
                put8(out, 0x80 | (c + 1)); // a mask follows
                put8(out, 3);              // note and instrument
                put8(out, cell.note < 0 ? 255 : cell.note);
                put8(out, cell.instrument);
            }
            put8(out, 0); // end of row
        }
        put16leAt(out, start, int(out.size() - start - 8));
    }
    for (size_t i = 0; i < layout.samples.size(); ++i) {
        put32At(dataAt[i], out.size());
        for (int8_t v : layout.samples[i].data)
            put8(out, uint8_t(v));
    }
    return out;
}

// channels must equal the layout's channel count, since buildS3m and buildIt work out the same
// index. Both write 64 rows, so a cell in a later row does not reach the file.
void setS3mCell(S3mPattern& pattern, int channels, int row, int channel, S3mCell cell) {
    size_t index = size_t(row * channels + channel);
    if (pattern.cells.size() <= index) pattern.cells.resize(index + 1);
    pattern.cells[index] = cell;
}

// Looped end to end this gives a steady tone, one period per pass. With an odd length the second
// half is longer: 5 gives 2 high and 3 low.
std::vector<int8_t> squareWave(int length) {
    std::vector<int8_t> wave(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        wave[size_t(i)] = i < length / 2 ? 100 : -100;
    return wave;
}

// Grows the row count when needed but never shrinks it: with 8 rows, a cell in row 9 makes 10.
void setXmCell(XmPattern& pattern, int channels, int row, int channel, XmCell cell) {
    size_t index = size_t(row * channels + channel);
    pattern.rows = std::max(pattern.rows, row + 1);
    if (pattern.cells.size() <= index) pattern.cells.resize(index + 1);
    pattern.cells[index] = cell;
}

void setModCell(ModPattern& pattern, int row, int channel, ModCell cell) {
    size_t index = size_t(row * 4 + channel);
    if (pattern.cells.size() <= index) pattern.cells.resize(index + 1);
    pattern.cells[index] = cell;
}
