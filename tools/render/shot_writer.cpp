/*
 * Takes pictures from the calling thread through a bounded queue and writes them as PNG on one
 * worker. Calls go start, then adds, then finish, which frees the writer and so must come last.
 * One mutex guards the queue and the flags, and one condition variable serves both sides.
 */
#include "tools/render/shot_writer.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/files/whole_file.h"
#include "platform/png/png.h"

namespace {

struct Shot {
    std::string path;
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
};

} // namespace

struct ShotWriter {
    std::mutex lock;
    std::condition_variable changed; // a picture queued, one taken, or the end asked for
    std::deque<Shot> queue;
    size_t depth = 2;
    bool ending = false;
    bool failed = false;
    std::thread worker;
};

namespace {

void writeQueued(ShotWriter& w) {
    std::unique_lock hold(w.lock);
    for (;;) {
        w.changed.wait(hold, [&w] { return w.ending || !w.queue.empty(); });
        // Empty after the wait means the end was asked for; until then queued pictures are still
        // written.
        if (w.queue.empty()) return;
        Shot shot = std::move(w.queue.front());
        w.queue.pop_front();
        w.changed.notify_all();
        // Encoding runs unlocked so that adds can go on. The picture has left the queue, so at
        // depth 2 two more can wait beside it.
        hold.unlock();
        std::string error;
        bool written = pngWriteRgba(shot.path, shot.rgba.data(), uint32_t(shot.width),
                                    uint32_t(shot.height), error, PngEffort::Fast);
        if (!written) std::fprintf(stderr, "vantrel-render: %s\n", printableName(error).c_str());
        hold.lock();
        w.failed = w.failed || !written;
    }
}

} // namespace

ShotWriter* shotWriterStart(int depth) {
    auto* writer = new ShotWriter;
    writer->depth = size_t(std::max(1, depth));
    writer->worker = std::thread(writeQueued, std::ref(*writer));
    return writer;
}

void shotWriterAdd(ShotWriter* writer, GfxSurface* target, const std::string& path) {
    Shot shot{.path = path};
    // Read before locking, so the worker is not held up by the readback.
    gfxReadTarget(target, shot.rgba, shot.width, shot.height);
    std::unique_lock hold(writer->lock);
    writer->changed.wait(hold, [writer] { return writer->queue.size() < writer->depth; });
    writer->queue.push_back(std::move(shot));
    writer->changed.notify_all();
}

bool shotWriterFinish(ShotWriter* writer) {
    {
        std::lock_guard hold(writer->lock);
        writer->ending = true;
    }
    writer->changed.notify_all();
    writer->worker.join();
    // The worker has ended, so this needs no lock.
    bool ok = !writer->failed;
    delete writer;
    return ok;
}
