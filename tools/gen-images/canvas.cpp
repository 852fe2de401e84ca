/*
 * Flattens a float canvas, row by row, into the 8-bit pixel bytes of a PNG image.
 */
#include "tools/gen-images/canvas.h"

PngImage toRgba(const Canvas& canvas) {
    PngImage image;
    image.width = uint32_t(canvas.width);
    image.height = uint32_t(canvas.height);
    image.colour = PngColour::Rgba8;
    for (const Colour& c : canvas.pixels) {
        uint8_t alpha = toByte(c.a);
        // Testing the rounded byte also keeps a zero alpha from reaching the division below.
        if (alpha == 0) {
            image.pixels.insert(image.pixels.end(), {0, 0, 0, 0});
            continue;
        }
        // Premultiplied 0.25 at alpha 0.5 becomes straight 0.5, stored as 128.
        image.pixels.insert(image.pixels.end(),
                            {toByte(c.r / c.a), toByte(c.g / c.a), toByte(c.b / c.a), alpha});
    }
    return image;
}

PngImage toGrey(const Canvas& canvas, bool upsideDown) {
    PngImage image;
    image.width = uint32_t(canvas.width);
    image.height = uint32_t(canvas.height);
    image.colour = PngColour::Grey8;
    for (int y = 0; y < canvas.height; ++y) {
        // Upside down with height 4, output row 0 reads canvas row 3.
        int row = upsideDown ? canvas.height - 1 - y : y;
        // Premultiplied red already is red over black, so alpha is not divided out.
        for (int x = 0; x < canvas.width; ++x)
            image.pixels.push_back(toByte(canvas.at(x, row).r));
    }
    return image;
}
