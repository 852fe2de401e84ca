// Work beside the main thread. Where the platform has threads, a job runs on a thread of its own;
// in a page without threads it runs at once on the caller's thread, before workerStart returns.
// Either way its results may be read after workerJoin. Main thread only.
#pragma once

#include <functional>

struct WorkerThread;

struct Worker {
    WorkerThread* thread = nullptr; // null when no job runs beside
    Worker() = default;
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    ~Worker(); // joins a job still running
};

void workerStart(Worker& worker, std::function<void()> job);
// Waits until the job has finished; does nothing when none runs.
void workerJoin(Worker& worker);
