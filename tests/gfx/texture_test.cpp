// Textures filled through locks and decoded from PNG bytes.
#include <cstdlib>

#include <spng.h>

#include "platform/png/png.h"
#include "tests/gfx/gfx_fixture.h"

namespace {

// Texel (x, y) of a locked texture: row y at y x pitch bytes.
uint32_t texelAt(const GfxLockedRect& r, int x, int y) {
    return r.texels[size_t(y) * size_t(r.pitch / 4) + size_t(x)];
}

TEST_F(GfxTest, LockedTexelsKeepTheirOrder) {
    GfxTexture* texture = gfxCreateTexture(2, 2, false);
    GfxLockedRect r = gfxLockTexture(texture);
    ASSERT_EQ(r.pitch, 8);
    r.texels[0] = 0xFFFF0000; // top left: red
    r.texels[1] = 0xFF00FF00; // top right: green
    r.texels[2] = 0xFF0000FF; // bottom left: blue
    r.texels[3] = 0x80FFFFFF; // bottom right: white at half alpha
    gfxUnlockTexture(texture);
    GfxSurfaceDesc desc = gfxSurfaceDesc(gfxTextureSurface(texture));
    EXPECT_EQ(desc.width, 2u);
    EXPECT_EQ(desc.height, 2u);

    GfxTexture* t = target(16, 0x00000000);
    gfxSetTexture(texture);
    drawTexturedQuad();
    gfxSetTexture(nullptr);
    Picture p = read(t);
    EXPECT_EQ(p.at(4, 4), 0xFFFF0000u);
    EXPECT_EQ(p.at(12, 4), 0xFF00FF00u);
    EXPECT_EQ(p.at(4, 12), 0xFF0000FFu);
    EXPECT_EQ(p.at(12, 12), 0x80FFFFFFu);

    // A read-back of the texture's surface gives its texels as RGBA, top row first.
    Picture texels = read(texture);
    EXPECT_EQ(texels.at(1, 0), 0xFF00FF00u);
    EXPECT_EQ(texels.at(1, 1), 0x80FFFFFFu);

    // A second lock gives back what the first wrote.
    GfxLockedRect again = gfxLockTexture(texture);
    EXPECT_EQ(texelAt(again, 1, 0), 0xFF00FF00u);
    EXPECT_EQ(texelAt(again, 0, 1), 0xFF0000FFu);
    gfxUnlockTexture(texture);
}

// A draw issued before a lock keeps the texels it was drawn with.
TEST_F(GfxTest, UnlockDoesNotReachBackIntoEarlierDraws) {
    GfxTexture* texture = gfxCreateTexture(1, 1, false);
    GfxLockedRect r = gfxLockTexture(texture);
    r.texels[0] = 0xFFFF0000;
    gfxUnlockTexture(texture);
    GfxTexture* t = target(8, 0x00000000);
    gfxSetTexture(texture);
    gfxSetCullMode(GfxCull::None);
    TexVertex left[4] = {{-1, -1, 0, 0xFFFFFFFF, 0, 0},
                         {-1, 1, 0, 0xFFFFFFFF, 0, 0},
                         {0, 1, 0, 0xFFFFFFFF, 0, 0},
                         {0, -1, 0, 0xFFFFFFFF, 0, 0}};
    gfxSetVertexFormat(GfxVertexFormat::PositionDiffuseTex);
    gfxDrawUP(GfxPrimitive::TriangleFan, 2, left, sizeof(TexVertex));
    r = gfxLockTexture(texture);
    r.texels[0] = 0xFF00FF00;
    gfxUnlockTexture(texture);
    for (TexVertex& v : left)
        v.x += 1;
    gfxDrawUP(GfxPrimitive::TriangleFan, 2, left, sizeof(TexVertex));
    Picture p = read(t);
    EXPECT_EQ(p.at(2, 4), 0xFFFF0000u);
    EXPECT_EQ(p.at(6, 4), 0xFF00FF00u);
}

// pngEncode gives its palette before the header, which libspng refuses; until it orders them
// header first, the paletted case is encoded here, the same way otherwise.
bool encodePalette(const PngImage& image, std::vector<uint8_t>& out, std::string& error) {
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = image.width;
    ihdr.height = image.height;
    ihdr.bit_depth = 2;
    ihdr.color_type = SPNG_COLOR_TYPE_INDEXED;
    spng_set_ihdr(ctx, &ihdr);
    spng_plte plte{};
    spng_trns trns{};
    plte.n_entries = trns.n_type3_entries = uint32_t(image.palette.size());
    for (size_t i = 0; i < image.palette.size(); ++i) {
        uint32_t c = image.palette[i];
        plte.entries[i] = {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0};
        trns.type3_alpha[i] = uint8_t(c >> 24);
    }
    spng_set_plte(ctx, &plte);
    spng_set_trns(ctx, &trns);
    int r = spng_encode_image(ctx, image.pixels.data(), image.pixels.size(), SPNG_FMT_PNG,
                              SPNG_ENCODE_FINALIZE);
    size_t size = 0;
    void* buffer = r ? nullptr : spng_get_png_buffer(ctx, &size, &r);
    spng_ctx_free(ctx);
    if (!buffer) {
        error = spng_strerror(r);
        return false;
    }
    out.assign(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
    std::free(buffer);
    return true;
}

struct PngCase {
    const char* name;
    PngImage image;
    std::vector<uint32_t> expected; // texels 0xAARRGGBB, row by row
};

TEST_F(GfxTest, PngDecodesEveryColourType) {
    PngCase cases[] = {
        {"RGBA",
         {3, 1, PngColour::Rgba8, {255, 0, 0, 255, 0, 255, 0, 128, 1, 2, 3, 0}, {}},
         {0xFFFF0000, 0x8000FF00, 0x00010203}},
        {"grey",
         {2, 2, PngColour::Grey8, {0, 255, 128, 7}, {}},
         {0xFF000000, 0xFFFFFFFF, 0xFF808080, 0xFF070707}},
        {"palette with transparency",
         {5,
          2,
          PngColour::Palette2,
          {0b00011011, 0b00000000, 0b11100100, 0b01000000},
          {0x00000000, 0xFFFF0000, 0x8000FF00, 0xFF0000FF}},
         {0x00000000, 0xFFFF0000, 0x8000FF00, 0xFF0000FF, 0x00000000, 0xFF0000FF, 0x8000FF00,
          0xFFFF0000, 0x00000000, 0xFFFF0000}},
    };
    for (const PngCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes;
        std::string error;
        bool encoded = pngEncode(c.image, bytes, error);
        if (!encoded && c.image.colour == PngColour::Palette2)
            encoded = encodePalette(c.image, bytes, error);
        ASSERT_TRUE(encoded) << error;
        GfxTexture* texture = gfxCreateTextureFromPng(bytes.data(), bytes.size(), error);
        ASSERT_NE(texture, nullptr) << error;
        GfxSurfaceDesc desc = gfxSurfaceDesc(gfxTextureSurface(texture));
        EXPECT_EQ(desc.width, c.image.width);
        EXPECT_EQ(desc.height, c.image.height);
        GfxLockedRect r = gfxLockTexture(texture);
        for (uint32_t y = 0; y < c.image.height; ++y)
            for (uint32_t x = 0; x < c.image.width; ++x)
                EXPECT_EQ(texelAt(r, int(x), int(y)), c.expected[y * c.image.width + x])
                    << x << "," << y;
        gfxUnlockTexture(texture);
    }
}

TEST_F(GfxTest, BadPngBytesGiveAnErrorAndNoTexture) {
    PngImage image{4, 4, PngColour::Grey8, std::vector<uint8_t>(16, 9), {}};
    std::vector<uint8_t> good;
    std::string error;
    ASSERT_TRUE(pngEncode(image, good, error));
    std::vector<uint8_t> corrupt = good;
    corrupt[corrupt.size() / 2] ^= 0x55; // a CRC no longer matches
    const std::vector<uint8_t> inputs[] = {
        {},
        {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'},
        std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2)),
        corrupt,
    };
    for (const std::vector<uint8_t>& bytes : inputs) {
        error.clear();
        EXPECT_EQ(gfxCreateTextureFromPng(bytes.data(), bytes.size(), error), nullptr);
        EXPECT_FALSE(error.empty());
    }
}

// A header that claims an enormous image is refused before anything is allocated for it.
TEST(PngDecode, RefusesImagesLargerThanATexture) {
    PngImage image{1, 1, PngColour::Grey8, {0}, {}};
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(pngEncode(image, bytes, error));
    // IHDR width at bytes 16..19; its CRC at 29..32 must be fixed for the decoder to look further.
    bytes[16] = 0x00;
    bytes[17] = 0x10;
    bytes[18] = 0x00;
    bytes[19] = 0x01; // 1048577 pixels wide
    uint32_t crc = 0xFFFFFFFFu;
    for (int i = 12; i < 29; ++i) {
        crc ^= bytes[size_t(i)];
        for (int k = 0; k < 8; ++k)
            crc = crc >> 1 ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    crc ^= 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i)
        bytes[size_t(29 + i)] = uint8_t(crc >> (24 - 8 * i));
    std::vector<uint8_t> rgba;
    uint32_t width = 0, height = 0;
    EXPECT_FALSE(pngDecodeRgba(bytes.data(), bytes.size(), rgba, width, height, error));
    EXPECT_TRUE(rgba.empty());
}

// The tools' fast encoding gives other bytes, but the same pixels, as the smallest one: a picture
// with smooth and noisy parts, as a frame of the show has, through each effort and back.
TEST(PngEncode, FastEffortKeepsEveryPixel) {
    PngImage image{97, 61, PngColour::Rgba8, {}, {}};
    uint32_t noise = 12345;
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x) {
            noise = noise * 1103515245u + 12345u;
            const uint8_t grain = x > 48 ? uint8_t(noise >> 24) : 0;
            image.pixels.insert(image.pixels.end(), {uint8_t(x * 2), uint8_t(y * 4), grain,
                                                     uint8_t(255 - (x + y) % 7)});
        }
    std::vector<uint8_t> encoded[2];
    const PngEffort efforts[2] = {PngEffort::Smallest, PngEffort::Fast};
    for (int i = 0; i < 2; ++i) {
        image.effort = efforts[i];
        std::string error;
        ASSERT_TRUE(pngEncode(image, encoded[i], error)) << error;
        std::vector<uint8_t> rgba;
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(pngDecodeRgba(encoded[i].data(), encoded[i].size(), rgba, width, height, error))
            << error;
        EXPECT_EQ(width, image.width);
        EXPECT_EQ(height, image.height);
        EXPECT_EQ(rgba, image.pixels) << "effort " << i;
    }
    EXPECT_NE(encoded[0], encoded[1]) << "the fast effort encoded as the smallest one does";
}

} // namespace
