// The show as a video through vantrel-render --video, decoded back with libavformat: the file
// holds what was asked for, its pictures are the frames a --shot run writes, a note's flash and
// its sound fall on the same frame, Ctrl-C leaves a shorter file that plays, and refused paths
// leave no file.
#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/png_file.h"
#include "tests/support/run_tool.h"
#include "tests/support/video_file.h"

namespace {

namespace fs = std::filesystem;

const fs::path root = fs::path(E2E_VIDEO_DIR) / std::to_string(getpid());
constexpr int fps = 30, rate = 44100, width = 1024, height = 768;
constexpr double seconds = 4;
constexpr long middleFrame = 60; // 2 s: the fade from black is over

struct Outcome {
    int code;
    std::string errors; // standard error
};

Outcome render(const std::vector<std::string>& arguments) {
    const ToolRun run = runTool(VANTREL_RENDER, arguments);
    return {run.exitCode, run.err};
}

std::vector<int16_t> readWavSamples(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<int16_t> samples(bytes.size() > 44 ? (bytes.size() - 44) / 2 : 0);
    if (!samples.empty()) std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
    return samples;
}

class ShowVideo : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        fs::remove_all(root);
        fs::create_directories(root);
        std::ostringstream until;
        until << seconds;
        Outcome made =
            render({"--video", (root / "show.mp4").string(), "--wav", (root / "show.wav").string(),
                    "--fps", std::to_string(fps), "--until", until.str()});
        ASSERT_EQ(made.code, 0) << made.errors;
        EXPECT_EQ(made.errors, ""); // off a terminal: no progress line
        Outcome shot = render({"--out", (root / "shots").string(), "--fps", "30", "--shot", "2"});
        ASSERT_EQ(shot.code, 0) << shot.errors;
        video = new DecodedVideo(decodeVideoFile((root / "show.mp4").string(), {middleFrame}));
    }
    static void TearDownTestSuite() {
        delete video;
        fs::remove_all(root);
    }
    static DecodedVideo* video;
};
DecodedVideo* ShowVideo::video = nullptr;

TEST_F(ShowVideo, HoldsTheFramesAndSoundAskedFor) {
    EXPECT_EQ(video->pictureCodec, "h264");
    EXPECT_EQ(video->soundCodec, "aac");
    EXPECT_EQ(video->width, width);
    EXPECT_EQ(video->height, height);
    EXPECT_DOUBLE_EQ(video->frameRate, fps);
    EXPECT_EQ(video->frameCount, long(seconds * fps));
    EXPECT_NEAR(video->duration, seconds, 1.0 / fps);
    EXPECT_EQ(video->sampleRate, rate);
    EXPECT_NEAR(video->soundDuration, double(video->frameCount) / fps, 1.0 / fps);
    EXPECT_NEAR(video->soundSeconds(), double(video->frameCount) / fps, 1.0 / fps);
}

TEST_F(ShowVideo, MiddleFrameIsTheShotsPicture) {
    PngFile shot = loadPngFile((root / "shots" / "frame-2.000.png").string());
    ASSERT_EQ(shot.width, uint32_t(width));
    ASSERT_EQ(shot.height, uint32_t(height));
    // Over the luma (BT.709 weights), the measure of picture fidelity video codecs are held to.
    double squares = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* a = video->at(middleFrame, x, y);
            const uint8_t* b = shot.at(x, y);
            double d = 0.2126 * (a[0] - b[0]) + 0.7152 * (a[1] - b[1]) + 0.0722 * (a[2] - b[2]);
            squares += d * d;
        }
    double psnr = 10 * std::log10(255.0 * 255.0 / (squares / (double(width) * height)));
    EXPECT_GT(psnr, 35.0);
}

struct NoteEvent {
    double time; // seconds into the song
    int note;
};

// Song 0's instrument events, as vantrel-syncs prints them.
std::vector<NoteEvent> songEvents(double until) {
    std::string command = std::string(VANTREL_SYNCS) + " " + SONG_0 + " " + std::to_string(until);
    std::vector<NoteEvent> events;
    FILE* out = popen(command.c_str(), "r");
    if (!out) return events;
    double time = 0;
    int instrument = 0, note = 0;
    while (std::fscanf(out, "%lf %d %d", &time, &instrument, &note) == 3)
        events.push_back({time, note});
    pclose(out);
    return events;
}

bool hitBetween(const std::vector<NoteEvent>& events, int note, double from, double to) {
    for (const NoteEvent& e : events)
        if (e.note == note && e.time > from && e.time < to) return true;
    return false;
}

// Where the mix's samples sit in the video's sound: the lag (in samples) at which the two agree
// best, the sum of both channels compared over half a second from 1 s on.
long soundLag(const std::vector<int16_t>& mix, const std::vector<float>& sound) {
    const long from = rate, length = rate / 2, farthest = 3 * rate / fps;
    long best = 0;
    double bestScore = -1e300;
    for (long lag = -farthest; lag <= farthest; ++lag) {
        double score = 0;
        for (long i = from; i < from + length; ++i) {
            double a = double(mix[2 * i]) + mix[2 * i + 1];
            double b = double(sound[2 * (i + lag)]) + sound[2 * (i + lag) + 1];
            score += a * b;
        }
        if (score > bestScore) {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

TEST_F(ShowVideo, NoteFlashAndItsSoundFallOnTheSameFrame) {
    // Notes 30..89 each have a square along the bottom edge; a hit swells it and swings its
    // colour. Candidates: hits after the fade from black, on a square at rest (no hit on it or on
    // its neighbours for a while before, none just after).
    std::vector<NoteEvent> events = songEvents(seconds);
    std::vector<NoteEvent> candidates;
    for (const NoteEvent& e : events) {
        if (e.time < 2.1 || e.time > seconds - 0.4 || e.note < 30 || e.note > 89) continue;
        bool quiet = !hitBetween(events, e.note, e.time - 1.0, e.time) &&
                     !hitBetween(events, e.note, e.time, e.time + 0.3) &&
                     !hitBetween(events, e.note - 1, e.time - 0.5, e.time + 0.5) &&
                     !hitBetween(events, e.note + 1, e.time - 0.5, e.time + 0.5);
        // Frame times are whole milliseconds and the event times have three decimals: an event
        // within a millisecond of a frame's edge may land on either side of it.
        double place = e.time * fps;
        bool clearOfEdges = std::abs(place - std::round(place)) * 1000.0 / fps > 1.0;
        if (quiet && clearOfEdges) candidates.push_back(e);
    }
    ASSERT_FALSE(candidates.empty()) << "no note of song 0 stands alone in the video";

    std::vector<int16_t> mix = readWavSamples(root / "show.wav");
    long lag = soundLag(mix, video->sound);
    std::set<long> frames;
    for (const NoteEvent& e : candidates)
        for (long f = long(e.time * fps) - 4; f <= long(e.time * fps) + 4; ++f)
            frames.insert(f);
    DecodedVideo pictures = decodeVideoFile((root / "show.mp4").string(), frames);

    for (const NoteEvent& e : candidates) {
        SCOPED_TRACE("note " + std::to_string(e.note) + " at " + std::to_string(e.time) + " s");
        // The square's centre on the screen, averaged over 3 x 3 pixels.
        int k = e.note - 30;
        int cx = int(std::lround(((k + 1) * 0.013114754 + k * 0.02) * 512));
        int cy = int(std::lround(0.9625 * height));
        auto colour = [&](long f) {
            std::array<double, 3> c{};
            for (int y = cy - 1; y <= cy + 1; ++y)
                for (int x = cx - 1; x <= cx + 1; ++x)
                    for (int i = 0; i < 3; ++i)
                        c[i] += pictures.at(f, x, y)[i] / 9.0;
            return c;
        };
        long first = long(e.time * fps) - 4;
        std::array<double, 3> rest = colour(first);
        std::vector<double> swing;
        for (long f = first; f <= first + 8; ++f) {
            std::array<double, 3> c = colour(f);
            swing.push_back(std::hypot(c[0] - rest[0], c[1] - rest[1], c[2] - rest[2]));
        }
        double peak = *std::max_element(swing.begin(), swing.end());
        ASSERT_GT(peak, 20.0) << "the square does not flash";
        long flash = first;
        while (swing[size_t(flash - first)] < 0.4 * peak)
            ++flash;
        // The mix's samples sit `lag` samples into the video's sound; frame f plays from f / fps.
        long soundSample = std::lround(e.time * rate) + lag;
        long soundFrame = soundSample * fps / rate;
        EXPECT_EQ(flash, soundFrame) << "sound " << lag << " samples after the mix's place";
    }
}

TEST(VideoErrors, RefusedPathsGiveOneLineAndLeaveNoFile) {
    fs::path dir = root / "refused";
    fs::create_directories(dir);
    struct Case {
        const char* name;
        int code;
    };
    const Case cases[] = {{"show.avi", 2}, {"missing-folder/show.mp4", 1}};
    for (auto [name, code] : cases) {
        SCOPED_TRACE(name);
        Outcome refused = render({"--video", (dir / name).string(), "--until", "1"});
        EXPECT_EQ(refused.code, code);
        EXPECT_NE(refused.errors.find((dir / name).string()), std::string::npos) << refused.errors;
        // A bad command line is followed by the usage; a refused file is one line.
        if (code == 1) {
            EXPECT_EQ(std::count(refused.errors.begin(), refused.errors.end(), '\n'), 1)
                << refused.errors;
        }
    }
    EXPECT_TRUE(fs::is_empty(dir));
}

// The size of the first file under `dir` whose name starts with `start`, -1 when there is none.
long long sizeOfFirst(const fs::path& dir, const std::string& start) {
    std::error_code failed;
    for (auto it = fs::recursive_directory_iterator(dir, failed);
         !failed && it != fs::recursive_directory_iterator(); it.increment(failed))
        if (it->path().filename().string().rfind(start, 0) == 0)
            return (long long)it->file_size(failed);
    return -1;
}

// Ctrl-C, SIGTERM (timeout, systemd) and SIGHUP (a closed terminal) each complete a shorter file
// under the target's name; a second signal ends the run at once and leaves nothing behind. A video
// drawn in parts (--jobs 2) hands the signal on to them: its file holds the first part's frames so
// far, and a second signal leaves nothing of the parts either.
TEST(VideoInterrupt, EndingSignalsCompleteAShorterFileAndASecondOneAborts) {
    struct Case {
        const char* name;
        int signal;
        int second; // sent right after the first; 0 none
        const char* jobs;
    };
    const Case cases[] = {
        {"ctrl-c", SIGINT, 0, "1"},       {"term", SIGTERM, 0, "1"},
        {"hangup", SIGHUP, 0, "1"},       {"term-then-ctrl-c", SIGTERM, SIGINT, "1"},
        {"parts-ctrl-c", SIGINT, 0, "2"}, {"parts-term-then-hangup", SIGTERM, SIGHUP, "2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path dir = root / "interrupted" / c.name, temporary = root / "interrupted-tmp" / c.name;
        fs::create_directories(dir);
        fs::create_directories(temporary);
        std::string path = (dir / "cut.mkv").string();
        const bool parts = std::string(c.jobs) != "1";
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            setenv("TMPDIR", temporary.c_str(), 1);
            execl(VANTREL_RENDER, VANTREL_RENDER, "--video", path.c_str(), "--fps", "30", "--until",
                  "60", "--jobs", c.jobs, static_cast<char*>(nullptr));
            _exit(127);
        }
        // Signalled once the video (or its first part) has been opened and has grown.
        for (int i = 0;
             i < 1200 && (parts ? sizeOfFirst(temporary, "part-0.nut") <= 0 : fs::is_empty(dir));
             ++i)
            usleep(50000);
        usleep(500000);
        kill(child, c.signal);
        // A signal of another kind, so that the two cannot merge into one however soon the second
        // comes; the program may take them in either order.
        if (c.second) kill(child, c.second);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        if (c.second) {
            EXPECT_TRUE(WEXITSTATUS(status) == 128 + c.signal ||
                        WEXITSTATUS(status) == 128 + c.second)
                << "exit code " << WEXITSTATUS(status);
        } else {
            EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal);
        }
        EXPECT_TRUE(fs::is_empty(temporary)) << fs::directory_iterator(temporary)->path();
        if (c.second) {
            EXPECT_TRUE(fs::is_empty(dir)) << fs::directory_iterator(dir)->path();
            continue;
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
        DecodedVideo cut = decodeVideoFile(path);
        EXPECT_GT(cut.frameCount, 0);
        EXPECT_LT(cut.frameCount, 60 * fps);
        EXPECT_NEAR(cut.soundSeconds(), double(cut.frameCount) / fps, 1.0 / fps);
        EXPECT_NEAR(cut.duration, double(cut.frameCount) / fps, 1.0 / fps);
    }
}

} // namespace
