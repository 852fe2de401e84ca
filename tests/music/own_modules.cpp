/*
 * Composes small test songs as layouts and hands them to the module builders, which turn them into
 * file bytes; writeModule and TempFolder serve to put such bytes on disk. The songs share one set
 * of square-wave samples, so only instrument numbers, notes and rows tell bass, drums and melody
 * apart. The cell setters are given 4 channels because the layouts keep their default of 4;
 * row-major cells would shift if the two differed.
 */
#include "tests/music/own_modules.h"

#include <fstream>

#include <unistd.h>

namespace {

constexpr uint8_t kickNote = 49, snareNote = 51, hatNote = 57; // XM notes: C-4, D-4, G#-4

std::vector<XmSampleLayout> fourInstruments(uint8_t volume) {
    // Instrument numbers start at 1, so the fifth entry is instrument 5, the second snare of
    // changingDrumsXm.
    std::vector<XmSampleLayout> instruments(5);
    for (XmSampleLayout& s : instruments) {
        s.data = squareWave();
        s.volume = volume;
    }
    return instruments;
}

// A kick on rows 0, 8, 16, ... and a snare on rows 4, 12, 20, ... of channel 1.
void setBeat(XmPattern& pattern, int row, uint8_t kick, uint8_t snare) {
    if (row % 8 == 0) setXmCell(pattern, 4, row, 1, {kickNote, kick});
    if (row % 8 == 4) setXmCell(pattern, 4, row, 1, {snareNote, snare});
}

} // namespace

Bytes beatXm(const std::string& title, int speed, uint8_t volume) {
    XmLayout layout;
    layout.title = title;
    layout.speed = speed;
    layout.instruments = fourInstruments(volume);
    XmPattern pattern;
    pattern.rows = 32;
    for (int row = 0; row < 32; ++row) {
        setXmCell(pattern, 4, row, 0, {uint8_t(25 + row % 8), 1});
        setBeat(pattern, row, 2, 3);
        if (row % 2 == 0) setXmCell(pattern, 4, row, 2, {hatNote, 4});
    }
    layout.patterns = {pattern};
    return buildXm(layout);
}

Bytes twoSubsongsXm(const std::string& title) {
    XmLayout layout;
    layout.title = title;
    layout.instruments = fourInstruments(64);
    layout.orders = {0, 1};
    for (uint8_t order = 0; order < 2; ++order) {
        XmPattern pattern;
        pattern.rows = 32;
        for (int row = 0; row < 32; row += 4)
            setXmCell(pattern, 4, row, 0, {uint8_t(kickNote + 5 * order), 1});
        // Effect 0x0B jumps to the order in its parameter, so order 0 starts again after row 31
        // instead of running on into order 1. It sits on channel 1, clear of the notes on channel
        // 0.
        setXmCell(pattern, 4, 31, 1, {0, 0, 0, 0x0B, order});
        layout.patterns.push_back(pattern);
    }
    return buildXm(layout);
}

Bytes changingDrumsXm(const std::string& title) {
    XmLayout layout;
    layout.title = title;
    layout.instruments = fourInstruments(64);
    layout.orders = {0, 1};
    for (uint8_t kick : {2, 4}) {
        XmPattern pattern;
        pattern.rows = 32;
        for (int row = 0; row < 32; ++row) {
            setXmCell(pattern, 4, row, 0, {uint8_t(25 + row % 8), 1});
            setBeat(pattern, row, kick, uint8_t(kick + 1));
        }
        layout.patterns.push_back(pattern);
    }
    return buildXm(layout);
}

Bytes lateDrumsXm(const std::string& title) {
    XmLayout layout;
    layout.title = title;
    layout.instruments = fourInstruments(64);
    layout.orders = {0, 1, 2, 3};
    for (int p = 0; p < 4; ++p) {
        XmPattern pattern;
        pattern.rows = 32;
        for (int row = 0; row < 32; row += 16)
            setXmCell(pattern, 4, row, 0, {uint8_t(37 + 3 * p), 1});
        // The test of p ends this loop at once for patterns 0 to 2, so the last one alone gets
        // drums.
        for (int row = 0; p == 3 && row < 32; ++row)
            setBeat(pattern, row, 2, 3);
        layout.patterns.push_back(pattern);
    }
    return buildXm(layout);
}

Bytes melodyXm(const std::string& title) {
    XmLayout layout;
    layout.title = title;
    layout.instruments = fourInstruments(64);
    XmPattern pattern;
    pattern.rows = 32;
    for (int row = 0; row < 32; ++row) {
        // 5 and 12 share no factor, so twelve rows running visit all twelve notes, in leaps: 49,
        // 54, 59, 52 and so on.
        setXmCell(pattern, 4, row, 0, {uint8_t(49 + row * 5 % 12), 1});
        if (row % 2) setXmCell(pattern, 4, row, 1, {uint8_t(37 + row % 8), 2});
    }
    layout.patterns = {pattern};
    return buildXm(layout);
}

namespace {

S3mLayout beatS3mLayout(const std::string& title) {
    S3mLayout layout;
    layout.title = title;
    layout.samples = fourInstruments(64);
    S3mPattern pattern;
    for (int row = 0; row < 64; ++row) {
        // S3M layouts count notes from 0 where XM counts from 1: 24, 48 and 50 here match 25, 49
        // and 51 in beatXm.
        setS3mCell(pattern, 4, row, 0, {24 + row % 8, 1});
        if (row % 8 == 0) setS3mCell(pattern, 4, row, 1, {48, 2});
        if (row % 8 == 4) setS3mCell(pattern, 4, row, 1, {50, 3});
    }
    layout.patterns = {pattern};
    return layout;
}

} // namespace

Bytes beatS3m(const std::string& title) {
    return buildS3m(beatS3mLayout(title));
}

Bytes beatIt(const std::string& title) {
    return buildIt(beatS3mLayout(title));
}

void writeModule(const std::filesystem::path& path, const Bytes& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The process id keeps test programs running side by side apart. Within one process the name must
// differ, or a second folder would empty the first.
TempFolder::TempFolder(const std::string& name)
    : path(std::filesystem::temp_directory_path() /
           ("vantrel-" + name + "-" + std::to_string(getpid()))) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
}

TempFolder::~TempFolder() {
    // With an error code, remove_all reports a failed removal instead of throwing, which in a
    // destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}
