/*
 * Turns one picture into PNG bytes and, through writeImage, into a file. Images that are not
 * Palette2 go straight to pngEncode; the palette path drives libspng itself and copies the
 * finished buffer into out. Both functions return false and put a message in error when a step
 * fails.
 */
#include "tools/gen-images/encode.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <spng.h>

bool encodeImage(const PngImage& image, std::vector<uint8_t>& out, std::string& error) {
    if (image.colour != PngColour::Palette2) return pngEncode(image, out, error);
    std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(SPNG_CTX_ENCODER),
                                                       spng_ctx_free);
    if (!ctx) {
        error = "cannot create a PNG encoder";
        return false;
    }
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr = {};
    ihdr.width = image.width;
    ihdr.height = image.height;
    // Two bits per pixel can index at most four palette entries.
    ihdr.bit_depth = 2;
    ihdr.color_type = SPNG_COLOR_TYPE_INDEXED;
    spng_plte plte = {};
    spng_trns trns = {};
    plte.n_entries = trns.n_type3_entries = uint32_t(image.palette.size());
    for (size_t i = 0; i < image.palette.size(); ++i) {
        // Palette entries are packed as alpha, red, green, blue from the high byte down:
        // 0x80FF0000 gives red 255 and alpha 128.
        uint32_t c = image.palette[i];
        plte.entries[i] = {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0};
        trns.type3_alpha[i] = uint8_t(c >> 24);
    }
    int result = spng_set_ihdr(ctx.get(), &ihdr);
    // Each step runs only while result is 0, so the first error code is the one reported.
    if (!result) result = spng_set_plte(ctx.get(), &plte);
    if (!result) result = spng_set_trns(ctx.get(), &trns);
    if (!result)
        result = spng_encode_image(ctx.get(), image.pixels.data(), image.pixels.size(),
                                   SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    if (result) {
        error = std::string("PNG encoding failed: ") + spng_strerror(result);
        return false;
    }
    size_t size = 0;
    void* buffer = spng_get_png_buffer(ctx.get(), &size, &result);
    if (!buffer) {
        error = std::string("PNG encoding failed: ") + spng_strerror(result);
        return false;
    }
    // The buffer belongs to the caller once fetched, hence the copy and then the free.
    out.assign(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
    std::free(buffer);
    return true;
}

bool writeImage(const std::string& path, const PngImage& image, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!encodeImage(image, bytes, error)) return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing flushes buffered bytes and can fail too; fclose stands first so the file is closed
    // even after a short write.
    if (file) written = std::fclose(file) == 0 && written;
    if (!written) error = "cannot write " + path;
    return written;
}
