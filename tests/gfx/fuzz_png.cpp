// fuzz-png-decode: any bytes given to the texture loader's PNG decoder give an image or an error,
// never a crash or a read out of bounds. Inputs starting with 'P' are taken as they are; others
// are edits (position, value pairs) to a valid paletted PNG with transparency, so that mutations
// reach past the signature and the header into libspng's chunk and row decoding.
#include <spng.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/png/png.h"

static std::vector<uint8_t> validPng() {
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = 7;
    ihdr.height = 5;
    ihdr.bit_depth = 2;
    ihdr.color_type = SPNG_COLOR_TYPE_INDEXED;
    spng_set_ihdr(ctx, &ihdr);
    spng_plte plte{};
    spng_trns trns{};
    plte.n_entries = trns.n_type3_entries = 4;
    for (uint8_t i = 0; i < 4; ++i) {
        plte.entries[i] = {uint8_t(60 * i), 0, uint8_t(255 - 60 * i), 0};
        trns.type3_alpha[i] = uint8_t(85 * i);
    }
    spng_set_plte(ctx, &plte);
    spng_set_trns(ctx, &trns);
    uint8_t pixels[10] = {0x1B, 0xE4, 0x55, 0xAA, 0x00, 0xFF, 0x39, 0xC6, 0x12, 0x34};
    spng_encode_image(ctx, pixels, sizeof pixels, SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    size_t size = 0;
    int error = 0;
    uint8_t* buffer = static_cast<uint8_t*>(spng_get_png_buffer(ctx, &size, &error));
    std::vector<uint8_t> bytes(buffer, buffer + (buffer ? size : 0));
    std::free(buffer);
    spng_ctx_free(ctx);
    return bytes;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint8_t> seed = validPng();
    std::vector<uint8_t> input;
    if (size > 0 && data[0] == 'P') {
        input.assign(data + 1, data + size);
    } else {
        input = seed;
        for (size_t i = 0; i + 1 < size; i += 2)
            input[data[i] % input.size()] = data[i + 1];
    }
    std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;
    std::string error;
    if (pngDecodeRgba(input.data(), input.size(), rgba, width, height, error) &&
        rgba.size() != size_t(width) * height * 4)
        __builtin_trap();
    return 0;
}
