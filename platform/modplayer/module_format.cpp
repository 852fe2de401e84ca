/*
 * Tells module formats apart by their signatures, then walks headers, tables and data blocks to
 * see that what they declare fits in the bytes given. checkModule accepts only Extended Modules
 * and ProTracker-style files and returns the kind; checkUserModule builds on it, adds the Scream
 * Tracker 3 and Impulse Tracker walks, and answers with a reason for refusal or null. Nothing is
 * decoded or kept between calls. Offsets taken from the file are summed in 64 bits and compared
 * with the length before the bytes they lead to are read, an order that new checks must follow
 * too.
 */
#include "platform/modplayer/module_format.h"

#include <algorithm>
#include <cstring>

namespace {

// Built byte by byte, so neither alignment nor the host's byte order matters: the bytes 04 01 give
// 0x0104. The caller must already know that the bytes exist.
uint32_t read16le(const uint8_t* p) {
    return uint32_t(p[0] | p[1] << 8);
}
uint32_t read32le(const uint8_t* p) {
    return read16le(p) | read16le(p + 2) << 16;
}
// High byte first, as ProTracker files store their words: the bytes 01 00 give 256.
uint32_t read16be(const uint8_t* p) {
    return uint32_t(p[0] << 8 | p[1]);
}

// XM limits as FastTracker 2 writes them; the channel and sample counts allow what other
// trackers write and the decoder still plays.
constexpr uint32_t xmMaxChannels = 64;
constexpr uint32_t xmMaxPatterns = 256;
constexpr uint32_t xmMaxInstruments = 128;
constexpr uint32_t xmMaxSamplesPerInstrument = 32;
constexpr uint32_t xmInstrumentHeadSize = 29; // size, name, type, sample count
constexpr uint32_t xmSampleHeaderSize = 40;
// The decoder's sample header byte 17 marks ADPCM-packed sample data, and "OggS" four bytes into
// the data marks a Vorbis-packed sample. Neither is a plain Extended Module.
constexpr uint8_t xmAdpcmMark = 0xAD;

// Walks the file in storage order with `at` as the cursor: header, patterns, then each instrument
// followed by its sample data. Each block's size gives the start of the next, so one wrong size
// makes the rest unreadable and ends the walk. Bytes left over at the end are accepted.
bool checkExtended(const uint8_t* b, uint64_t length) {
    if (length < 80 || read16le(b + 58) != 0x0104) return false;
    uint32_t headerSize = read32le(b + 60);
    uint32_t songLength = read16le(b + 64);
    uint32_t channels = read16le(b + 68);
    uint32_t patterns = read16le(b + 70);
    uint32_t instruments = read16le(b + 72);
    uint32_t speed = read16le(b + 76);
    uint32_t bpm = read16le(b + 78);
    // The header size counts from offset 60: 20 bytes of fixed fields, then an order table of up
    // to 256 entries.
    if (headerSize < 20 || headerSize > 20 + 256 || songLength < 1 || songLength > 256 ||
        read16le(b + 66) > 255 || channels < 1 || channels > xmMaxChannels ||
        patterns > xmMaxPatterns || instruments > xmMaxInstruments || speed < 1 || speed > 31 ||
        bpm < 32 || bpm > 255)
        return false;
    // 64 bits wide, so that adding 32-bit sizes from the file cannot wrap round and pass the
    // length tests.
    uint64_t at = 60 + uint64_t(headerSize);
    // The order table starts at 80 and must end within the header: a song length of 10 needs a
    // header size of at least 30.
    if (at > length || 80 + uint64_t(songLength) > at) return false;

    for (uint32_t i = 0; i < patterns; ++i) {
        if (at + 9 > length) return false;
        uint32_t patternHeader = read32le(b + at);
        uint32_t rows = read16le(b + at + 5);
        uint32_t packedSize = read16le(b + at + 7);
        if (patternHeader < 9 || rows < 1 || rows > 256) return false;
        // The header's own stated size is used, not 9, so longer pattern headers are stepped over
        // correctly.
        at += uint64_t(patternHeader) + packedSize;
        if (at > length) return false;
    }

    for (uint32_t i = 0; i < instruments; ++i) {
        if (at + xmInstrumentHeadSize > length) return false;
        uint32_t instrumentSize = read32le(b + at);
        uint32_t samples = read16le(b + at + 27);
        if (instrumentSize < xmInstrumentHeadSize || samples > xmMaxSamplesPerInstrument)
            return false;
        // Without samples the instrument ends at its stated size, and the sample header size at
        // offset 29 is not read, since the block may stop before it.
        if (samples == 0) {
            at += instrumentSize;
            if (at > length) return false;
            continue;
        }
        if (at + xmInstrumentHeadSize + 4 > length || read32le(b + at + 29) > 0x100) return false;
        uint64_t headers = at + instrumentSize;
        // All of an instrument's sample headers come first, then the data of its samples back to
        // back. With 3 samples the data starts 120 bytes after the first header.
        uint64_t data = headers + uint64_t(samples) * xmSampleHeaderSize;
        if (data > length) return false;
        for (uint32_t s = 0; s < samples; ++s) {
            const uint8_t* header = b + headers + s * xmSampleHeaderSize;
            uint64_t sampleLength = read32le(header);
            if (header[17] == xmAdpcmMark || data + sampleLength > length) return false;
            // The test against the file's length keeps the comparison in bounds even for a sample
            // shorter than 8 bytes at the end of the file.
            if (sampleLength >= 4 && data + 8 <= length &&
                std::memcmp(b + data + 4, "OggS", 4) == 0)
                return false;
            data += sampleLength;
        }
        at = data;
    }
    return true;
}

// Channel count of a ProTracker-style signature at offset 1080, 0 when it is none.
int modChannels(const uint8_t* tag) {
    for (const char* fourChannel : {"M.K.", "M!K!", "FLT4", "4CHN"})
        if (std::memcmp(tag, fourChannel, 4) == 0) return 4;
    auto digit = [](uint8_t c) { return c >= '0' && c <= '9'; };
    // Covers 2 to 9 channels, so "6CHN" gives 6, while "1CHN" falls through to 0.
    if (digit(tag[0]) && std::memcmp(tag + 1, "CHN", 3) == 0 && tag[0] >= '2') return tag[0] - '0';
    // Two digits cover 10 to 32 channels: "16CH" gives 16, but "08CH" and "33CH" give 0.
    if (digit(tag[0]) && digit(tag[1]) && tag[2] == 'C' && tag[3] == 'H') {
        int channels = (tag[0] - '0') * 10 + (tag[1] - '0');
        return channels >= 10 && channels <= 32 ? channels : 0;
    }
    return 0;
}

// Needs at least 1084 bytes, which checkModule makes sure of. The file may be longer than the
// computed size, but not shorter.
bool checkProTracker(const uint8_t* b, uint64_t length, int channels) {
    constexpr uint64_t patternsAt = 1084;
    uint32_t songLength = b[950];
    if (songLength < 1 || songLength > 128) return false;
    // The pattern count is stored nowhere, so it is the highest number in the order table plus
    // one. All 128 entries count, also those past the song length.
    uint32_t patterns = 0;
    for (int i = 0; i < 128; ++i) {
        if (b[952 + i] >= 128) return false;
        patterns = std::max<uint32_t>(patterns, b[952 + i] + 1u);
    }
    uint64_t sampleBytes = 0;
    for (int s = 0; s < 31; ++s)
        sampleBytes += 2 * uint64_t(read16be(b + 20 + s * 30 + 22));
    // A cell takes 4 bytes and a pattern has 64 rows: with 4 channels and 3 as the highest pattern
    // number, 4 patterns take 4096 bytes, so samples start at 5180.
    return patternsAt + uint64_t(patterns) * 64 * 4 * uint64_t(channels) + sampleBytes <= length;
}

} // namespace

ModuleFormat checkModule(const uint8_t* bytes, size_t length) {
    if (bytes == nullptr) return ModuleFormat::invalid;
    // The signature settles the matter: a file that starts with it and fails the walk is invalid
    // and is not tried as a ProTracker file.
    if (length >= 17 && std::memcmp(bytes, "Extended Module: ", 17) == 0)
        return checkExtended(bytes, length) ? ModuleFormat::extended : ModuleFormat::invalid;
    if (length < 1084) return ModuleFormat::invalid;
    int channels = modChannels(bytes + 1080);
    if (channels == 0 || !checkProTracker(bytes, length, channels)) return ModuleFormat::invalid;
    return channels == 4 ? ModuleFormat::fourChannel : ModuleFormat::multiChannel;
}

namespace {

// Scream Tracker 3: a header of 0x60 bytes, the order list, then parapointers (offsets / 16) to
// the instrument headers and the packed patterns.
bool checkScreamTracker(const uint8_t* b, uint64_t length) {
    if (length < 0x60) return false;
    uint32_t orders = read16le(b + 0x20);
    uint32_t instruments = read16le(b + 0x22);
    uint32_t patterns = read16le(b + 0x24);
    if (orders > 256 || instruments > 255 || patterns > 256) return false;
    uint64_t pointers = 0x60 + uint64_t(orders);
    if (pointers + 2 * (uint64_t(instruments) + patterns) > length) return false;
    for (uint32_t i = 0; i < instruments; ++i) {
        uint64_t at = 16 * uint64_t(read16le(b + pointers + 2 * i));
        if (at + 0x50 > length) return false;
        const uint8_t* header = b + at;
        if (header[0] != 1) continue; // only sampled instruments have data
        // The sample's parapointer has 24 bits, with the high byte stored first and the low word
        // after it: 1 and 0x0010 make 0x10010, which is offset 0x100100.
        uint64_t data = 16 * (uint64_t(header[13]) << 16 | read16le(header + 14));
        // The length counts samples, not bytes; 16-bit data (4) and stereo (2) each double it, so
        // 1000 samples with both flags take 4000 bytes.
        uint64_t bytes = uint64_t(read32le(header + 16)) * ((header[31] & 4) ? 2 : 1) *
                         ((header[31] & 2) ? 2 : 1);
        if (data + bytes > length) return false;
    }
    for (uint32_t i = 0; i < patterns; ++i) {
        uint64_t at = 16 * uint64_t(read16le(b + pointers + 2 * (instruments + i)));
        if (at == 0) continue; // an empty pattern
        // The size word is counted from the pattern's own start, unlike in checkImpulseTracker,
        // where it leaves out the header.
        if (at + 2 > length || at + read16le(b + at) > length) return false;
    }
    return true;
}

// Impulse Tracker: a header of 0xC0 bytes, the order list, then 32-bit offsets to the
// instruments, the sample headers and the packed patterns.
bool checkImpulseTracker(const uint8_t* b, uint64_t length) {
    if (length < 0xC0) return false;
    uint32_t orders = read16le(b + 0x20);
    uint32_t instruments = read16le(b + 0x22);
    uint32_t samples = read16le(b + 0x24);
    uint32_t patterns = read16le(b + 0x26);
    if (orders > 256 || instruments > 255 || samples > 255 || patterns > 256) return false;
    uint64_t offsets = 0xC0 + uint64_t(orders);
    if (offsets + 4 * (uint64_t(instruments) + samples + patterns) > length) return false;
    // Only the first 0x20 bytes of each instrument must be present; their contents are not
    // examined.
    for (uint32_t i = 0; i < instruments; ++i)
        if (uint64_t(read32le(b + offsets + 4 * i)) + 0x20 > length) return false;
    uint64_t sampleOffsets = offsets + 4 * uint64_t(instruments);
    for (uint32_t i = 0; i < samples; ++i) {
        uint64_t at = read32le(b + sampleOffsets + 4 * i);
        if (at + 0x50 > length || std::memcmp(b + at, "IMPS", 4) != 0) return false;
        const uint8_t* header = b + at;
        uint8_t flags = header[0x12];
        // Skipped before the data offset is looked at, so an unused sample slot may hold a
        // meaningless one.
        if (!(flags & 1)) continue; // no sample data
        uint64_t data = read32le(header + 0x48);
        // Compressed samples carry their own block lengths; the data must at least start here.
        uint64_t bytes = (flags & 8) ? 1
                                     : uint64_t(read32le(header + 0x30)) * ((flags & 2) ? 2 : 1) *
                                           ((flags & 4) ? 2 : 1);
        if (data + bytes > length) return false;
    }
    uint64_t patternOffsets = sampleOffsets + 4 * uint64_t(samples);
    for (uint32_t i = 0; i < patterns; ++i) {
        uint64_t at = read32le(b + patternOffsets + 4 * i);
        if (at == 0) continue; // an empty pattern
        // The size word covers just the packed data after the 8-byte header: a value of 100 needs
        // 108 bytes from the pattern's start.
        if (at + 8 > length || at + 8 + read16le(b + at) > length) return false;
    }
    return true;
}

} // namespace

// Null means no objection, not that the format is known: files with none of these signatures also
// get null. Otherwise the result is a string literal, which the caller must not free.
const char* checkUserModule(const uint8_t* bytes, size_t length) {
    constexpr const char* damaged = "truncated or damaged";
    if (bytes == nullptr || length == 0) return "empty";
    // Other versions of the Extended Module format (older trackers) are left to the decoder.
    bool extended = length >= 80 && std::memcmp(bytes, "Extended Module: ", 17) == 0 &&
                    read16le(bytes + 58) == 0x0104;
    bool proTracker = length >= 1084 && modChannels(bytes + 1080) != 0;
    if (extended || proTracker)
        return checkModule(bytes, length) == ModuleFormat::invalid ? damaged : nullptr;
    if (length >= 48 && std::memcmp(bytes + 44, "SCRM", 4) == 0)
        return checkScreamTracker(bytes, length) ? nullptr : damaged;
    if (length >= 4 && std::memcmp(bytes, "IMPM", 4) == 0)
        return checkImpulseTracker(bytes, length) ? nullptr : damaged;
    return nullptr;
}

// Looks at signatures only, in the order checkUserModule tests them, so a damaged file still gets
// its name. Extended Modules of other versions are "XM" here too. Null means none of the four
// matched.
const char* moduleFormatName(const uint8_t* bytes, size_t length) {
    if (length >= 17 && std::memcmp(bytes, "Extended Module: ", 17) == 0) return "XM";
    if (length >= 1084 && modChannels(bytes + 1080) != 0) return "MOD";
    if (length >= 48 && std::memcmp(bytes + 44, "SCRM", 4) == 0) return "S3M";
    if (length >= 4 && std::memcmp(bytes, "IMPM", 4) == 0) return "IT";
    return nullptr;
}
