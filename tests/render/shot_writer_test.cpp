// The shot writer on a headless device: each picture is the texture as it was when queued, every
// queued picture reaches its file though more are queued than wait at once (noise, so that each
// takes the encoder a while), and a file that cannot be written fails the run without losing the
// others.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/gfx/gfx.h"
#include "platform/png/png.h"
#include "tools/render/shot_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr int side = 256;

// Opaque noise, other for each picture.
uint32_t texel(int picture, size_t index) {
    uint32_t h = uint32_t(picture) * 2654435761u ^ uint32_t(index) * 40503u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return 0xFF000000u | (h & 0xFFFFFF);
}

TEST(ShotWriter, WritesEachPictureAsItWasWhenQueued) {
    std::string error;
    ASSERT_TRUE(gfxCreateHeadless(GfxConfig{}, error)) << error;
    const fs::path dir = fs::temp_directory_path() / ("vantrel-shots-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    GfxTexture* texture = gfxCreateTexture(side, side, false);
    auto fill = [texture](int picture) {
        GfxLockedRect r = gfxLockTexture(texture);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                r.texels[size_t(y) * size_t(r.pitch / 4) + size_t(x)] =
                    texel(picture, size_t(y * side + x));
        gfxUnlockTexture(texture);
    };

    // Six pictures through a queue of two; the fourth goes to a folder that is not there.
    constexpr int count = 6, unwritable = 3;
    auto pathOf = [&](int i) {
        return (i == unwritable ? dir / "missing" / "shot.png"
                                : dir / ("shot-" + std::to_string(i) + ".png"))
            .string();
    };
    ShotWriter* writer = shotWriterStart(2);
    for (int i = 0; i < count; ++i) {
        fill(i);
        shotWriterAdd(writer, gfxTextureSurface(texture), pathOf(i));
    }
    fill(count); // the files must not show what the texture holds after it was queued
    EXPECT_FALSE(shotWriterFinish(writer)) << "a shot that could not be written was not reported";

    for (int i = 0; i < count; ++i) {
        if (i == unwritable) continue;
        SCOPED_TRACE(pathOf(i));
        std::ifstream file(pathOf(i), std::ios::binary);
        ASSERT_TRUE(file) << "not written";
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}}, rgba;
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(pngDecodeRgba(bytes.data(), bytes.size(), rgba, width, height, error)) << error;
        ASSERT_EQ(width, uint32_t(side));
        ASSERT_EQ(height, uint32_t(side));
        for (size_t p = 0; p < size_t(side * side); ++p) {
            const uint32_t c = texel(i, p);
            const uint8_t* got = &rgba[p * 4];
            ASSERT_EQ(
                uint32_t(got[3]) << 24 | uint32_t(got[0]) << 16 | uint32_t(got[1]) << 8 | got[2], c)
                << "pixel " << p;
        }
    }
    fs::remove_all(dir);
    gfxDestroy();
}

} // namespace
