// Jobs where there are no threads (a page without them): run at once on the caller's thread.
#include "platform/worker/worker.h"

Worker::~Worker() = default;

void workerStart(Worker&, std::function<void()> job) {
    job();
}

void workerJoin(Worker&) {}
