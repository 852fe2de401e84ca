// Hits on their way to the output. The instrument callback runs when a tick is mixed, a device
// buffer or two before the tick is heard; it queues each hit with the scene time at which it
// will be heard, and the frame loop records the hits that are due at the start of each frame,
// so that a flash shows in the frame on screen when its note sounds and no age is negative.
//
// One writer (the mixing thread) and one reader (the main thread): a ring of slots with two
// counters, each written by one side only; the release and acquire on them hand the slots over.
#include <atomic>

#include "music/music.h"
#include "scene/state.h"

namespace {

// Far more than a few buffers of ticks hold: at most one hit per channel a tick.
constexpr uint32_t capacity = DemoState::Music::HeardHits::capacity;

} // namespace

void queueHit(float time, uint32_t note, uint8_t accents) {
    auto& [ring, written, taken] = state.music.heard;
    const uint32_t w = written.load(std::memory_order_relaxed);
    // A main thread that has stopped taking them loses the newest hits, never the queue.
    if (w - taken.load(std::memory_order_acquire) == capacity) return;
    ring[w % capacity] = {time, uint8_t(note), accents};
    written.store(w + 1, std::memory_order_release);
}

void recordHeardHits(float sceneTime) {
    DemoState::Music& music = state.music;
    auto& [ring, written, taken] = music.heard;
    uint32_t t = taken.load(std::memory_order_relaxed);
    const uint32_t w = written.load(std::memory_order_acquire);
    for (; t != w && ring[t % capacity].time <= sceneTime; ++t) {
        const QueuedHit& hit = ring[t % capacity];
        music.noteHitTime[hit.note] = hit.time;
        if (hit.accents & accentA) music.accentTimeA = hit.time;
        if (hit.accents & accentB) music.accentTimeB = hit.time;
    }
    taken.store(t, std::memory_order_release);
}

void shiftQueuedHits(float seconds) {
    auto& [ring, written, taken] = state.music.heard;
    const uint32_t w = written.load(std::memory_order_acquire);
    for (uint32_t t = taken.load(std::memory_order_relaxed); t != w; ++t)
        ring[t % capacity].time -= seconds;
}

void dropQueuedHits() {
    auto& heard = state.music.heard;
    heard.taken.store(heard.written.load(std::memory_order_acquire), std::memory_order_release);
}
