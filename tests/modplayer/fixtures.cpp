#include "tests/modplayer/fixtures.h"

Bytes fixtureXm() {
    XmLayout layout;
    layout.channels = 4;
    XmPattern p;
    p.rows = 16;
    auto cell = [&](int row, int channel, XmCell c) { setXmCell(p, 4, row, channel, c); };
    cell(0, 0, {49, 1, 0, 0, 0});        // C-4, instrument 1
    cell(0, 1, {53, 2, 0x30, 0, 0});     // E-4, instrument 2, volume 32
    cell(1, 0, {51, 0, 0, 0, 0});        // D-4 without instrument: instrument 1
    cell(2, 0, {xmNoteOff, 0, 0, 0, 0}); // nothing
    cell(2, 1, {xmNoteOff, 2, 0, 0, 0}); // nothing, even with an instrument number
    cell(3, 2, {32, 33, 0, 0, 0});       // G-2, instrument 33: never reported
    cell(4, 2, {34, 0, 0, 0, 0});        // A-2 on instrument 33 again
    cell(4, 3, {61, 3, 0, 0xE, 0xD2});   // C-5 delayed to tick 2
    cell(5, 3, {63, 3, 0, 0xE, 0xD9});   // delay 9 at speed 6: never played
    cell(6, 0, {54, 1, 0, 0x3, 0x10});   // tone portamento: glides, strikes nothing
    cell(6, 1, {56, 2, 0xF3, 0, 0});     // volume column portamento
    cell(7, 0, {0, 4, 0, 0, 0});         // instrument 4 alone
    cell(8, 0, {58, 0, 0, 0, 0});        // A-4 on instrument 4
    cell(9, 0, {1, 5, 0, 0, 0});         // C-0: note 0
    cell(9, 1, {96, 2, 0, 0, 0});        // B-7: note 95
    cell(10, 3, {49, 6, 0, 0xE, 0xE1});  // pattern delay: the row lasts 12 ticks, one strike
    cell(11, 0, {49, 7, 0, 0, 0});       // instrument 7
    cell(13, 1, {37, 32, 0, 0, 0});      // C-3, instrument 32
    layout.patterns.push_back(p);
    for (int i = 0; i < 33; ++i)
        layout.instruments.push_back({squareWave(), uint8_t(i == 1 ? 40 : 64)});
    return buildXm(layout);
}

std::vector<ExpectedEvent> fixtureXmEvents() {
    auto at = [](int row, int tick) { return (row > 10 ? row * 6 + 6 : row * 6) + tick; };
    return {
        {at(0, 0), 1, 48},  {at(0, 0), 2, 52},   {at(1, 0), 1, 50}, {at(4, 2), 3, 60},
        {at(8, 0), 4, 57},  {at(9, 0), 5, 0},    {at(9, 0), 2, 95}, {at(10, 0), 6, 48},
        {at(11, 0), 7, 48}, {at(13, 0), 32, 36},
    };
}

Bytes fixtureMod() {
    ModLayout layout;
    ModPattern p;
    setModCell(p, 0, 0, {856, 1, 0, 0});      // C-1
    setModCell(p, 0, 1, {428, 2, 0xC, 0x20}); // C-2 at volume 32
    setModCell(p, 1, 0, {214, 0, 0, 0});      // C-3 without a sample number: sample 1
    setModCell(p, 2, 2, {113, 31, 0, 0});     // B-3, sample 31
    setModCell(p, 3, 3, {907, 3, 0x3, 0x08}); // tone portamento: nothing
    setModCell(p, 4, 0, {453, 2, 0xE, 0xD3}); // B-1 delayed to tick 3
    setModCell(p, 5, 1, {0, 3, 0, 0});        // sample 3 alone
    setModCell(p, 6, 1, {339, 0, 0, 0});      // E-2 on sample 3
    setModCell(p, 7, 3, {0, 0, 0xD, 0x00});   // pattern break: the order list wraps
    layout.patterns.push_back(p);
    for (int i = 0; i < 31; ++i)
        layout.samples.push_back({squareWave(), 64, true});
    return buildMod(layout);
}

std::vector<ExpectedEvent> fixtureModEvents() {
    auto at = [](int row, int tick) { return row * 6 + tick; };
    return {
        {at(0, 0), 1, 36},  {at(0, 0), 2, 48}, {at(1, 0), 1, 60},
        {at(2, 0), 31, 71}, {at(4, 3), 2, 47}, {at(6, 0), 3, 52},
    };
}
