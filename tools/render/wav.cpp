/*
 * Writes 16-bit stereo PCM as a stream, although the header in front needs sizes known only at the
 * end. Opening puts down a header for zero data bytes, each append counts the bytes written, and
 * finishing overwrites that header at offset 0 with the real count before the file is put in
 * place.
 */
#include "tools/render/wav.h"

#include <algorithm>

#include "platform/files/output.h"

namespace {

constexpr uint32_t headerBytes = 44;

void put32(uint8_t* at, uint32_t v) {
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
    at[2] = uint8_t(v >> 16);
    at[3] = uint8_t(v >> 24);
}

void put16(uint8_t* at, uint16_t v) {
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
}

void makeHeader(uint8_t (&h)[headerBytes], uint32_t rate, uint32_t dataBytes) {
    const char text[] = "RIFF____WAVEfmt ";
    for (int i = 0; i < 16; ++i)
        h[i] = uint8_t(text[i]);
    // The count covers what follows the first 8 bytes: 36 for a file without samples.
    put32(h + 4, headerBytes - 8 + dataBytes);
    put32(h + 16, 16);
    put16(h + 20, 1); // PCM
    put16(h + 22, 2); // channels
    put32(h + 24, rate);
    put32(h + 28, rate * 4);
    put16(h + 32, 4);
    put16(h + 34, 16);
    h[36] = 'd', h[37] = 'a', h[38] = 't', h[39] = 'a';
    put32(h + 40, dataBytes);
}

} // namespace

uint64_t wavFileBytes(uint64_t frames) {
    return headerBytes + frames * 4;
}

bool wavOpen(WavStream& wav, const std::string& path, uint32_t rate, std::string& error) {
    wav = WavStream{outputOpen(path, error), rate, 0};
    if (!wav.file) return false;
    uint8_t header[headerBytes];
    makeHeader(header, rate, 0);
    outputWrite(wav.file, header, headerBytes);
    return true;
}

bool wavAdd(WavStream& wav, const int16_t* samples, size_t count) {
    uint8_t bytes[4096];
    while (count > 0) {
        // Samples, not frames: the buffer takes 2048 of them a pass.
        size_t n = std::min(count, sizeof bytes / 2);
        for (size_t i = 0; i < n; ++i)
            put16(bytes + 2 * i, uint16_t(samples[i]));
        if (!outputWrite(wav.file, bytes, n * 2)) return false;
        wav.dataBytes += n * 2;
        samples += n;
        count -= n;
    }
    return true;
}

bool wavFinish(WavStream& wav, std::string& error) {
    uint8_t header[headerBytes];
    // The sizes are 32 bits wide, so wavFileBytes of the whole sound must stay within
    // wavLargestBytes.
    makeHeader(header, wav.rate, uint32_t(wav.dataBytes));
    outputWriteAt(wav.file, 0, header, headerBytes);
    bool ok = outputFinish(wav.file, error);
    wav.file = nullptr;
    return ok;
}
