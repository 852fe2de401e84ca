// The generated images, decoded again with libspng: sizes and colour types, the glyph grid of
// both fonts (which cells hold ink, where the ink sits), the icons' identity and orientation,
// the logo's alpha and the desktop icon drawn from it.
#include <gtest/gtest.h>

#include <spng.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/png/png.h"
#include "tests/content/glyph_layout.h"
#include "tools/gen-images/images.h"

namespace {

struct Decoded {
    spng_ihdr header{};
    bool transparency = false;
    uint32_t paletteEntries = 0;
    std::vector<uint8_t> rgba; // top-down, 4 bytes a pixel

    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * header.width + x) * 4]; }
};

Decoded decode(const PngImage& image) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(pngEncode(image, bytes, error)) << error;
    Decoded d;
    spng_ctx* ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, bytes.data(), bytes.size());
    EXPECT_EQ(spng_get_ihdr(ctx, &d.header), 0);
    spng_plte plte{};
    if (spng_get_plte(ctx, &plte) == 0) d.paletteEntries = plte.n_entries;
    spng_trns trns{};
    d.transparency = spng_get_trns(ctx, &trns) == 0;
    size_t size = 0;
    EXPECT_EQ(spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size), 0);
    d.rgba.resize(size);
    EXPECT_EQ(spng_decode_image(ctx, d.rgba.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS), 0);
    spng_ctx_free(ctx);
    return d;
}

const Images& images() {
    static const Images built = buildImages();
    return built;
}

TEST(Images, DecodeToTheirSizesAndColourTypes) {
    struct Case {
        const char* name;
        const PngImage& image;
        uint32_t width, height;
        uint8_t colourType, bitDepth;
    };
    const Case cases[] = {
        {"scroller font", images().scrollerFont, 320, 280, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 8},
        {"display font", images().displayFont, 95, 69, SPNG_COLOR_TYPE_INDEXED, 2},
        {"logo", images().logo, 468, 484, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 8},
        {"previous", images().previousIcon, 58, 58, SPNG_COLOR_TYPE_GRAYSCALE, 8},
        {"menu", images().menuIcon, 58, 58, SPNG_COLOR_TYPE_GRAYSCALE, 8},
        {"play/pause", images().playPauseIcon, 58, 58, SPNG_COLOR_TYPE_GRAYSCALE, 8},
        {"next", images().nextIcon, 58, 58, SPNG_COLOR_TYPE_GRAYSCALE, 8},
        {"desktop icon", images().appIcon, 256, 256, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = decode(c.image);
        EXPECT_EQ(d.header.width, c.width);
        EXPECT_EQ(d.header.height, c.height);
        EXPECT_EQ(d.header.color_type, c.colourType);
        EXPECT_EQ(d.header.bit_depth, c.bitDepth);
        EXPECT_EQ(d.rgba.size(), size_t(c.width) * c.height * 4);
        if (c.colourType == SPNG_COLOR_TYPE_INDEXED) {
            EXPECT_LE(d.paletteEntries, 4u);
            EXPECT_TRUE(d.transparency) << "the palette carries transparency";
        }
    }
    EXPECT_EQ(scrollerFont().pixels, images().scrollerFont.pixels)
        << "the generator is deterministic";
}

// Ink of one cell (alpha above a faint threshold) in the cell's whole pixels, with its box in
// thousandths of the cell. `bleed` counts ink that the cell's glyph quad picks up from outside
// those pixels: linear filtering at the quad's edges (left and top on the grid lines, right and
// bottom pulled in by one texel) reaches one texel beyond, wrapping round the image's edges.
struct CellInk {
    int total = 0, bleed = 0;
    int top = 1 << 30, bottom = -1, left = 1 << 30, right = -1;
};

CellInk inkOf(const Decoded& font, int cell) {
    const int w = int(font.header.width), h = int(font.header.height);
    const int col = cell % 8, row = cell / 8;
    auto inked = [&](int x, int y) { return font.at((x + w) % w, (y + h) % h)[3] > 8; };
    // Whole pixels of the cell.
    const int x0 = (col * w + 7) / 8, x1 = (col + 1) * w / 8 - 1;
    const int y0 = (row * h + 6) / 7, y1 = (row + 1) * h / 7 - 1;
    CellInk ink;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            if (!inked(x, y)) continue;
            ink.total++;
            int fx = (x * 8 - col * w) * 1000 / w, fy = (y * 7 - row * h) * 1000 / h;
            ink.left = std::min(ink.left, fx), ink.right = std::max(ink.right, fx);
            ink.top = std::min(ink.top, fy), ink.bottom = std::max(ink.bottom, fy);
        }
    // Texels the filter reads at the edges: from floor(left - 0.5) to floor(right - 0.5) + 1,
    // with left = col w / 8 and right = (col + 1) w / 8 - 1, in texels (and so for rows).
    auto first = [](int c, int size, int cells) {
        return int(std::floor(double(c) * size / cells - 0.5));
    };
    auto last = [](int c, int size, int cells) {
        return int(std::floor(double(c + 1) * size / cells - 1.5)) + 1;
    };
    for (int y = first(row, h, 7); y <= last(row, h, 7); ++y)
        for (int x = first(col, w, 8); x <= last(col, w, 8); ++x)
            if ((x < x0 || x > x1 || y < y0 || y > y1) && inked(x, y)) ink.bleed++;
    return ink;
}

TEST(Images, FontGridsFollowTheGlyphTable) {
    // The generator's layout string against the character-to-cell table.
    for (int code = 0x20; code <= 0x7E; ++code) {
        int cell = glyphCell(char(code));
        if (cell < 0) continue;
        EXPECT_EQ(fontCells[cell], char(std::toupper(code))) << "code " << code;
    }
}

TEST(Images, EveryGlyphCellHasInkAndTheEmptyCellsHaveNone) {
    struct Font {
        const char* name;
        const PngImage& image;
        int glyphCells; // cells from this index on are empty
    };
    const Font fonts[] = {{"scroller font", images().scrollerFont, 53},
                          {"display font", images().displayFont, 56}};
    for (const Font& f : fonts) {
        SCOPED_TRACE(f.name);
        Decoded d = decode(f.image);
        for (int cell = 0; cell < 56; ++cell) {
            SCOPED_TRACE(cell);
            CellInk ink = inkOf(d, cell);
            if (cell < f.glyphCells)
                EXPECT_GT(ink.total, 4);
            else
                EXPECT_EQ(ink.total, 0);
            EXPECT_EQ(ink.bleed, 0) << "the quad would show a neighbour's ink at its edge";
        }
    }
}

// Where the ink of some characters must sit, to catch a glyph drawn into the wrong cell.
TEST(Images, GlyphsSitWhereTheirCharactersBelong) {
    const PngImage* fonts[2] = {&images().scrollerFont, &images().displayFont};
    for (const PngImage* font : fonts) {
        Decoded d = decode(*font);
        auto ink = [&](char c) { return inkOf(d, glyphCell(c)); };
        for (char c : {'.', ','})
            EXPECT_GT(ink(c).top, 400) << c << " sits low";
        for (char c : {'\'', '"'})
            EXPECT_LT(ink(c).bottom, 500) << c << " sits high";
        CellInk dash = ink('-');
        EXPECT_GT(dash.top, 300);
        EXPECT_LT(dash.bottom, 700);
        EXPECT_GT(dash.right - dash.left, 2 * (dash.bottom - dash.top)) << "- is wide and flat";
        CellInk bar = ink('I'), m = ink('M');
        EXPECT_LT(bar.right - bar.left, m.right - m.left) << "I is narrower than M";
        EXPECT_LT(ink('1').total, ink('8').total);
    }
}

// Grey values of an icon as stored: row 0 is the bottom of the upright picture.
struct Icon {
    const PngImage& image;
    int grey(int x, int row) const { return image.pixels[size_t(row) * image.width + x]; }
    // Upright row y.
    int upright(int x, int y) const { return grey(x, int(image.height) - 1 - y); }
    // Centres of the symbols' bars: three or more neighbouring columns each with a run of at
    // least 17 bright pixels (a triangle narrows too fast behind its straight back to count).
    std::vector<int> bars() const {
        std::vector<int> centres;
        int start = -1;
        for (int x = 0; x <= int(image.width); ++x) {
            int best = 0;
            for (int y = 0, run = 0; x < int(image.width) && y < int(image.height); ++y) {
                run = upright(x, y) > 180 ? run + 1 : 0;
                best = std::max(best, run);
            }
            if (best >= 17 && start < 0) start = x;
            if (best < 17 && start >= 0) {
                if (x - start >= 3) centres.push_back((start + x - 1) / 2);
                start = -1;
            }
        }
        return centres;
    }
};

TEST(Images, IconsShowTheirSymbolsLitFromAboveAndStoredUpsideDown) {
    const Icon icons[4] = {{images().previousIcon},
                           {images().menuIcon},
                           {images().playPauseIcon},
                           {images().nextIcon}};
    for (const Icon& icon : icons) {
        // The pad is lit from above: upright, its top rim is brighter than its bottom rim. Stored
        // upside down, that top lies in the last rows.
        int top = 0, bottom = 0;
        for (int x = 20; x < 38; ++x)
            top += icon.upright(x, 3), bottom += icon.upright(x, 54);
        EXPECT_GT(top, bottom + 18 * 10);
        EXPECT_GT(icon.grey(29, 57 - 3), icon.grey(29, 3)) << "stored upside down";
        EXPECT_LT(icon.grey(2, 2), 60) << "grey symbol on a dark pad";
    }
    // Bars: previous |<< one on the left, next >>| one on the right, play/pause >|| two on the
    // right, the menu word none.
    EXPECT_EQ(icons[0].bars(), std::vector<int>{15});
    EXPECT_TRUE(icons[1].bars().empty());
    std::vector<int> play = icons[2].bars();
    ASSERT_EQ(play.size(), 2u);
    EXPECT_GT(play[0], 29);
    EXPECT_EQ(icons[3].bars(), std::vector<int>{42});
}

TEST(Images, LogoStandsOnATransparentGroundWithSoftEdges) {
    Decoded d = decode(images().logo);
    int clear = 0, opaque = 0, partial = 0;
    for (size_t i = 3; i < d.rgba.size(); i += 4) {
        uint8_t a = d.rgba[i];
        (a == 0 ? clear : a == 255 ? opaque : partial)++;
    }
    int all = int(d.rgba.size() / 4);
    EXPECT_GT(clear, all / 10);
    EXPECT_GT(opaque, all / 10);
    EXPECT_GT(partial, all / 50) << "antialiased edges and glow";
    EXPECT_EQ(d.at(0, 0)[3], 0);
    EXPECT_EQ(d.at(467, 483)[3], 0);
}

TEST(Images, DesktopIconIsTheRecordAndTitleFadingBeforeItsSides) {
    Decoded d = decode(images().appIcon);
    int opaque = 0, ringAlpha = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            uint8_t a = d.at(x, y)[3];
            opaque += a == 255;
            if (x == 0 || y == 0 || x == 255 || y == 255) ringAlpha = std::max<int>(ringAlpha, a);
        }
    EXPECT_GT(opaque, 256 * 256 / 3) << "the record and the letters fill the square";
    EXPECT_LT(ringAlpha, 16) << "nothing is cut off hard at the sides";
    // Below the letters, the record's dark grooves.
    const uint8_t* groove = d.at(128, 200);
    EXPECT_EQ(groove[3], 255);
    EXPECT_LT(std::max({groove[0], groove[1], groove[2]}), 90);
}

} // namespace
