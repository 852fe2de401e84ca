// Pictures written as PNG files on a thread of their own, so that encoding does not hold up the
// frames: the main thread reads the target back (the GL context is its own) and queues the
// pixels; the writer encodes and writes them in the order queued.
#pragma once

#include <string>

#include "platform/gfx/gfx.h"

struct ShotWriter;

// Starts the writer's thread. At most `depth` pictures wait; queueing one more waits for room.
ShotWriter* shotWriterStart(int depth = 2);
// Reads `target` back now and queues its picture for `path`.
void shotWriterAdd(ShotWriter* writer, GfxSurface* target, const std::string& path);
// Writes what is still queued, ends the thread and frees the writer. False when any picture
// could not be written; each such failure was reported on standard error as it happened.
bool shotWriterFinish(ShotWriter* writer);
