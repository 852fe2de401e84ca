#include "platform/modplayer/module_format.h"

#include <algorithm>
#include <cstring>

namespace {

uint32_t read16le(const uint8_t* p) {
    return uint32_t(p[0] | p[1] << 8);
}
uint32_t read32le(const uint8_t* p) {
    return read16le(p) | read16le(p + 2) << 16;
}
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

bool checkExtended(const uint8_t* b, uint64_t length) {
    if (length < 80 || read16le(b + 58) != 0x0104) return false;
    uint32_t headerSize = read32le(b + 60);
    uint32_t songLength = read16le(b + 64);
    uint32_t channels = read16le(b + 68);
    uint32_t patterns = read16le(b + 70);
    uint32_t instruments = read16le(b + 72);
    uint32_t speed = read16le(b + 76);
    uint32_t bpm = read16le(b + 78);
    if (headerSize < 20 || headerSize > 20 + 256 || songLength < 1 || songLength > 256 ||
        read16le(b + 66) > 255 || channels < 1 || channels > xmMaxChannels ||
        patterns > xmMaxPatterns || instruments > xmMaxInstruments || speed < 1 || speed > 31 ||
        bpm < 32 || bpm > 255)
        return false;
    uint64_t at = 60 + uint64_t(headerSize);
    if (at > length || 80 + uint64_t(songLength) > at) return false;

    for (uint32_t i = 0; i < patterns; ++i) {
        if (at + 9 > length) return false;
        uint32_t patternHeader = read32le(b + at);
        uint32_t rows = read16le(b + at + 5);
        uint32_t packedSize = read16le(b + at + 7);
        if (patternHeader < 9 || rows < 1 || rows > 256) return false;
        at += uint64_t(patternHeader) + packedSize;
        if (at > length) return false;
    }

    for (uint32_t i = 0; i < instruments; ++i) {
        if (at + xmInstrumentHeadSize > length) return false;
        uint32_t instrumentSize = read32le(b + at);
        uint32_t samples = read16le(b + at + 27);
        if (instrumentSize < xmInstrumentHeadSize || samples > xmMaxSamplesPerInstrument)
            return false;
        if (samples == 0) {
            at += instrumentSize;
            if (at > length) return false;
            continue;
        }
        if (at + xmInstrumentHeadSize + 4 > length || read32le(b + at + 29) > 0x100) return false;
        uint64_t headers = at + instrumentSize;
        uint64_t data = headers + uint64_t(samples) * xmSampleHeaderSize;
        if (data > length) return false;
        for (uint32_t s = 0; s < samples; ++s) {
            const uint8_t* header = b + headers + s * xmSampleHeaderSize;
            uint64_t sampleLength = read32le(header);
            if (header[17] == xmAdpcmMark || data + sampleLength > length) return false;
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
    if (digit(tag[0]) && std::memcmp(tag + 1, "CHN", 3) == 0 && tag[0] >= '2') return tag[0] - '0';
    if (digit(tag[0]) && digit(tag[1]) && tag[2] == 'C' && tag[3] == 'H') {
        int channels = (tag[0] - '0') * 10 + (tag[1] - '0');
        return channels >= 10 && channels <= 32 ? channels : 0;
    }
    return 0;
}

bool checkProTracker(const uint8_t* b, uint64_t length, int channels) {
    constexpr uint64_t patternsAt = 1084;
    uint32_t songLength = b[950];
    if (songLength < 1 || songLength > 128) return false;
    uint32_t patterns = 0;
    for (int i = 0; i < 128; ++i) {
        if (b[952 + i] >= 128) return false;
        patterns = std::max<uint32_t>(patterns, b[952 + i] + 1u);
    }
    uint64_t sampleBytes = 0;
    for (int s = 0; s < 31; ++s)
        sampleBytes += 2 * uint64_t(read16be(b + 20 + s * 30 + 22));
    return patternsAt + uint64_t(patterns) * 64 * 4 * uint64_t(channels) + sampleBytes <= length;
}

} // namespace

ModuleFormat checkModule(const uint8_t* bytes, size_t length) {
    if (bytes == nullptr) return ModuleFormat::invalid;
    if (length >= 17 && std::memcmp(bytes, "Extended Module: ", 17) == 0)
        return checkExtended(bytes, length) ? ModuleFormat::extended : ModuleFormat::invalid;
    if (length < 1084) return ModuleFormat::invalid;
    int channels = modChannels(bytes + 1080);
    if (channels == 0 || !checkProTracker(bytes, length, channels)) return ModuleFormat::invalid;
    return channels == 4 ? ModuleFormat::fourChannel : ModuleFormat::multiChannel;
}
