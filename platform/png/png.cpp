/*
 * Converts between pixels and PNG bytes in memory with libspng. On the way out, pngWriteRgba wraps
 * raw pixels in a PngImage, pngWriteFile has pngEncode compress it and then hands the finished
 * bytes to outputWriteFile. pngDecodeRgba goes the other way and yields 8-bit RGBA whatever the
 * colour type of the source. Failures come back as false with a text in error.
 */
#include "platform/png/png.h"

#include <cstdio>
#include <memory>

#include <spng.h>

#include "platform/files/output.h"

bool pngEncode(const PngImage& image, std::vector<uint8_t>& out, std::string& error) {
    std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(SPNG_CTX_ENCODER),
                                                       spng_ctx_free);
    if (!ctx) {
        error = "cannot create a PNG encoder";
        return false;
    }
    // Makes libspng allocate and grow the output itself; spng_get_png_buffer below depends on it.
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    // Trades size for speed: light compression and one fixed filter instead of choosing a filter
    // per row. Other efforts keep the library's defaults.
    if (image.effort == PngEffort::Fast) {
        spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, 2);
        spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_UP);
    }

    spng_ihdr ihdr = {};
    ihdr.width = image.width;
    ihdr.height = image.height;
    switch (image.colour) {
    case PngColour::Grey8:
        ihdr.bit_depth = 8;
        ihdr.color_type = SPNG_COLOR_TYPE_GRAYSCALE;
        break;
    case PngColour::Rgba8:
        ihdr.bit_depth = 8;
        ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
        break;
    case PngColour::Palette2:
        ihdr.bit_depth = 2;
        ihdr.color_type = SPNG_COLOR_TYPE_INDEXED;
        break;
    }
    // The header goes first: the encoder judges the palette against the colour type.
    spng_set_ihdr(ctx.get(), &ihdr);
    if (image.colour == PngColour::Palette2) {
        // Two bits can index four entries, and an indexed PNG needs at least one.
        if (image.palette.empty() || image.palette.size() > 4) {
            error = "a 2-bit palette holds 1 to 4 entries";
            return false;
        }
        spng_plte plte = {};
        spng_trns trns = {};
        plte.n_entries = uint32_t(image.palette.size());
        trns.n_type3_entries = uint32_t(image.palette.size());
        for (size_t i = 0; i < image.palette.size(); ++i) {
            // Entries are packed as 0xAARRGGBB: 0x80FF0000 becomes red 255 in the palette and
            // alpha 128 in the separate transparency table.
            uint32_t c = image.palette[i];
            plte.entries[i] = {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0};
            trns.type3_alpha[i] = uint8_t(c >> 24);
        }
        spng_set_plte(ctx.get(), &plte);
        spng_set_trns(ctx.get(), &trns);
    }

    // SPNG_FMT_PNG means the pixels are already laid out as the header says, so Palette2 rows are
    // packed four pixels to a byte: a row 10 pixels wide takes 3 bytes.
    int result = spng_encode_image(ctx.get(), image.pixels.data(), image.pixels.size(),
                                   SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    if (result != 0) {
        error = std::string("PNG encoding failed: ") + spng_strerror(result);
        return false;
    }
    size_t size = 0;
    int bufferError = 0;
    void* buffer = spng_get_png_buffer(ctx.get(), &size, &bufferError);
    if (!buffer) {
        error = std::string("PNG encoding failed: ") + spng_strerror(bufferError);
        return false;
    }
    // libspng passes ownership of the buffer to the caller, so it is copied out and then released
    // with free; freeing the context does not do it.
    out.assign(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
    free(buffer);
    return true;
}

bool pngWriteFile(const std::string& path, const PngImage& image, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!pngEncode(image, bytes, error)) return false;
    return outputWriteFile(path, bytes.data(), bytes.size(), error);
}

bool pngWriteRgba(const std::string& path, const uint8_t* rgba, uint32_t width, uint32_t height,
                  std::string& error, PngEffort effort) {
    PngImage image;
    image.effort = effort;
    image.width = width;
    image.height = height;
    image.colour = PngColour::Rgba8;
    // Rows are taken as tightly packed, and the size_t cast keeps the product from wrapping in 32
    // bits.
    image.pixels.assign(rgba, rgba + size_t(width) * height * 4);
    return pngWriteFile(path, image, error);
}

bool pngDecodeRgba(const uint8_t* bytes, size_t size, std::vector<uint8_t>& rgba, uint32_t& width,
                   uint32_t& height, std::string& error) {
    spng_ctx* ctx = spng_ctx_new(0);
    if (!ctx) {
        error = "PNG decoder cannot start";
        return false;
    }
    spng_ihdr header{};
    size_t length = 0;
    // Set before the header is read, so larger images fail before rgba is resized; at the limit
    // that is 16384 x 16384 x 4 bytes, 1 GiB. Each step runs only if r is still zero, so the first
    // error is the one reported.
    int r = spng_set_image_limits(ctx, 16384, 16384);
    if (!r) r = spng_set_png_buffer(ctx, bytes, size);
    if (!r) r = spng_get_ihdr(ctx, &header);
    if (!r) r = spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &length);
    if (!r) {
        rgba.resize(length);
        // SPNG_DECODE_TRNS applies the file's transparency chunk; without it, palette images would
        // come out opaque.
        r = spng_decode_image(ctx, rgba.data(), length, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    }
    spng_ctx_free(ctx);
    if (r) {
        error = std::string("PNG does not decode: ") + spng_strerror(r);
        return false;
    }
    // Written on success alone, while rgba may already have been resized when decoding fails.
    width = header.width;
    height = header.height;
    return true;
}
