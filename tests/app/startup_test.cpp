// The start-up sequence against recording fakes of the window and the module player, on a real
// headless device.
#include <gtest/gtest.h>

#include "app/app.h"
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
    } cases[] = {
        {3, 1, "Error loading BASS audio system"},
        {1, 1, "Error loading BASS audio system"},
        {2, 0,
         "Error initializing sound device: no device in the stand-in\nSDL_AUDIODRIVER chooses the "
         "output (pipewire, pulseaudio, alsa, ...)"},
    };
    for (const Case& c : cases) {
        resetForStartup();
        fake.version = c.version;
        fake.initResult = c.init;
        EXPECT_EQ(startUp(testMode()), -1);
        EXPECT_EQ(fake.errorText, c.text);
        EXPECT_EQ(fake.errorCaption, "Vantrel Error");
        std::vector<std::string> s = sequence();
        ASSERT_FALSE(s.empty());
        EXPECT_EQ(s.front(), "sleep 1500");
        EXPECT_EQ(s.back(), "error box");
    }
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
