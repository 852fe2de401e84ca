// images-preview OUTDIR: pictures of the generated images as the intro shows them, for looking
// at them by hand: scroller text with its cells stretched as on the player's screen, display
// font text at playlist size, the logo at its shown size over a dark ground, the icons upright.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/png/png.h"
#include "tools/gen-images/canvas.h"
#include "tools/gen-images/images.h"

namespace {

// Straight RGBA texel of any of the three layouts.
Colour texel(const PngImage& image, int x, int y) {
    x = std::clamp(x, 0, int(image.width) - 1);
    y = std::clamp(y, 0, int(image.height) - 1);
    size_t i = size_t(y) * image.width + x;
    switch (image.colour) {
    case PngColour::Grey8: {
        float g = image.pixels[i] / 255.0f;
        return {g, g, g, 1};
    }
    case PngColour::Rgba8: {
        const uint8_t* p = &image.pixels[4 * i];
        return solid(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
    }
    case PngColour::Palette2: {
        size_t stride = (image.width + 3) / 4;
        int index = image.pixels[y * stride + x / 4] >> (6 - 2 * (x % 4)) & 3;
        uint32_t c = image.palette[index];
        return solid((c >> 16 & 255) / 255.0f, (c >> 8 & 255) / 255.0f, (c & 255) / 255.0f,
                     (c >> 24) / 255.0f);
    }
    }
    return {};
}

// Bilinear sample at texture coordinates (u, v), v = 0 at row 0.
Colour sample(const PngImage& image, double u, double v) {
    double x = u * image.width - 0.5, y = v * image.height - 0.5;
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = float(x - x0), fy = float(y - y0);
    Colour top = mix(texel(image, x0, y0), texel(image, x0 + 1, y0), fx);
    Colour bottom = mix(texel(image, x0, y0 + 1), texel(image, x0 + 1, y0 + 1), fx);
    return mix(top, bottom, fy);
}

Colour ground(double x, double y, double w, double h) {
    return solid(float(0.05 + 0.15 * x / w), float(0.04 + 0.06 * y / h), float(0.18 + 0.1 * y / h));
}

int cellOf(char c) {
    c = char(std::toupper(static_cast<unsigned char>(c)));
    for (int i = 0; fontCells[i]; ++i)
        if (fontCells[i] == c) return i;
    return -1;
}

// Draws text, each cell shown as a cellW x cellH box with the given advance.
void text(Canvas& canvas, const PngImage& font, const std::string& s, double x, double y,
          double cellW, double cellH, double advance) {
    for (size_t i = 0; i < s.size(); ++i) {
        int g = cellOf(s[i]);
        if (g < 0) continue;
        double left = x + i * advance;
        int w = std::min(int(std::ceil(cellW)) + 1, canvas.width - int(left));
        int h = std::min(int(std::ceil(cellH)) + 1, canvas.height - int(y));
        if (w <= 0 || h <= 0) continue;
        paint(canvas, int(left), int(y), w, h, 2, 2, [&](double px, double py) {
            double fu = (px - left) / cellW, fv = (py - y) / cellH;
            if (fu < 0 || fu >= 1 || fv < 0 || fv >= 1) return Colour{};
            return sample(font, (g % 8 + fu) / 8, (g / 8 + fv) / 7);
        });
    }
}

bool save(const std::string& path, const Canvas& canvas) {
    std::string error;
    if (!pngWriteFile(path, toRgba(canvas), error)) {
        std::fprintf(stderr, "images-preview: %s\n", error.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: images-preview OUTDIR\n");
        return 2;
    }
    std::string out = argv[1];
    Images images = buildImages();

    // Scroller: cells 0.55 x 1.6 world units seen 7 units away, on a 512 picture shown 1.21
    // times wider: about 32 x 76 pixels; drawn twice that size here.
    Canvas scroller(1800, 560);
    paint(scroller, 0, 0, 1800, 560, 1, 1,
          [&](double x, double y) { return ground(x, y, 1800, 560); });
    const char* lines[3] = {"VANTREL 2:45! (HELLO) \"ME\"", "QUICK FOX - 0123456789 +=<>?",
                            "JUMPS OVER $#' , . / : ; @ %"};
    for (int i = 0; i < 3; ++i)
        text(scroller, images.scrollerFont, lines[i], 20, 20 + i * 180, 64, 152, 64);
    // Display font at playlist size (15 x 15 pixel cells, advance 17.5), three times enlarged.
    Canvas display(1700, 300);
    paint(display, 0, 0, 1700, 300, 1, 1,
          [&](double x, double y) { return ground(x, y, 1700, 300); });
    const char* rows[3] = {" HYPERSPACE HIGHWAY   2:07 ", "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                           "0123456789 !\"#$'()+,-./:;<=>?@%"};
    for (int i = 0; i < 3; ++i)
        text(display, images.displayFont, rows[i], 10, 20 + i * 90, 45, 45, 52.5);
    // Logo at its shown size.
    Canvas logo(520, 440);
    paint(logo, 0, 0, 520, 440, 1, 1, [&](double x, double y) { return ground(x, y, 520, 440); });
    paint(logo, 20, 20, 461, 393, 2, 2,
          [&](double x, double y) { return sample(images.logo, (x - 20) / 461, (y - 20) / 393); });
    // Icons upright (row 0 is stored at the bottom), four times enlarged.
    Canvas icons(4 * 250, 250);
    const PngImage* set[4] = {&images.previousIcon, &images.menuIcon, &images.playPauseIcon,
                              &images.nextIcon};
    for (int i = 0; i < 4; ++i)
        paint(icons, i * 250, 0, 250, 250, 1, 1, [&](double x, double y) {
            double u = (x - i * 250 - 9) / 232, v = 1 - (y - 9) / 232;
            if (u < 0 || u > 1 || v < 0 || v > 1) return solid(0.1f, 0.1f, 0.12f);
            return sample(*set[i], u, v);
        });
    return save(out + "/preview-scroller.png", scroller) &&
                   save(out + "/preview-display.png", display) &&
                   save(out + "/preview-logo.png", logo) && save(out + "/preview-icons.png", icons)
               ? 0
               : 1;
}
