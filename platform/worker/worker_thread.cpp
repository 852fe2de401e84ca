// Jobs on a thread of their own.
#include <thread>

#include "platform/worker/worker.h"

struct WorkerThread {
    std::thread thread;
};

Worker::~Worker() {
    workerJoin(*this);
}

void workerStart(Worker& worker, std::function<void()> job) {
    // Waits out an earlier job first, since overwriting the pointer would lose the only handle
    // through which that job can be joined.
    workerJoin(worker);
    worker.thread = new WorkerThread{std::thread(std::move(job))};
}

void workerJoin(Worker& worker) {
    if (!worker.thread) return;
    worker.thread->thread.join();
    delete worker.thread;
    worker.thread = nullptr;
}
