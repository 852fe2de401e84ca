// video_jobs_speedup: how many times faster vantrel-render makes a video of video_jobs_seconds
// with --jobs N (N = video_jobs, the cores over two) than in one process; each a fresh run of the
// tool that sits beside the benchmark, wall time, so that it says what a user waits. The video is
// long enough that the processes' start-up, which a video in parts waits for once, weighs no more
// in it than in the minutes of video the parts are for. Both runs find Mesa's shader cache as a
// user's runs do, filled by a short run before them, unless the benchmark's caller chose it: a
// first run of the benchmark's own (the cache off) would have every process of the video in
// parts compile every shader, which a user's runs do once.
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

void benchVideoJobs(bool shaderCacheChosen) {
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
    const std::string cache = shaderCacheChosen ? "" : "MESA_SHADER_CACHE_DISABLE=false ";
    auto timed = [&](int n, int seconds) {
        const std::string command = cache + tool.string() + " --video " + video.string() +
                                    " --until " + std::to_string(seconds) + " --jobs " +
                                    std::to_string(n) + " > /dev/null";
        double start = benchNowMs();
        int code = std::system(command.c_str());
        double ms = benchNowMs() - start;
        fs::remove(video, failed);
        return code == 0 ? ms : -1.0;
    };
    const double warm = timed(1, 1);
    const double one = timed(1, videoSeconds), many = timed(jobs, videoSeconds);
    if (warm < 0 || one < 0 || many < 0) {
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
