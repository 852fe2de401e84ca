// vantrel-render --video --jobs 2 against one process at the video's own settings: the same
// pictures decoded, every one, across the seams between the parts too (five, of 7, 15, 15, 15 and
// 8 frames, the processes drawing them in turn with the frames between replayed, the later parts
// read while the earlier ones are encoded), and the same sound sample for sample;
// nothing left of the parts. A folder for the parts that cannot be made fails the
// run, which shows that --jobs 2 drew in parts and --jobs 1 did not.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/run_tool.h"
#include "tests/support/video_file.h"

namespace {

namespace fs = std::filesystem;

const fs::path root = fs::path(E2E_VIDEO_DIR) / ("parts-" + std::to_string(getpid()));
constexpr int frames = 60; // 2 s at 30 frames a second, from 4 s into the show

ToolRun render(const std::string& name, const std::string& jobs, const fs::path& temporary) {
    return runTool(VANTREL_RENDER,
                   {"--video", (root / name).string(), "--fps", "30", "--start", "4", "--until",
                    "2", "--size", "320x240", "--jobs", jobs},
                   {"TMPDIR=" + temporary.string()});
}

TEST(VideoParts, TwoPartsGiveTheFramesAndSoundOfOneProcess) {
    fs::remove_all(root);
    const fs::path temporary = root / "tmp";
    fs::create_directories(temporary);
    ToolRun one = render("one.mp4", "1", temporary);
    ASSERT_EQ(one.exitCode, 0) << one.err;
    ToolRun two = render("two.mp4", "2", temporary);
    ASSERT_EQ(two.exitCode, 0) << two.err;
    EXPECT_TRUE(fs::is_empty(temporary));
    DecodedVideo a = decodeVideoFile((root / "one.mp4").string(), firstFrames(frames));
    DecodedVideo b = decodeVideoFile((root / "two.mp4").string(), firstFrames(frames));
    ASSERT_NO_FATAL_FAILURE(expectSamePictures(a, b, frames));
    EXPECT_DOUBLE_EQ(b.duration, a.duration);
    // The pictures move: equal frames are not equal by being all alike.
    EXPECT_FALSE(a.pictures.at(0) == a.pictures.at(frames - 1));
    ASSERT_EQ(b.sound.size(), a.sound.size());
    EXPECT_TRUE(b.sound == a.sound) << "the sound differs from one process's";

    // With no folder for the parts (the temporary folder is a file), only the run in parts fails.
    const fs::path notFolder = root / "not-a-folder";
    { std::ofstream(notFolder) << "a file"; }
    ToolRun single = render("single.mp4", "1", notFolder);
    EXPECT_EQ(single.exitCode, 0) << single.err;
    ToolRun refused = render("refused.mp4", "2", notFolder);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("cannot create the folder for the video's parts"), std::string::npos)
        << refused.err;
    EXPECT_FALSE(fs::exists(root / "refused.mp4"));
    fs::remove_all(root);
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A process drawing parts a, b and c (raw, a megabyte and more a picture at full size) begins c
// only once a is gone, taken by the video: it waits, and goes on when a is removed. When the
// process that started it ends meanwhile, it stops waiting, says so and leaves c undone.
TEST(VideoParts, ThirdPartWaitsUntilTheFirstIsTaken) {
    const fs::path dir = root / "room";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string parts =
        std::string(VANTREL_RENDER) +
        " --fps 30 --start 4 --size 320x240 --video-part 0:2:" + (dir / "a.nut").string() +
        " --video-part 2:4:" + (dir / "b.nut").string() +
        " --video-part 4:6:" + (dir / "c.nut").string() + " 2>" + (dir / "log").string();
    const std::string untilB =
        "while [ ! -e " + (dir / "b.nut").string() + " ]; do sleep 0.05; done; sleep 1; ";
    struct Case {
        const char* name;
        std::string script; // run by the process that starts the parts
        std::string said;   // on its standard output
    } cases[] = {
        {"a taken",
         parts + " & p=$!; " + untilB + "[ -e " + (dir / "c.nut").string() +
             " ] && echo early; kill -0 $p && echo waiting; rm " + (dir / "a.nut").string() +
             "; wait $p; echo code $?",
         "waiting\ncode 0\n"},
        {"parent ended",
         parts + " & echo $! > " + (dir / "pid").string() + "; " + untilB + "echo gone", "gone\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir / "c.nut");
        const fs::path said = dir / "said";
        ASSERT_EQ(std::system(("(" + c.script + ") > " + said.string()).c_str()), 0);
        EXPECT_EQ(readAll(said), c.said);
        if (std::string(c.name) == "a taken") {
            EXPECT_TRUE(fs::exists(dir / "c.nut"));
            continue;
        }
        // Orphaned, the process ends by itself: its last word is in the log.
        const std::string word = "the process taking the video's parts has ended";
        for (int i = 0; i < 400 && readAll(dir / "log").find(word) == std::string::npos; ++i)
            usleep(50000);
        EXPECT_NE(readAll(dir / "log").find(word), std::string::npos) << readAll(dir / "log");
        EXPECT_FALSE(fs::exists(dir / "c.nut"));
        kill(pid_t(std::atol(readAll(dir / "pid").c_str())), SIGKILL); // were it still waiting
    }
    fs::remove_all(dir);
}

} // namespace
