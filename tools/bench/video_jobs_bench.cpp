// video_jobs_speedup: how many times faster vantrel-render makes a video of video_jobs_seconds
// with --jobs N (N = video_jobs, the cores over two) than in one process; each a fresh run of the
// tool that sits beside the benchmark, wall time, so that it says what a user waits. The video is
// long enough that the processes' start-up, which a video in parts waits for once, weighs no more
// in it than in the minutes of video the parts are for.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

#include "tools/bench/bench.h"

namespace {

constexpr int videoSeconds = 30;

} // namespace

void benchVideoJobs() {
    namespace fs = std::filesystem;
    std::error_code failed;
    const fs::path tool =
        fs::read_symlink("/proc/self/exe", failed).parent_path() / "vantrel-render";
    if (failed || !fs::exists(tool)) {
        std::fprintf(stderr, "vantrel-bench: no vantrel-render beside it; no video_jobs_speedup\n");
        return;
    }
    const fs::path video =
        fs::temp_directory_path() / ("vantrel-bench-jobs-" + std::to_string(getpid()) + ".mp4");
    const int jobs = std::max(2, int(std::thread::hardware_concurrency() / 2));
    auto timed = [&](int n) {
        const std::string command = tool.string() + " --video " + video.string() + " --until " +
                                    std::to_string(videoSeconds) + " --jobs " + std::to_string(n) +
                                    " > /dev/null";
        double start = benchNowMs();
        int code = std::system(command.c_str());
        double ms = benchNowMs() - start;
        fs::remove(video, failed);
        return code == 0 ? ms : -1.0;
    };
    const double one = timed(1), many = timed(jobs);
    if (one < 0 || many < 0) {
        std::fprintf(stderr,
                     "vantrel-bench: vantrel-render --video failed; no video_jobs_speedup\n");
        return;
    }
    benchReport("video_jobs_seconds", videoSeconds);
    benchReport("video_jobs", jobs);
    benchReport("video_jobs_one_ms", one);
    benchReport("video_jobs_ms", many);
    benchReport("video_jobs_speedup", one / many);
}
