// The start-up sequence against recording fakes of the window and the module player, on a real
// headless device.
#include <gtest/gtest.h>

#include "app/app.h"
#include "assets/assets.h"
#include "platform/gfx/gfx.h"
#include "scene/state.h"
#include "tests/app/fakes.h"

namespace {

uint64_t clockReading() {
    fake.calls.push_back("clock");
    return 0;
}

StartupMode testMode() {
    return StartupMode{
        .headless = true, .blackPause = true, .offlineAudio = false, .readTimer = clockReading};
}

// The calls of interest, without the per-instrument sync traffic of playSong.
std::vector<std::string> sequence() {
    std::vector<std::string> out;
    for (const std::string& c : fake.calls)
        if (c.rfind("load", 0) == 0 || c == "sleep 1500" || c == "version" ||
            c.rfind("init", 0) == 0 || c == "clock" || c == "error box" || c == "music free" ||
            c == "play")
            out.push_back(c);
    return out;
}

TEST(Startup, RunsBlackFramePauseAudioChecksSongAndClockInOrder) {
    resetForStartup();
    ASSERT_EQ(startUp(testMode()), 0);
    std::vector<std::string> s = sequence();
    ASSERT_GE(s.size(), 7u);
    EXPECT_EQ(s[0], "sleep 1500");
    EXPECT_EQ(s[1], "version");
    EXPECT_EQ(s[2], "init -1 44100 0");
    EXPECT_EQ(s[3], "music free");
    EXPECT_EQ(s[4].substr(0, 4), "load");
    EXPECT_EQ(s[4].substr(s[4].size() - 2), " 6");
    EXPECT_EQ(s[5], "play");
    EXPECT_EQ(s.back(), "clock");
    EXPECT_EQ(fake.presentsAtSleep, 1u) << "one black frame is shown before the pause";
    EXPECT_EQ(state.input.fadeLevel, 1.0f);
    EXPECT_EQ(int(state.music.currentSong), 0);
}

TEST(Startup, AudioFailuresShowTheirMessageAfterThePauseAndEndWithMinusOne) {
    struct Case {
        uint32_t version;
        int init;
        const char* text;
        const char* failure = "no device in the stand-in"; // SDL's reason
    } cases[] = {
        {3, 1, "Error loading BASS audio system"},
        {1, 1, "Error loading BASS audio system"},
        {2, 0,
         "Error initializing sound device: no device in the stand-in\nSDL_AUDIODRIVER chooses the "
         "output (pipewire, pulseaudio, alsa, ...)"},
        // The reason may echo SDL_AUDIODRIVER's value: its control bytes are shown escaped.
        {2, 0,
         "Error initializing sound device: Audio target '\\x1b[2J' not available\nSDL_AUDIODRIVER "
         "chooses the output (pipewire, pulseaudio, alsa, ...)",
         "Audio target '\x1b[2J' not available"},
    };
    for (const Case& c : cases) {
        resetForStartup();
        fake.version = c.version;
        fake.initResult = c.init;
        fake.initFailure = c.failure;
        EXPECT_EQ(startUp(testMode()), -1);
        EXPECT_EQ(fake.errorText, c.text);
        EXPECT_EQ(fake.errorCaption, "Vantrel Error");
        std::vector<std::string> s = sequence();
        ASSERT_FALSE(s.empty());
        EXPECT_EQ(s.front(), "sleep 1500");
        EXPECT_EQ(s.back(), "error box");
    }
}

// Each resource the driver refuses (or a model that cannot be read) ends the start-up before the
// sound with exit code 1 and one line that names it. The black frame, which needs only the
// device, is on the screen by then.
TEST(Startup, AResourceThatCannotBeMadeEndsWithOneLineNamingIt) {
    const std::vector<uint8_t> cut(assetPlayerModel.bytes, assetPlayerModel.bytes + 200);
    const EmbeddedAsset cutModel{cut.data(), uint32_t(cut.size())};
    const uint8_t noMesh[] = {0x4D, 0x4D, 6, 0, 0, 0};
    const EmbeddedAsset emptyModel{noMesh, sizeof noMesh};
    struct Case {
        GfxObjectKind kind;
        int after; // creations of the kind that succeed first; -1 no fault asked
        const EmbeddedAsset* model;
        const char* line;
    } cases[] = {
        {GfxObjectKind::ProgramLink, 0, nullptr,
         "vantrel: the metaball programs cannot be made: programs do not link: the driver "
         "refuses the pair\n"},
        // The metaball pair has one variant; the model pair's first one is the next link.
        {GfxObjectKind::ProgramLink, 1, nullptr,
         "vantrel: the model programs cannot be made: programs do not link: the driver refuses "
         "the pair\n"},
        {GfxObjectKind::ProgramLink, 2, nullptr,
         "vantrel: the model programs cannot be made: programs do not link: the driver refuses "
         "the pair\n"},
        {GfxObjectKind::RenderTarget, 0, nullptr,
         "vantrel: the display texture (the player's screen) cannot be made: the driver makes "
         "no 512 x 512 render target\n"},
        {GfxObjectKind::Texture, 0, nullptr,
         "vantrel: the glow texture cannot be made: the driver makes no 64 x 64 texture\n"},
        {GfxObjectKind::Texture, 1, nullptr,
         "vantrel: the scroller font texture cannot be made: the driver makes no 320 x 280 "
         "texture\n"},
        {GfxObjectKind::Texture, 7, nullptr,
         "vantrel: the play/pause icon texture cannot be made: the driver makes no 58 x 58 "
         "texture\n"},
        {GfxObjectKind::Texture, -1, &cutModel,
         "vantrel: the player model cannot be read: chunk runs past the end of its parent at "
         "byte 0\n"},
        {GfxObjectKind::Texture, -1, &emptyModel,
         "vantrel: the player model cannot be read: it holds no mesh\n"},
    };
    for (const Case& c : cases) {
        resetForStartup();
        if (c.after >= 0) gfxFailCreation(c.kind, c.after);
        StartupMode mode = testMode();
        mode.model = c.model;
        testing::internal::CaptureStderr();
        const int code = startUp(mode);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 1) << c.line;
        EXPECT_EQ(printed, c.line);
        EXPECT_TRUE(sequence().empty()) << "no sound is started after a fault: " << c.line;
        EXPECT_EQ(gfxStats().presents, 1u) << c.line;
    }
    // Nothing asked, the same start-up gets through.
    resetForStartup();
    testing::internal::CaptureStderr();
    EXPECT_EQ(startUp(testMode()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(Startup, GlowTexelsFallOffFromTheCentre) {
    struct Case {
        int x, y;
        uint32_t alpha;
    } cases[] = {
        {32, 32, 255}, {0, 0, 0},   {63, 0, 0},  {0, 63, 0},    {0, 32, 0},
        {32, 0, 0},    {32, 63, 7}, {63, 32, 7}, {33, 32, 247},
    };
    for (const Case& c : cases) {
        uint32_t texel = glowTexel(c.x, c.y);
        EXPECT_EQ(texel >> 24, c.alpha) << c.x << "," << c.y;
        EXPECT_EQ(texel & 0xFFFFFF, 0xFFFFFFu);
    }
}

} // namespace
