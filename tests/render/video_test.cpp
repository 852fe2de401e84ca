// The video encoder on small synthetic frames and sound, read back through libavformat: what the
// streams hold, where the picture lands when scaled, and what is left on disk when it fails.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/video_file.h"
#include "tools/render/video.h"

namespace {

namespace fs = std::filesystem;

constexpr int sourceWidth = 160, sourceHeight = 120, fps = 30, rate = 44100;

class VideoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vantrel-video-test-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::vector<std::string> filesInDir() const {
        std::vector<std::string> names;
        for (auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename());
        return names;
    }

    VideoSettings settings(const std::string& name) const {
        VideoSettings s;
        s.path = (dir / name).string();
        s.sourceWidth = sourceWidth;
        s.sourceHeight = sourceHeight;
        s.fps = fps;
        return s;
    }
    fs::path dir;
};

// Frame k: the top half a flat colour that changes with k, the bottom half white.
std::vector<uint8_t> sourceFrame(int k) {
    std::vector<uint8_t> rgba(size_t(sourceWidth) * sourceHeight * 4, 255);
    for (int y = 0; y < sourceHeight / 2; ++y)
        for (int x = 0; x < sourceWidth; ++x) {
            uint8_t* p = &rgba[(size_t(y) * sourceWidth + x) * 4];
            p[0] = uint8_t(40 + 4 * k);
            p[1] = uint8_t(200 - 4 * k);
            p[2] = 90;
        }
    return rgba;
}

// The stereo samples of frame k: the sound from round((k - 1) x 1000 / fps) to round(k x 1000 /
// fps) milliseconds, a 440 Hz tone on the left and 660 Hz on the right.
std::vector<int16_t> sourceSound(int k, long& written) {
    long until = std::lround(k * 1000.0 / fps) * rate / 1000;
    std::vector<int16_t> samples;
    for (; written < until; ++written) {
        double t = double(written) / rate;
        samples.push_back(int16_t(std::lround(8000 * std::sin(2 * M_PI * 440 * t))));
        samples.push_back(int16_t(std::lround(8000 * std::sin(2 * M_PI * 660 * t))));
    }
    return samples;
}

// Writes `frames` frames with their sound; the sound's sample count is returned.
long writeVideo(const VideoSettings& s, int frames, std::vector<int16_t>* allSound = nullptr) {
    std::string error;
    VideoFile* video = videoOpen(s, error);
    EXPECT_NE(video, nullptr) << error;
    if (!video) return 0;
    long written = 0;
    for (int k = 1; k <= frames; ++k) {
        std::vector<int16_t> sound = sourceSound(k, written);
        if (allSound) allSound->insert(allSound->end(), sound.begin(), sound.end());
        EXPECT_TRUE(videoAddSound(video, std::move(sound)));
        EXPECT_TRUE(videoAddFrame(video, sourceFrame(k - 1)));
    }
    EXPECT_TRUE(videoFinish(video, error)) << error;
    return written;
}

TEST_F(VideoTest, StreamsHoldEveryFrameAndTheSoundOfTheSameLength) {
    struct Case {
        const char* name;
        const char* soundCodec;
    } cases[] = {{"clip.mp4", "aac"}, {"clip.MKV", "flac"}};
    constexpr int frames = 45;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int16_t> sound;
        long samples = writeVideo(settings(c.name), frames, &sound);
        EXPECT_EQ(filesInDir(), std::vector<std::string>{c.name}); // nothing else left beside it
        DecodedVideo video = decodeVideoFile((dir / c.name).string(), {0, 22, 44});
        fs::remove(dir / c.name);
        EXPECT_EQ(video.pictureCodec, "h264");
        EXPECT_EQ(video.soundCodec, c.soundCodec);
        EXPECT_EQ(video.width, sourceWidth);
        EXPECT_EQ(video.height, sourceHeight);
        EXPECT_DOUBLE_EQ(video.frameRate, fps);
        EXPECT_EQ(video.frameCount, frames);
        EXPECT_NEAR(video.duration, 1.5, 1.0 / fps);
        EXPECT_EQ(video.sampleRate, rate);
        EXPECT_NEAR(video.soundSeconds(), double(samples) / rate, 1.0 / fps);
        if (std::string(c.soundCodec) == "flac") { // lossless: every sample back as it went in
            ASSERT_EQ(video.sound.size(), sound.size());
            for (size_t i = 0; i < sound.size(); ++i)
                ASSERT_EQ(std::lround(video.sound[i] * 32768), sound[i]) << "sample " << i;
        }
        // The frames in order, top half coloured, bottom half white, colours as given.
        for (long k : {0L, 22L, 44L}) {
            SCOPED_TRACE(k);
            const uint8_t* top = video.at(k, sourceWidth / 2, sourceHeight / 4);
            EXPECT_NEAR(top[0], 40 + 4 * k, 4);
            EXPECT_NEAR(top[1], 200 - 4 * k, 4);
            EXPECT_NEAR(top[2], 90, 4);
            const uint8_t* bottom = video.at(k, sourceWidth / 2, sourceHeight * 3 / 4);
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_GE(bottom[channel], 250);
        }
    }
}

TEST_F(VideoTest, ScaledPictureKeepsItsAspectBetweenBlackBars) {
    struct Case {
        int width, height;
        int boxX0, boxY0, boxX1, boxY1; // the picture's place; black around it
    } cases[] = {{320, 120, 80, 0, 240, 120}, {160, 160, 0, 20, 160, 140}, {80, 60, 0, 0, 80, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        VideoSettings s = settings("scaled.mkv");
        s.width = c.width;
        s.height = c.height;
        writeVideo(s, 3);
        DecodedVideo video = decodeVideoFile(s.path, {2});
        ASSERT_EQ(video.width, c.width);
        ASSERT_EQ(video.height, c.height);
        // Inside the box, 4 pixels in from its corners: the top colour above, white below.
        const uint8_t* topLeft = video.at(2, c.boxX0 + 4, c.boxY0 + 4);
        const uint8_t* bottomRight = video.at(2, c.boxX1 - 5, c.boxY1 - 5);
        EXPECT_NEAR(topLeft[0], 48, 8);
        EXPECT_NEAR(topLeft[1], 192, 8);
        EXPECT_GE(bottomRight[2], 240);
        // Outside, 4 pixels out: black.
        auto black = [&](int x, int y) { return video.at(2, x, y)[1] <= 4; };
        EXPECT_TRUE(c.boxX0 == 0 || black(c.boxX0 - 5, c.height / 2));
        EXPECT_TRUE(c.boxX1 == c.width || black(c.boxX1 + 4, c.height / 2));
        EXPECT_TRUE(c.boxY0 == 0 || black(c.width / 2, c.boxY0 - 5));
        EXPECT_TRUE(c.boxY1 == c.height || black(c.width / 2, c.boxY1 + 4));
    }
}

TEST_F(VideoTest, RefusedPathsLeaveNoFile) {
    fs::create_directories(dir / "taken");
    const char* paths[] = {"clip.avi", "clip", "no-such-dir/clip.mp4", "taken"};
    for (const char* name : paths) {
        SCOPED_TRACE(name);
        std::string error;
        VideoFile* video = videoOpen(settings(name), error);
        EXPECT_EQ(video, nullptr);
        if (video) videoAbort(video);
        EXPECT_NE(error.find((dir / name).string()), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"taken"});
    EXPECT_TRUE(fs::is_empty(dir / "taken"));
}

// A video made from three parts, all opened before the first is taken (each decoding on a thread
// of its own), holds the pictures of one made from the frames themselves, in order; a part
// closed before its end (its reading held up, more pictures to come than it decodes ahead) stops
// its reading.
TEST_F(VideoTest, PartsReadAtOnceGiveTheVideoOfTheFramesInOrder) {
    constexpr int parts = 3, partFrames = 20, frames = parts * partFrames;
    for (int i = 0; i < parts; ++i) {
        VideoSettings s = settings("part-" + std::to_string(i) + ".nut");
        s.part = true;
        std::string error;
        VideoFile* part = videoOpen(s, error);
        ASSERT_NE(part, nullptr) << error;
        for (int k = i * partFrames; k < (i + 1) * partFrames; ++k)
            EXPECT_TRUE(videoAddFrame(part, sourceFrame(k)));
        ASSERT_TRUE(videoFinish(part, error)) << error;
    }
    std::string error;
    VideoFile* joined = videoOpen(settings("joined.mkv"), error);
    ASSERT_NE(joined, nullptr) << error;
    std::vector<VideoPartReader*> readers;
    for (int i = 0; i < parts; ++i) {
        readers.push_back(
            videoPartOpen((dir / ("part-" + std::to_string(i) + ".nut")).string(), error));
        ASSERT_NE(readers.back(), nullptr) << error;
    }
    for (VideoPartReader* part : readers) {
        int width = 0, height = 0;
        videoPartSize(part, width, height);
        EXPECT_EQ(width, sourceWidth);
        EXPECT_EQ(height, sourceHeight);
        int taken = 0, read = 0;
        while ((read = videoPartNext(part, error)) > 0) {
            EXPECT_TRUE(videoAddPartPicture(joined, part));
            ++taken;
        }
        EXPECT_EQ(read, 0) << error;
        EXPECT_EQ(taken, partFrames);
        videoPartClose(part);
    }
    ASSERT_TRUE(videoFinish(joined, error)) << error;
    writeVideo(settings("direct.mkv"), frames);
    expectSamePictures(decodeVideoFile((dir / "direct.mkv").string(), firstFrames(frames)),
                       decodeVideoFile((dir / "joined.mkv").string(), firstFrames(frames)), frames);

    VideoPartReader* early = videoPartOpen((dir / "part-0.nut").string(), error);
    ASSERT_NE(early, nullptr) << error;
    EXPECT_EQ(videoPartNext(early, error), 1);
    videoPartClose(early);
}

TEST_F(VideoTest, OddSizeIsRefused) {
    VideoSettings s = settings("odd.mp4");
    s.width = 161;
    s.height = 120;
    std::string error;
    EXPECT_EQ(videoOpen(s, error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(VideoTest, AbortLeavesTheOldFileAsItWas) {
    std::ofstream(dir / "old.mp4") << "the old one";
    std::string error;
    VideoFile* video = videoOpen(settings("old.mp4"), error);
    ASSERT_NE(video, nullptr) << error;
    EXPECT_TRUE(videoAddFrame(video, sourceFrame(0)));
    videoAbort(video);
    EXPECT_EQ(filesInDir(), std::vector<std::string>{"old.mp4"});
    std::ifstream in(dir / "old.mp4");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the old one");
}

TEST_F(VideoTest, FullDiskIsAnErrorAndLeavesNoFile) {
    // A child process whose files may not grow past 100 kB: the writes fail as on a full disk.
    std::string path = settings("full.mp4").path;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit limit{100000, 100000};
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, SIG_IGN);
        std::string error;
        VideoFile* video = videoOpen(settings("full.mp4"), error);
        if (!video) _exit(10);
        std::mt19937 noise(1);
        for (int k = 0; k < 300; ++k) {
            std::vector<uint8_t> frame(size_t(sourceWidth) * sourceHeight * 4);
            for (uint8_t& value : frame)
                value = uint8_t(noise());
            if (!videoAddFrame(video, std::move(frame))) break;
        }
        if (videoFinish(video, error)) _exit(11);
        if (error.find(path) == std::string::npos || error.find('\n') != std::string::npos)
            _exit(12);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: did not open, 11: reported success, 12: message";
    EXPECT_TRUE(fs::is_empty(dir));
}

} // namespace
