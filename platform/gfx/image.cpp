/*
 * Decodes through libspng in a chain of calls where the first non-zero code skips the rest, so the
 * context is freed in one place.
 */
#include "platform/gfx/image.h"

#include <spng.h>

bool pngDecodeRgba(const uint8_t* bytes, size_t size, std::vector<uint8_t>& rgba, uint32_t& width,
                   uint32_t& height, std::string& error) {
    spng_ctx* ctx = spng_ctx_new(0);
    if (!ctx) {
        error = "PNG decoder cannot start";
        return false;
    }
    spng_ihdr header{};
    size_t length = 0;
    int r = spng_set_image_limits(ctx, 16384, 16384);
    if (!r) r = spng_set_png_buffer(ctx, bytes, size);
    if (!r) r = spng_get_ihdr(ctx, &header);
    if (!r) r = spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &length);
    if (!r) {
        // Four bytes a pixel: a 3 x 2 image needs 24.
        rgba.resize(length);
        r = spng_decode_image(ctx, rgba.data(), length, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    }
    spng_ctx_free(ctx);
    if (r) {
        error = std::string("PNG does not decode: ") + spng_strerror(r);
        return false;
    }
    // A failure leaves width and height untouched, though rgba may already be resized.
    width = header.width;
    height = header.height;
    return true;
}
