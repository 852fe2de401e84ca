#include "tests/modplayer/module_builder.h"

#include <algorithm>
#include <cstring>

namespace {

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
void putText(Bytes& out, const char* text, size_t size) {
    size_t n = std::strlen(text);
    for (size_t i = 0; i < size; ++i)
        put8(out, i < n ? text[i] : 0);
}

// FT2's packing: a byte with the top bit set says which fields follow; a cell with every field
// present is stored as five plain bytes.
void packXmCell(Bytes& out, const XmCell& c) {
    int mask = (c.note ? 1 : 0) | (c.instrument ? 2 : 0) | (c.volume ? 4 : 0) | (c.effect ? 8 : 0) |
               (c.param ? 16 : 0);
    if (mask == 31) {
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
    putText(out, "test", 20);
    put8(out, 0x1A);
    putText(out, "vantrel tests", 20);
    put16le(out, 0x0104);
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
            put8(out, uint8_t(v - previous)); // stored as differences
            previous = v;
        }
    }
    return out;
}

Bytes buildMod(const ModLayout& layout) {
    Bytes out;
    putText(out, "test", 20);
    for (size_t i = 0; i < 31; ++i) {
        ModSampleLayout s = i < layout.samples.size() ? layout.samples[i] : ModSampleLayout{};
        putText(out, s.data.empty() ? "" : "sample", 22);
        int words = int(s.data.size() / 2);
        put16be(out, words);
        put8(out, 0);
        put8(out, s.volume);
        put16be(out, 0);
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

std::vector<int8_t> squareWave(int length) {
    std::vector<int8_t> wave(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        wave[size_t(i)] = i < length / 2 ? 100 : -100;
    return wave;
}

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
